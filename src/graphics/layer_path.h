#pragma once
// Finding the layer a script's path names, relative to the layer base path.

#include <string>
#include <string_view>

namespace tamsel {

struct Runtime;
struct TreeNode;

// Resolves `path` against the layer base path into `normalised` and looks the layer
// up. 0 with `node` set to the node, or null when no node with a layer record is
// there; -1 after a reported error (a space in the path, a missing group on the
// way). `groupFlag` tells whether the path named a group (kMatchGroup).
int findLayerAt(Runtime& rt, std::string_view path, std::string& normalised, int& groupFlag, TreeNode*& node);

}  // namespace tamsel
