#pragma once
// Handlers of the menu commands. Paths are menu-tree paths relative to the menu
// base path (system variable 96).
//   MENUITEMSET (48)  0 path, 1 caption, 2 priority (with its assignment operator),
//                     3 present, 4 enabled, 5 checked, 6 item id; a new entry
//                     needs 1 (100260) and 2 (100240)
//   MENUITEMDEL (50)  0 path; a group goes with everything below it
//   MENUITEMGET (51)  0 result, 1 path, the first of selectors 3 exists, 5 present,
//                     6 enabled, 4 priority, 7 checked, 8 item id, 2 caption
//   MENUSHOW (49)     0 path, 1 switch: 1 opens the entry's children as a popup
//                     at the pointer after this frame
// Each returns 0, or -1 after a reported error.

#include <string_view>

namespace tamsel {

struct Runtime;

int commandMenuItemSet(Runtime& rt);
int commandMenuItemDel(Runtime& rt);
int commandMenuItemGet(Runtime& rt);
int commandMenuShow(Runtime& rt);

// Builds the tray icon's menu from the children of the entry `path` names (no
// menu when it is missing); -1 after a reported error.
int buildTrayMenu(Runtime& rt, std::string_view path);

}  // namespace tamsel
