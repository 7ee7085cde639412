#pragma once
// Named node trees: the one node structure, name hash, path syntax and set of tree
// operations shared by the layer, task, sound and menu trees.
//
// A node is addressed by a "/"-separated path relative to the tree's base path.
// A path that ends in "/" names a group node, otherwise a non-group node; group and
// non-group nodes live in separate name spaces under one parent (bit 31 of the name
// hash takes part in every comparison). Children are ordered by priority ascending;
// a node created or moved later goes after its siblings of equal priority.
//
// Ownership: createNode allocates nodes; a tree owns its nodes through its root and
// frees them with freeNode / destroyTree. The payload belongs to the tree that uses
// the nodes: the layer tree stores Layer records (several nodes may share one), the
// task tree ScriptTask records, the sound tree SoundChannels, the menu tree menu
// entries. Nothing here frees or inspects a payload.

#include <cstdint>
#include <string>
#include <string_view>

namespace tamsel {

struct Runtime;

constexpr uint32_t kGroupHashBit = 0x80000000u;

// The base paths relative paths of each named tree start from (system variables
// 93..96), kept in the Runtime beside the trees.
enum class TreeBase : uint8_t { Layers = 0, Sounds = 1, Tasks = 2, Menus = 3 };

struct TreeBasePaths {
  std::string paths[4] = {"W0", "S0", "", "M0"};
};

std::string& treeBasePath(Runtime& rt, TreeBase tree);

// Every base path back to its value at the start of a run.
void resetTreeBasePaths(Runtime& rt);

struct TreeNode {
  TreeNode* firstChild = nullptr;
  TreeNode* lastChild = nullptr;
  TreeNode* prev = nullptr;
  TreeNode* next = nullptr;
  TreeNode* parent = nullptr;    // null only for the root (and for unlinked nodes)
  std::string name;              // last path component, Shift-JIS, without "/"; its size is the name length
  uint32_t nameHash = 0;         // nodeNameHash(name, isGroup)
  int32_t childCount = 0;
  int64_t priority = 0;          // orders siblings, ascending
  uint8_t isGroup = 0;
  void* payload = nullptr;       // the tree's record

  template <typename T>
  T* payloadAs() const { return static_cast<T*>(payload); }
};

// Adler-32 (start value 0) of the name bytes masked to 31 bits; bit 31 set for a group.
uint32_t nodeNameHash(std::string_view name, bool isGroup);

// Group flags of resolvePath / findNode.
constexpr int kMatchNonGroup = 0;
constexpr int kMatchGroup = 1;
constexpr int kMatchEither = 2;

// Builds the normalised path of `path` (Shift-JIS) relative to `base`.
// Result: 1 when the path ended in "/" (the "/" is removed), 0 otherwise, or -1 after
// reporting 100242 (fatal, with the full path) for a space in a component when
// `spacesAllowed` is false. `normalised` receives the path without a leading or
// trailing "/"; its components are separated by single "/".
//   - a path with none of ".", ":" and "/" is taken as base + "/" + path (the path
//     alone when the base is empty), without further normalisation;
//   - otherwise a leading ":" makes it absolute (":" and one following "/" dropped),
//     else base + "/" + path; then "." components are dropped, ".." removes the
//     previous component and repeated "/" collapse.
// Two-byte characters are stepped over as units.
int resolvePath(Runtime& rt, std::string_view path, std::string_view base, bool spacesAllowed,
                std::string& normalised);

// The node at the normalised `path` below `root`, or null. Every component but the
// last must name an existing group child, else 100230 (fatal, with the component) is
// reported and null returned. The last component is matched among the group's
// children: group children for kMatchGroup, non-group children for kMatchNonGroup,
// either for any other flag (the first in child order). A null path (a string_view
// with no data) reports 900020.
TreeNode* findNode(Runtime& rt, TreeNode* root, std::string_view path, int groupFlag);

// Creates the node named by the normalised `path` below `root` (group when groupFlag
// is 1) and inserts it among its parent's children before the first child of greater
// priority. Errors as in findNode; 100010 when memory runs out. Does not check whether
// a node of that name already exists. Returns null after a reported failure.
TreeNode* createNode(Runtime& rt, TreeNode* root, std::string_view path, int groupFlag, int64_t priority);

// A root node (an unnamed group without a parent); null after reporting 100010.
TreeNode* createRootNode(Runtime& rt);

// Re-inserts `node` under its parent with a new priority, after every sibling of
// equal priority.
void moveNode(TreeNode* node, int64_t priority);

// Removes `node` from its parent's child list (its own children stay attached to it).
void unlinkNode(TreeNode* node);

// Frees one node record; it must be unlinked and have no children. The payload is
// not touched.
void freeNode(TreeNode* node);

// Unlinks `node` and frees it with all its descendants, children before parents,
// calling releasePayload(context, node) for each node first when it is given.
void destroyTree(TreeNode* node, void (*releasePayload)(void* context, TreeNode* node), void* context);

// The child at 0-based position `index` in priority order, or null.
TreeNode* childAt(const TreeNode* parent, int32_t index);

}  // namespace tamsel
