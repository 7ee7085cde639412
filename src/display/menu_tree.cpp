/*
 * Keeps the tree of menu entries and turns its branches into flat menu sets. Each entry made by
 * createMenuEntry owns a MenuItem as its node's payload, which releaseMenuItem frees when the tree
 * or a branch is destroyed. buildMenuSet copies a branch through the recursive fillMenu, linking
 * submenus by index, and setMenu installs such a copy as a window's bar. menuRoot has to run
 * before entries are created, since createMenuEntry reads the stored root.
 */
#include "display/menu_tree.h"

#include "app/runtime.h"
#include "graphics/node_tree.h"
#include "resource/error_report.h"
#include "shared/message_codes.h"
#include "shared/sjis.h"

namespace tamsel {
namespace {

void releaseMenuItem(void*, TreeNode* node) {
  delete node->payloadAs<MenuItem>();
  node->payload = nullptr;
}

// Adds the children of `node` to menu `index` of `set`; false past the menu limit.
bool fillMenu(const TreeNode* node, int index, MenuSet& set) {
  for (const TreeNode* child = node->firstChild; child; child = child->next) {
    const MenuItem* item = menuItemOf(child);
    // A node without a payload is passed over together with its children, as is one with present
    // 0.
    if (!item || item->present == 0) continue;
    BuiltMenuItem built;
    built.caption = item->caption;
    built.id = static_cast<uint32_t>(item->itemId);
    built.separator = item->caption.empty();
    built.enabled = !built.separator && item->enabled != 0;
    built.checked = item->checked == 1;
    // A group with an empty caption counts as a separator, so its children are not visited.
    if (child->isGroup && child->childCount > 0 && !built.separator) {
      if (static_cast<int>(set.menus.size()) >= kMenusPerSet) return false;
      built.submenu = static_cast<int>(set.menus.size());
      // Adding a menu may move the vector's contents, so the parent is reached again by index
      // instead of through a kept reference.
      set.menus.emplace_back();
      set.menus[index].items.push_back(built);
      if (!fillMenu(child, built.submenu, set)) return false;
      continue;
    }
    set.menus[index].items.push_back(built);
  }
  return true;
}

}  // namespace

MenuTreeState::~MenuTreeState() {
  if (root) destroyTree(root, releaseMenuItem, nullptr);
}

TreeNode* menuRoot(Runtime& rt) {
  MenuTreeState& menus = rt.display.menus;
  if (menus.root) return menus.root;
  // The root is stored before the group is made because createMenuEntry takes it from this field.
  menus.root = createRootNode(rt);
  if (!menus.root) return nullptr;
  // The starting base path names this group, so that relative paths work at once.
  if (!createMenuEntry(rt, "M0", true, 1, "M0")) return nullptr;
  return menus.root;
}

const MenuItem* menuItemOf(const TreeNode* node) { return node ? node->payloadAs<MenuItem>() : nullptr; }
MenuItem* menuItemOf(TreeNode* node) { return node ? node->payloadAs<MenuItem>() : nullptr; }

std::string menuCaption(std::string_view text) { return std::string(cutToBytes(text, kMenuCaptionBytes)); }

TreeNode* createMenuEntry(Runtime& rt, std::string_view path, bool group, int64_t priority, std::string_view caption) {
  TreeNode* node = createNode(rt, rt.display.menus.root, path, group ? kMatchGroup : kMatchNonGroup, priority);
  // The MenuItem is allocated after the node exists, so a failed creation leaves nothing to free.
  if (!node) return nullptr;
  auto* item = new MenuItem;
  item->caption = menuCaption(caption);
  node->payload = item;
  return node;
}

void deleteMenuEntry(TreeNode* node) { destroyTree(node, releaseMenuItem, nullptr); }

int buildMenuSet(const TreeNode* node, bool container, MenuSet& set) {
  set.menus.clear();
  set.menus.emplace_back();
  int first = 0;
  if (container) {
    BuiltMenuItem holder;
    holder.caption = std::string(kPopupContainerCaption);
    // Menu 1 is added just below, before fillMenu runs, so nested submenus are numbered from 2.
    holder.submenu = 1;
    set.menus[0].items.push_back(holder);
    set.menus.emplace_back();
    first = 1;
  }
  if (!fillMenu(node, first, set)) {
    set.menus.clear();
    return -1;
  }
  return 0;
}

int setMenu(Runtime& rt, int window, std::string_view menuName, std::string_view commandName) {
  DisplayWindow& w = rt.display.windows[window];
  MenuSet& set = rt.display.menus.barSets[window];
  if (menuName.empty()) {
    set.menus.clear();
    w.menuName.clear();
    rt.display.menuOverlayDirty[window] = true;
    return 0;
  }
  if (!menuRoot(rt)) return -1;
  std::string path;
  const int groupFlag = resolvePath(rt, menuName, treeBasePath(rt, TreeBase::Menus), false, path);
  if (groupFlag < 0) return -1;
  const TreeNode* node = findNode(rt, rt.display.menus.root, path, groupFlag == 1 ? kMatchGroup : kMatchEither);
  // A search that left the run stopped ends here, without the missing-entry report below.
  if (rt.app.stop) return -1;
  if (!node) {
    reportAt(rt, kLayerMissingCode, true, commandName, menuName);
    return -1;
  }
  // Building into a local set leaves the present bar untouched if the build fails.
  MenuSet built;
  if (buildMenuSet(node, false, built) < 0) return -1;
  set = std::move(built);
  w.menuName = std::string(menuName.substr(0, 255));
  rt.display.menuOverlayDirty[window] = true;
  return 0;
}

int popupStartMenu(const MenuSet& set) {
  if (set.menus.empty()) return -1;
  const std::vector<BuiltMenuItem>& top = set.menus[0].items;
  // A set built with the container starts at menu 1. Index 0 is the top menu itself, so a real
  // submenu is above 0.
  if (top.size() == 1 && top[0].submenu > 0) return top[0].submenu;
  return 0;
}

}  // namespace tamsel
