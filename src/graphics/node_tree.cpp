/*
 * Keeps named nodes in priority-ordered, doubly linked child lists and finds them by "/"-separated
 * paths. resolvePath turns a path and a base into normalised text, which findNode and createNode
 * walk group by group through walkToParent; neither normalises for itself, so raw text must pass
 * through resolvePath first. A name is matched by hash and then by text. insertChild and
 * unlinkNode keep the links, the end pointers and childCount in step, and creating, moving and
 * destroying nodes rely on them.
 */
#include "graphics/node_tree.h"

#include <new>

#include "app/runtime.h"

#include "resource/error_report.h"
#include "shared/checksum.h"
#include "shared/message_codes.h"
#include "shared/sjis.h"

namespace tamsel {
namespace {


// Length of the character at text[i]: a lead byte takes the next byte with it, so
// a trail byte is never taken for a separator.
size_t charLength(std::string_view text, size_t i) {
  // A lead byte that ends the text counts as one byte, so loops adding this length stop exactly at
  // text.size().
  return (isLeadByte(static_cast<uint8_t>(text[i])) && i + 1 < text.size()) ? 2 : 1;
}

// Position of the next "/" at or after `from`, or text.size().
size_t nextSeparator(std::string_view text, size_t from) {
  size_t i = from;
  while (i < text.size() && text[i] != '/') i += charLength(text, i);
  return i < text.size() ? i : text.size();
}

bool containsSpace(std::string_view text) {
  for (size_t i = 0; i < text.size(); i += charLength(text, i)) {
    if (text[i] == ' ') return true;
  }
  return false;
}

// True when the last character of `text` is "/".
bool endsWithSeparator(std::string_view text) {
  // Scans from the front, because a byte taken from the end could be the second half of a two-byte
  // character.
  bool last = false;
  for (size_t i = 0; i < text.size(); i += charLength(text, i)) last = (text[i] == '/');
  return last;
}

// Removes the last component of a normalised path (and the "/" before it).
void dropLastComponent(std::string& path) {
  // Without a "/" the cut stays 0 and the whole path goes: "W0/a" becomes "W0", then "". Surplus
  // ".." components therefore stop at the root without an error.
  size_t cut = 0;
  for (size_t i = 0; i < path.size(); i += charLength(path, i)) {
    if (path[i] == '/') cut = i;
  }
  path.resize(cut);
}

// Appends the components of `piece` to the normalised `out`.
void appendComponents(std::string& out, std::string_view piece) {
  size_t start = 0;
  while (start <= piece.size()) {
    const size_t end = nextSeparator(piece, start);
    const std::string_view component = piece.substr(start, end - start);
    if (component == "..") {
      dropLastComponent(out);
    } else if (!component.empty() && component != ".") {
      if (!out.empty()) out.push_back('/');
      out.append(component);
    }
    if (end >= piece.size()) break;
    start = end + 1;
  }
}

bool matches(const TreeNode* node, std::string_view name, uint32_t hash, int groupFlag) {
  if (groupFlag == kMatchGroup || groupFlag == kMatchNonGroup) {
    // Comparing the whole hash, group bit included, keeps a group and a non-group of the same name
    // apart.
    if (node->nameHash != hash) return false;
  } else if ((node->nameHash & ~kGroupHashBit) != (hash & ~kGroupHashBit)) {
    return false;
  }
  // Different names can share a checksum, so the text decides.
  return node->name == name;
}

TreeNode* findChild(const TreeNode* parent, std::string_view name, int groupFlag) {
  const uint32_t hash = nodeNameHash(name, groupFlag == kMatchGroup);
  for (TreeNode* child = parent->firstChild; child; child = child->next) {
    if (matches(child, name, hash, groupFlag)) return child;
  }
  return nullptr;
}

// Walks every component but the last; returns the parent group and sets `last` to
// the final component, or reports 100230 and returns null.
TreeNode* walkToParent(Runtime& rt, TreeNode* root, std::string_view path, std::string_view& last) {
  TreeNode* group = root;
  size_t start = 0;
  for (;;) {
    const size_t end = nextSeparator(path, start);
    const std::string_view component = path.substr(start, end - start);
    if (end >= path.size()) {
      // For "a/b/c" the loop enters groups a and b and hands back "c"; a path without "/" yields
      // the root itself. `last` views the caller's path text and is valid only as long as that
      // text.
      last = component;
      return group;
    }
    TreeNode* child = findChild(group, component, kMatchGroup);
    if (!child) {
      reportAt(rt, kNoSuchGroupCode, true, component);
      return nullptr;
    }
    group = child;
    start = end + 1;
  }
}

// Inserts `node` under `parent` before the first child of strictly greater priority.
void insertChild(TreeNode* parent, TreeNode* node) {
  // With siblings 1, 2, 2, 3 a new 2 goes just before the 3; null means append at the tail. The
  // node's old links are overwritten, so it must not be in a list already.
  TreeNode* before = parent->firstChild;
  while (before && before->priority <= node->priority) before = before->next;
  node->parent = parent;
  node->next = before;
  node->prev = before ? before->prev : parent->lastChild;
  if (node->prev) {
    node->prev->next = node;
  } else {
    parent->firstChild = node;
  }
  if (before) {
    before->prev = node;
  } else {
    parent->lastChild = node;
  }
  ++parent->childCount;
}

}  // namespace

uint32_t nodeNameHash(std::string_view name, bool isGroup) {
  // The checksum can set bit 31 by itself, so it is cleared before the bit carries the group flag.
  const uint32_t hash = adler32(0, name.data(), name.size()) & ~kGroupHashBit;
  return isGroup ? hash | kGroupHashBit : hash;
}

int resolvePath(Runtime& rt, std::string_view path, std::string_view base, bool spacesAllowed,
                std::string& normalised) {
  normalised.clear();
  if (path.find_first_of(".:/") == std::string_view::npos) {
    if (!base.empty()) {
      normalised.append(base);
      normalised.push_back('/');
    }
    normalised.append(path);
    if (!spacesAllowed && containsSpace(normalised)) {
      reportAt(rt, kSpaceInPathCode, true, normalised);
      return -1;
    }
    return 0;
  }

  // The path is not empty here, since one of the three characters was found in it.
  const bool absolute = path.front() == ':';
  std::string_view relative = path;
  if (absolute) {
    relative.remove_prefix(1);
    if (!relative.empty() && relative.front() == '/') relative.remove_prefix(1);
  } else if (relative.front() == '/') {
    relative.remove_prefix(1);
  }
  if (!spacesAllowed && (containsSpace(relative) || (!absolute && containsSpace(base)))) {
    std::string full;
    if (!absolute) {
      full.append(base);
      full.push_back('/');
    }
    full.append(relative);
    reportAt(rt, kSpaceInPathCode, true, full);
    return -1;
  }
  // The base goes in first so that ".." can climb out of it: base "W0/a" with "../b/" gives "W0/b"
  // and result 1.
  if (!absolute) appendComponents(normalised, base);
  appendComponents(normalised, relative);
  // Asked of the input, because appendComponents has already dropped the trailing "/".
  return endsWithSeparator(relative) ? 1 : 0;
}

TreeNode* findNode(Runtime& rt, TreeNode* root, std::string_view path, int groupFlag) {
  if (path.data() == nullptr) {
    reportAtPlain(rt, kNullPathCode, true);
    return nullptr;
  }
  std::string_view last;
  TreeNode* parent = walkToParent(rt, root, path, last);
  return parent ? findChild(parent, last, groupFlag) : nullptr;
}

TreeNode* createRootNode(Runtime& rt) {
  TreeNode* root = new (std::nothrow) TreeNode;
  if (!root) {
    reportOutOfMemory(rt);
    return nullptr;
  }
  root->isGroup = 1;
  root->nameHash = nodeNameHash({}, true);
  return root;
}

TreeNode* createNode(Runtime& rt, TreeNode* root, std::string_view path, int groupFlag, int64_t priority) {
  if (path.data() == nullptr) {
    reportAtPlain(rt, kNullPathCode, true);
    return nullptr;
  }
  std::string_view last;
  TreeNode* parent = walkToParent(rt, root, path, last);
  if (!parent) return nullptr;
  TreeNode* node = new (std::nothrow) TreeNode;
  if (!node) {
    reportOutOfMemory(rt);
    return nullptr;
  }
  // The node is not linked yet, so deleting it is all the clean-up a failed name copy needs.
  try {
    node->name.assign(last);
  } catch (const std::bad_alloc&) {
    delete node;
    reportOutOfMemory(rt);
    return nullptr;
  }
  // Any flag other than kMatchGroup, kMatchEither included, creates a non-group node.
  node->isGroup = groupFlag == kMatchGroup ? 1 : 0;
  node->nameHash = nodeNameHash(last, node->isGroup != 0);
  node->priority = priority;
  insertChild(parent, node);
  return node;
}

void moveNode(TreeNode* node, int64_t priority) {
  TreeNode* parent = node->parent;
  // Stored even for a node without a parent, which has no list to be reordered in.
  node->priority = priority;
  if (!parent) return;
  // Unlinking comes first so insertChild cannot meet the node among its own siblings; it also
  // clears node->parent, hence the saved copy.
  unlinkNode(node);
  insertChild(parent, node);
}

void unlinkNode(TreeNode* node) {
  TreeNode* parent = node->parent;
  if (!parent) return;
  if (node->prev) {
    node->prev->next = node->next;
  } else {
    parent->firstChild = node->next;
  }
  if (node->next) {
    node->next->prev = node->prev;
  } else {
    parent->lastChild = node->prev;
  }
  --parent->childCount;
  node->prev = node->next = node->parent = nullptr;
}

void freeNode(TreeNode* node) { delete node; }

void destroyTree(TreeNode* node, void (*releasePayload)(void* context, TreeNode* node), void* context) {
  if (!node) return;
  // Cuts the subtree off first, so the walk never reaches the node's former siblings or parent.
  unlinkNode(node);
  // Iterative post-order walk: script-built trees may be deep.
  TreeNode* current = node;
  for (;;) {
    while (current->firstChild) current = current->firstChild;
    if (releasePayload) releasePayload(context, current);
    // Read before unlinkNode clears it.
    TreeNode* parent = current->parent;
    if (current == node) {
      delete current;
      return;
    }
    // Moves the parent's firstChild on to the next sibling, which lets the walk progress. Children
    // A (holding A1) and B of R are freed as A1, A, B, R.
    unlinkNode(current);
    delete current;
    current = parent;
  }
}

TreeNode* childAt(const TreeNode* parent, int32_t index) {
  if (index < 0) return nullptr;
  TreeNode* child = parent->firstChild;
  while (child && index-- > 0) child = child->next;
  return child;
}

// Returns the stored string itself, so assigning through it changes the base path. The enum values
// index the array and must follow its order.
std::string& treeBasePath(Runtime& rt, TreeBase tree) { return rt.trees.paths[static_cast<int>(tree)]; }

void resetTreeBasePaths(Runtime& rt) { rt.trees = TreeBasePaths{}; }

}  // namespace tamsel
