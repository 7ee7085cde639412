#pragma once
// Menus drawn by the engine over the main window's picture, in the style of a
// plain desktop menu: the menu bar strip along the top edge, and popup menus with
// their submenus. While a menu is open it takes the keyboard and the mouse and the
// game waits, as it would for a desktop's own menu; the item chosen reaches the
// script as the last menu command.
//
// Everything here works in a window's logical coordinates (the game screen for the
// main window, the display layer for a sub-window), so a headless run lays menus
// out and takes scripted input exactly as a desktop one. Popup menus open over the
// main window; each window shows its own menu bar.

#include <cstdint>
#include <vector>

#include "display/menu_tree.h"
#include "display/pixel_view.h"
#include "display/widgets.h"

namespace tamsel {

struct Runtime;

constexpr int kMenuBarHeight = 20;
constexpr int kMenuItemHeight = 20;
constexpr int kMenuSeparatorHeight = 7;
constexpr int kMenuBorder = 3;         // frame and padding around a popup's items
constexpr int kMenuMinWidth = 96;      // of a popup's items

// One open popup on screen.
struct MenuPanel {
  int menu = 0;          // index in the session's set
  WidgetRect rect;       // the whole popup, frame included
  int first = 0;         // first item shown: a popup taller than the screen scrolls
  int count = 0;         // items shown
  int highlighted = -1;  // -1: none
};

struct MenuSession {
  bool open = false;
  MenuSetKind kind = MenuSetKind::Popup;
  int window = 0;                   // the window the menu is open over
  int barItem = -1;                 // the bar item whose menu is open (bar sessions)
  std::vector<MenuPanel> panels;    // the first popup, then each open submenu
};

// A popup requested by a script or the tray, shown by the next frame.
struct PopupRequest {
  bool pending = false;
  MenuSetKind kind = MenuSetKind::Popup;
  int32_t x = 0;  // logical position in the main window
  int32_t y = 0;
};

// --- layout and hit-testing ------------------------------------------------------

// Lays out `menu` of `set` with its top-left corner at (x, y), moved so that it
// stays inside a screenWidth x screenHeight screen; a popup taller than the
// screen shows the items that fit from `first` on.
MenuPanel layOutPopup(Runtime& rt, const MenuSet& set, int menu, int x, int y, int screenWidth, int screenHeight,
                      int first = 0);

// The rectangle of item `index` of an open panel (empty when it is scrolled away).
WidgetRect menuItemRect(const MenuSet& set, const MenuPanel& panel, int index);

// The item of the panel under (x, y), or -1.
int menuItemAt(const MenuSet& set, const MenuPanel& panel, int x, int y);

// The bar's items along the top edge of a window `width` pixels wide.
std::vector<WidgetRect> menuBarItemRects(Runtime& rt, const MenuSet& bar, int width);

// A caption as drawn: without its "&" marks ("&&" is one "&"); `accessIndex` gets
// the byte offset of the access-key character in the result, -1 when it has none.
std::string menuDisplayCaption(std::string_view caption, int& accessIndex);

// --- the session ---------------------------------------------------------------

bool menuSessionOpen(const Runtime& rt);

// Asks the next frame to show set 1 (script popup) or 2 (tray) at (x, y).
void requestPopup(Runtime& rt, MenuSetKind kind, int32_t x, int32_t y);
// Opens a requested popup (frame end); nothing when none is pending or its set is
// empty.
void openRequestedPopup(Runtime& rt);

// Input while a menu may be open; each returns true when the menu took the event.
// Positions are logical coordinates of `window`.
bool menuKeyDown(Runtime& rt, int vk);
bool menuPointerMoved(Runtime& rt, int window, int x, int y);
bool menuButtonDown(Runtime& rt, int window, int x, int y);
bool menuWheel(Runtime& rt, int turn);

// Closes whatever menu is open without choosing.
void closeMenuSession(Runtime& rt);

// --- drawing ------------------------------------------------------------------

// True when the window's bar strip or a menu open over it changed since the
// window's last present.
bool menuOverlayChanged(Runtime& rt, int window);

// `picture` itself, or a copy of it with the window's bar strip and the menus open
// over it.
PixelView withMenuOverlay(Runtime& rt, int window, const PixelView& picture);

}  // namespace tamsel
