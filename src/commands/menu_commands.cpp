/*
 * Creates, changes, deletes, queries and shows entries of the menu tree. Paths are resolved
 * against the menu base path and looked up from the menu root, either strictly as item or group
 * for editing, or as either kind for showing. Showing does not use the tree directly: buildMenuSet
 * first turns the node into a MenuSet kept in rt.display.menus, one for the popup and one for the
 * tray. A missing entry is not an error in itself; each caller decides what it means.
 */
#include "commands/menu_commands.h"

#include <cstdint>
#include <limits>
#include <string>

#include "app/runtime.h"
#include "commands/arguments.h"
#include "display/menu_tree.h"
#include "display/menu_view.h"
#include "graphics/layer_define.h"
#include "graphics/node_tree.h"
#include "resource/error_report.h"
#include "script/compiled_load.h"
#include "script/variable_store.h"
#include "shared/command_ids.h"
#include "shared/message_codes.h"

namespace tamsel {
namespace {

// MENUITEMSET's descriptors.
enum : int { kSetPath = 0, kSetCaption = 1, kSetPriority = 2, kSetPresent = 3, kSetEnabled = 4, kSetChecked = 5, kSetId = 6 };

// MENUITEMGET's.
enum : int {
  // These are the script's argument indexes. The handler tests the selectors in its own order,
  // with 5 and 6 ahead of 4 and the caption last.
  kGetResult = 0,
  kGetPath = 1,
  kGetCaption = 2,
  kGetExists = 3,
  kGetPriority = 4,
  kGetPresent = 5,
  kGetEnabled = 6,
  kGetChecked = 7,
  kGetId = 8,
};

// The entry `path` names (null when missing), with its normalised path and group
// flag; -1 after a reported error.
int findMenuEntry(Runtime& rt, std::string_view path, std::string& normalised, int& groupFlag, TreeNode*& node) {
  // Cleared first, so a caller never sees a stale pointer after an early return. A null node with
  // a result of 0 means the lookup worked but found nothing.
  node = nullptr;
  TreeNode* root = menuRoot(rt);
  if (!root) return -1;
  groupFlag = resolvePath(rt, path, treeBasePath(rt, TreeBase::Menus), false, normalised);
  if (groupFlag < 0) return -1;
  node = findNode(rt, root, normalised, groupFlag);
  return rt.app.stop ? -1 : 0;
}

bool isTextVariable(Runtime& rt, const VariableRef& target) {
  // A variable that cannot be found counts as not text.
  const ScriptVariable* variable = findVariable(rt, target.number);
  return variable && variable->type == kVariableString;
}

// Walks the groups of `path` and finds its last component among the last group's
// children, items and groups alike; null when missing. -1 after a reported error.
int findShownNode(Runtime& rt, std::string_view path, const TreeNode*& node) {
  node = nullptr;
  TreeNode* root = menuRoot(rt);
  if (!root) return -1;
  std::string normalised;
  if (resolvePath(rt, path, treeBasePath(rt, TreeBase::Menus), false, normalised) < 0) return -1;
  // kMatchEither replaces the group flag of the path, so the same spelling finds an item or a
  // group.
  node = findNode(rt, root, normalised, kMatchEither);
  return rt.app.stop ? -1 : 0;
}

}  // namespace

int commandMenuItemSet(Runtime& rt) {
  if (readArguments(rt, kCommandMenuItemSet) != 0) return -1;
  const std::string path(argumentText(rt, kSetPath));
  std::string normalised;
  int groupFlag = 0;
  TreeNode* node = nullptr;
  if (findMenuEntry(rt, path, normalised, groupFlag, node) < 0) return -1;
  const bool hasCaption = hasArgument(rt, kSetCaption);
  int64_t priority = 0;
  const bool hasPriority = presentInteger(rt, kSetPriority, priority);
  if (rt.app.stop) return -1;
  // Used below only when a priority was given.
  const uint8_t op = argumentOperator(rt, kSetPriority);
  constexpr int64_t kHighest = std::numeric_limits<int64_t>::max();
  // A new entry needs both a caption and a priority, and the caption is checked first. Nothing is
  // created when either is missing.
  if (!node) {
    if (!hasCaption) {
      reportAt(rt, kMenuCaptionMissingCode, true, commandName(rt, kCommandMenuItemSet), path);
      return -1;
    }
    if (!hasPriority) {
      reportAt(rt, kPriorityMissingCode, true, commandName(rt, kCommandMenuItemSet));
      return -1;
    }
    // A new entry has no priority to work from, so the operator starts at 1: adding 5 gives 6,
    // while setting 5 gives 5. The result is kept at 1 or above.
    node = createMenuEntry(rt, normalised, groupFlag == 1, applyOperator(op, 1, priority, 1, kHighest),
                           argumentText(rt, kSetCaption));
    if (!node) return -1;
  } else {
    if (hasCaption) menuItemOf(node)->caption = menuCaption(argumentText(rt, kSetCaption));
    // For an existing entry the operator works on its present priority, so adding 5 to 10 moves it
    // to 15.
    if (hasPriority) moveNode(node, applyOperator(op, node->priority, priority, 1, kHighest));
  }
  // New and existing entries meet here, with node no longer null. Arguments left out do not change
  // their fields. The three states are narrowed to 16 bits, while the id keeps all 64.
  MenuItem& item = *menuItemOf(node);
  int64_t value = 0;
  if (presentInteger(rt, kSetPresent, value)) item.present = static_cast<int16_t>(value);
  if (presentInteger(rt, kSetEnabled, value)) item.enabled = static_cast<int16_t>(value);
  if (presentInteger(rt, kSetChecked, value)) item.checked = static_cast<int16_t>(value);
  if (presentInteger(rt, kSetId, value)) item.itemId = value;
  return rt.app.stop ? -1 : 0;
}

int commandMenuItemDel(Runtime& rt) {
  if (readArguments(rt, kCommandMenuItemDel) != 0) return -1;
  std::string normalised;
  int groupFlag = 0;
  TreeNode* node = nullptr;
  if (findMenuEntry(rt, argumentText(rt, 0), normalised, groupFlag, node) < 0) return -1;
  if (node) deleteMenuEntry(node);
  return 0;
}

int commandMenuItemGet(Runtime& rt) {
  if (readArguments(rt, kCommandMenuItemGet) != 0) return -1;
  // Without a result variable the path is not even looked up.
  if (!hasArgument(rt, kGetResult)) return 0;
  const VariableRef target = argumentReference(rt, kGetResult);
  if (rt.app.stop) return -1;
  std::string normalised;
  int groupFlag = 0;
  TreeNode* node = nullptr;
  if (findMenuEntry(rt, argumentText(rt, kGetPath), normalised, groupFlag, node) < 0) return -1;
  const bool text = isTextVariable(rt, target);
  const MenuItem* item = menuItemOf(node);
  // With no item, a number variable gets 0 and a text variable keeps what it held.
  if (!item) {
    if (!text) storeResultInteger(rt, target, 0);
    return rt.app.stop ? -1 : 0;
  }
  const auto integer = [&](int64_t value) {
    storeResultInteger(rt, target, value);
    return rt.app.stop ? -1 : 0;
  };
  if (hasArgument(rt, kGetExists)) return integer(1);
  if (hasArgument(rt, kGetPresent)) return integer(item->present);
  if (hasArgument(rt, kGetEnabled)) return integer(item->enabled);
  if (hasArgument(rt, kGetPriority)) return integer(node->priority);
  if (hasArgument(rt, kGetChecked)) return integer(item->checked);
  if (hasArgument(rt, kGetId)) return integer(item->itemId);
  // The caption is stored only in a text variable; a variable of another type is left unchanged.
  if (hasArgument(rt, kGetCaption) && text) storeResultText(rt, target, item->caption);
  return rt.app.stop ? -1 : 0;
}

int commandMenuShow(Runtime& rt) {
  if (readArguments(rt, kCommandMenuShow) != 0) return -1;
  const TreeNode* node = nullptr;
  if (findShownNode(rt, argumentText(rt, 0), node) < 0) return -1;
  int64_t show = 0;
  // A false result can mean absent or failed, and only rt.app.stop tells them apart. When absent,
  // show stays 0 and no menu appears.
  if (!presentInteger(rt, 1, show) && rt.app.stop) return -1;
  if (!node || show != 1) return 0;
  MenuSet& set = rt.display.menus.popupSet;
  // The set must be complete before the popup is requested. If it cannot be built, the command
  // ends quietly with 0 and no request is made.
  if (buildMenuSet(node, true, set) < 0) return 0;
  // The popup is placed at the pointer's position in window 0.
  const DisplayWindow& w = rt.display.windows[0];
  requestPopup(rt, MenuSetKind::Popup, w.mouseX, w.mouseY);
  return 0;
}

int buildTrayMenu(Runtime& rt, std::string_view path) {
  const TreeNode* node = nullptr;
  if (findShownNode(rt, path, node) < 0) return -1;
  // Cleared only after the lookup succeeds: a failed lookup keeps the previous tray menu, while a
  // path that names nothing leaves it empty.
  rt.display.menus.traySet.menus.clear();
  if (node) buildMenuSet(node, true, rt.display.menus.traySet);
  return 0;
}

}  // namespace tamsel
