#include "graphics/layer_path.h"

#include "app/runtime.h"
#include "graphics/layer.h"
#include "graphics/node_tree.h"

namespace tamsel {

int findLayerAt(Runtime& rt, std::string_view path, std::string& normalised, int& groupFlag, TreeNode*& node) {
  node = nullptr;
  groupFlag = resolvePath(rt, path, treeBasePath(rt, TreeBase::Layers), false, normalised);
  if (groupFlag < 0) return -1;
  // Every look-up error is fatal, so a stop that appears here is this look-up's.
  const bool stopBefore = rt.app.stop;
  node = findNode(rt, rt.graphics.layerRoot, normalised, groupFlag);
  if (!layerOf(node)) node = nullptr;
  return !node && rt.app.stop && !stopBefore ? -1 : 0;
}

}  // namespace tamsel
