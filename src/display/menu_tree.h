#pragma once
// The menu tree that scripts build entry by entry, and the menus built from one of
// its branches: a window's menu bar, the popup menu a script asks for and the tray
// icon's menu. The tree uses the shared node structure and path rules
// (graphics/node_tree.h), relative to the menu base path; each node carries a
// MenuItem. Built menus are plain copies, so changing the tree changes a bar only
// when the bar is built again.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tamsel {

struct Runtime;
struct TreeNode;

constexpr size_t kMenuCaptionBytes = 260;  // longer captions are cut
constexpr size_t kTooltipBytes = 127;
constexpr int kMenusPerSet = 128;           // top menu and submenus of one built set

struct MenuItem {
  std::string caption;  // Shift-JIS; empty: a separator
  int16_t present = 1;  // 0: left out of built menus
  int16_t enabled = 256;  // 0: disabled and greyed
  int16_t checked = 0;  // 1: shown with a check mark
  int64_t itemId = 0;   // handed to the script when chosen (its low 32 bits)
};

struct BuiltMenuItem {
  std::string caption;  // Shift-JIS, may hold "&" access-key marks
  uint32_t id = 0;
  bool separator = false;
  bool enabled = true;
  bool checked = false;
  int submenu = -1;     // index of the submenu in its set, -1 none
};

struct BuiltMenu {
  std::vector<BuiltMenuItem> items;
};

// Menu 0 is the top menu (a bar's items, or the one container item of a popup);
// the others are submenus in the order they were made.
struct MenuSet {
  std::vector<BuiltMenu> menus;
  bool empty() const { return menus.empty(); }
};

// Which set a menu session shows.
enum class MenuSetKind : uint8_t { Bar = 0, Popup = 1, Tray = 2 };

// The caption of the one item that holds a popup menu's entries.
constexpr std::string_view kPopupContainerCaption = "MENUSET";

struct MenuTreeState {
  TreeNode* root = nullptr;  // made on first use, with the group "M0"
  MenuSet barSets[4];        // per window
  MenuSet popupSet;
  MenuSet traySet;

  MenuTreeState() = default;
  MenuTreeState(const MenuTreeState&) = delete;
  MenuTreeState& operator=(const MenuTreeState&) = delete;
  ~MenuTreeState();
};

// The tree's root; null after reporting 100010.
TreeNode* menuRoot(Runtime& rt);

const MenuItem* menuItemOf(const TreeNode* node);
MenuItem* menuItemOf(TreeNode* node);

// A caption as the item keeps it: cut to 260 bytes on a character boundary.
std::string menuCaption(std::string_view text);

// Creates an entry (a group when `group`) with a new MenuItem holding `caption`;
// null after a reported failure.
TreeNode* createMenuEntry(Runtime& rt, std::string_view path, bool group, int64_t priority, std::string_view caption);

// Unlinks and frees the entry with everything below it.
void deleteMenuEntry(TreeNode* node);

// Fills `set` from the children of `node`: with `container`, menu 0 holds one item
// "MENUSET" whose submenu has them. Entries with present 0 are left out, an empty
// caption is a separator (disabled), a group with children becomes a submenu.
// -1 (the set left empty) when the set would need more than 128 menus.
int buildMenuSet(const TreeNode* node, bool container, MenuSet& set);

// Builds window `window`'s menu bar from the menu path `menuName` (empty: no bar).
// A missing group reports 100230, a missing entry 101250 naming `commandName`;
// both fatal, bar unchanged, -1. More than 128 menus: -1, nothing reported.
int setMenu(Runtime& rt, int window, std::string_view menuName, std::string_view commandName);

// The menu a popup of `set` opens with: the container's submenu, or the set's top
// menu when it has none; -1 for an empty set.
int popupStartMenu(const MenuSet& set);

}  // namespace tamsel
