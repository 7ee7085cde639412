/*
 * Lays out, draws and operates the menu bars and popup menus. One session in
 * rt.display.menuSession records what is open: its window, its bar item and a stack of panels, the
 * deepest last. The key, pointer, button and wheel functions change that stack and return true
 * when they have taken the event; layOutPopup and menuItemRect give the places used for both
 * hit-testing and drawing. Changes mark the overlays dirty, and withMenuOverlay paints bar and
 * panels over a copy of the picture. Choosing an item closes the session and leaves its id in
 * lastMenuCommand.
 */
#include "display/menu_view.h"

#include <algorithm>

#include "app/runtime.h"
#include "shared/sjis.h"

namespace tamsel {
namespace {

constexpr int kVkReturn = 13;
constexpr int kVkEscape = 27;
constexpr int kVkSpace = 32;
constexpr int kVkLeft = 37;
constexpr int kVkUp = 38;
constexpr int kVkRight = 39;
constexpr int kVkDown = 40;

constexpr int kCheckColumn = 20;   // left of the caption: the check mark
constexpr int kArrowColumn = 20;   // right of the caption: the submenu arrow
constexpr int kShortcutGap = 24;   // between a caption and its text after a tab
constexpr int kBarItemPadding = 8;
// Centres a line of text vertically in a row of kMenuItemHeight.
constexpr int kTextInset = (kMenuItemHeight - kWidgetTextSize) / 2;
constexpr uint32_t kHighlightText = 0xFFFFFFFF;

// Disabled items can still be highlighted; it is activate that refuses to choose them.
bool selectable(const BuiltMenuItem& item) { return !item.separator; }

int itemHeight(const BuiltMenuItem& item) { return item.separator ? kMenuSeparatorHeight : kMenuItemHeight; }

// The caption before and after a tab (the part after it is drawn right-aligned).
void splitAtTab(std::string_view caption, std::string_view& label, std::string_view& shortcut) {
  const size_t tab = caption.find('\t');
  // Without a tab, find returns npos and substr then yields the whole caption as the label.
  label = caption.substr(0, tab);
  shortcut = tab == std::string_view::npos ? std::string_view() : caption.substr(tab + 1);
}

// The access key of a caption in upper case, 0 when it has none.
int accessKeyOf(std::string_view caption) {
  int index = -1;
  const std::string shown = menuDisplayCaption(caption, index);
  if (index < 0) return 0;
  const unsigned char c = static_cast<unsigned char>(shown[static_cast<size_t>(index)]);
  // Letters are raised to upper case because menuKeyDown compares them with a key in the same
  // form.
  return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
}

// The window the open menu lies over.
DisplayWindow& sessionWindow(Runtime& rt) { return rt.display.windows[rt.display.menuSession.window]; }

// Returns the live set, not a copy; the session's panels hold indexes into it.
const MenuSet* sessionSet(const Runtime& rt) {
  const MenuTreeState& menus = rt.display.menus;
  switch (rt.display.menuSession.kind) {
    case MenuSetKind::Bar: return &menus.barSets[rt.display.menuSession.window];
    case MenuSetKind::Popup: return &menus.popupSet;
    case MenuSetKind::Tray: return &menus.traySet;
  }
  return nullptr;
}

// Every window presents again: a session may have moved from one window to another.
void changed(Runtime& rt) {
  for (bool& dirty : rt.display.menuOverlayDirty) dirty = true;
}

// The next selectable item from `from` in direction `step` (wrapping), or -1.
int nextSelectable(const BuiltMenu& menu, int from, int step) {
  const int n = static_cast<int>(menu.items.size());
  if (n == 0) return -1;
  int index = from;
  for (int tries = 0; tries < n; ++tries) {
    // A negative start enters at the first item going down and at the last going up. Otherwise the
    // index wraps: with 4 items, 3 steps down to (3 + 1 + 4) % 4 = 0 and 0 steps up to 3. After n
    // tries the starting item itself has been tested, so a lone selectable item keeps the
    // highlight.
    index = index < 0 ? (step > 0 ? 0 : n - 1) : (index + step + n) % n;
    if (selectable(menu.items[static_cast<size_t>(index)])) return index;
  }
  return -1;
}

// Scrolls the panel so that its highlighted item is shown.
void keepHighlightShown(Runtime& rt, const MenuSet& set, MenuPanel& panel) {
  if (panel.highlighted < 0) return;
  if (panel.highlighted >= panel.first && panel.highlighted < panel.first + panel.count) return;
  const DisplayWindow& w = sessionWindow(rt);
  // An item above the shown rows becomes the first row. For one below, the loop advances the first
  // row one at a time, because row heights differ between items and separators. It ends at the
  // latest when the highlighted item is itself first, since a layout holds at least one row of a
  // menu with items.
  int first = panel.highlighted < panel.first ? panel.highlighted : panel.first;
  MenuPanel moved = layOutPopup(rt, set, panel.menu, panel.rect.x, panel.rect.y, w.width, w.height, first);
  while (panel.highlighted >= moved.first + moved.count && first < panel.highlighted) {
    moved = layOutPopup(rt, set, panel.menu, panel.rect.x, panel.rect.y, w.width, w.height, ++first);
  }
  // layOutPopup does not set a highlight, so it is carried over by hand.
  moved.highlighted = panel.highlighted;
  panel = moved;
}

// Opens the submenu of the deepest panel's highlighted item beside it.
void openSubmenu(Runtime& rt, bool highlightFirst) {
  MenuSession& s = rt.display.menuSession;
  const MenuSet& set = *sessionSet(rt);
  // A copy, because push_back below may move the panels in memory.
  const MenuPanel parent = s.panels.back();
  const BuiltMenuItem& item = set.menus[static_cast<size_t>(parent.menu)].items[static_cast<size_t>(parent.highlighted)];
  const DisplayWindow& w = sessionWindow(rt);
  const WidgetRect row = menuItemRect(set, parent, parent.highlighted);
  // Starting one border to the left and one border up makes the frames overlap and puts the
  // submenu's first row level with the parent's row.
  MenuPanel sub = layOutPopup(rt, set, item.submenu, parent.rect.x + parent.rect.width - kMenuBorder,
                              row.y - kMenuBorder, w.width, w.height);
  // No room on the right: open to the left of the parent.
  if (sub.rect.x < parent.rect.x + parent.rect.width - kMenuBorder) {
    // The first layout was pushed left to stay on the screen and would cover the parent. Its width
    // is known by now, so the panel can be placed with its right edge over the parent's left
    // border.
    sub = layOutPopup(rt, set, item.submenu, parent.rect.x - sub.rect.width + kMenuBorder, row.y - kMenuBorder,
                      w.width, w.height);
  }
  // Keys and clicks ask for a first highlight; hovering does not, so the submenu opens with
  // nothing chosen.
  if (highlightFirst) sub.highlighted = nextSelectable(set.menus[static_cast<size_t>(item.submenu)], -1, 1);
  s.panels.push_back(sub);
  changed(rt);
}

// Closes the session first, then stores the id. Only the low 16 bits survive, so id 65537 arrives
// as 1.
void chooseItem(Runtime& rt, const BuiltMenuItem& item) {
  const uint32_t id = item.id;
  closeMenuSession(rt);
  // The command arrives as the low word of a window command message.
  rt.app.input.lastMenuCommand = id & 0xFFFF;
}

// Chooses the item, or opens its submenu; disabled items and separators do nothing.
void activate(Runtime& rt, int panelIndex, int itemIndex) {
  MenuSession& s = rt.display.menuSession;
  const MenuSet& set = *sessionSet(rt);
  // Deeper panels are dropped so that the given panel becomes the last one, which openSubmenu
  // takes as the parent.
  s.panels.resize(static_cast<size_t>(panelIndex) + 1);
  MenuPanel& panel = s.panels.back();
  const BuiltMenuItem& item = set.menus[static_cast<size_t>(panel.menu)].items[static_cast<size_t>(itemIndex)];
  if (!item.enabled || item.separator) return;
  // Must be set before openSubmenu, which opens the submenu of the highlighted item.
  panel.highlighted = itemIndex;
  changed(rt);
  if (item.submenu >= 0) openSubmenu(rt, true);
  else chooseItem(rt, item);
}

// Opens the menu of item `index` of a window's bar (the bar's own session).
void openBarItem(Runtime& rt, int window, int index, bool highlightFirst) {
  const MenuSet& bar = rt.display.menus.barSets[window];
  const DisplayWindow& w = rt.display.windows[window];
  const std::vector<WidgetRect> rects = menuBarItemRects(rt, bar, w.width);
  // Items beyond the right edge have no rectangle and cannot be opened; the session stays as it
  // was.
  if (index < 0 || index >= static_cast<int>(rects.size())) return;
  MenuSession& s = rt.display.menuSession;
  s.open = true;
  s.kind = MenuSetKind::Bar;
  s.window = window;
  s.barItem = index;
  s.panels.clear();
  const BuiltMenuItem& item = bar.menus[0].items[static_cast<size_t>(index)];
  // A disabled item, or one without a submenu, leaves the panel list empty: the session is open
  // with just the bar item highlighted. menuKeyDown and menuWheel handle that case separately.
  if (item.submenu >= 0 && item.enabled) {
    MenuPanel panel = layOutPopup(rt, bar, item.submenu, rects[static_cast<size_t>(index)].x, kMenuBarHeight,
                                  w.width, w.height);
    if (highlightFirst) panel.highlighted = nextSelectable(bar.menus[static_cast<size_t>(item.submenu)], -1, 1);
    s.panels.push_back(panel);
  }
  changed(rt);
}

// The panel under (x, y), the deepest first; -1 when none.
int panelAt(const MenuSession& s, int x, int y) {
  // A submenu overlaps its parent's border and is drawn over it, so the deepest panel has to win.
  for (int i = static_cast<int>(s.panels.size()) - 1; i >= 0; --i) {
    if (s.panels[static_cast<size_t>(i)].rect.contains(x, y)) return i;
  }
  return -1;
}

int barItemAt(Runtime& rt, int window, int x, int y) {
  if (y < 0 || y >= kMenuBarHeight) return -1;
  const std::vector<WidgetRect> rects =
      menuBarItemRects(rt, rt.display.menus.barSets[window], rt.display.windows[window].width);
  for (size_t i = 0; i < rects.size(); ++i) {
    if (rects[i].contains(x, y)) return static_cast<int>(i);
  }
  return -1;
}

bool barShown(const Runtime& rt, int window) {
  return rt.display.menuStripShown[window] && !rt.display.menus.barSets[window].empty();
}

// --- drawing -----------------------------------------------------------------

void drawCheckMark(Canvas& canvas, int x, int y, uint32_t colour) {
  // A tick of two strokes, two pixels thick.
  for (int i = 0; i < 3; ++i) fillRect(canvas, {x + i, y + 4 + i, 2, 2}, colour);
  // The long stroke begins beside the end of the short one, at (x + 3, y + 6), and climbs to (x +
  // 8, y + 1).
  for (int i = 0; i < 6; ++i) fillRect(canvas, {x + 3 + i, y + 6 - i, 2, 2}, colour);
}

void drawSubmenuArrow(Canvas& canvas, int x, int y, uint32_t colour) {
  // Four columns of height 8, 6, 4 and 2 form a triangle pointing right.
  for (int i = 0; i < 4; ++i) fillRect(canvas, {x + i, y + i, 1, 8 - 2 * i}, colour);
}

// A caption with its access key underlined; the text after a tab right-aligned at
// `right`.
void drawCaption(Runtime& rt, Canvas& canvas, std::string_view caption, int x, int y, int right, uint32_t colour,
                 const WidgetRect& clip) {
  std::string_view label, shortcut;
  splitAtTab(caption, label, shortcut);
  int accessIndex = -1;
  const std::string shown = menuDisplayCaption(label, accessIndex);
  drawText(rt, canvas, shown, x, y, colour, clip);
  if (accessIndex >= 0) {
    // The underline starts where the text before the access key ends, so that part is measured on
    // its own.
    const int before = textWidth(rt, std::string_view(shown).substr(0, static_cast<size_t>(accessIndex)));
    // A Shift-JIS character may take two bytes; measuring half of one would give a wrong
    // underline.
    const size_t length = sjisCharLength(shown, static_cast<size_t>(accessIndex));
    const int under = textWidth(rt, std::string_view(shown).substr(static_cast<size_t>(accessIndex), length));
    fillRect(canvas, {x + before, y + kWidgetTextSize, under, 1}, colour);
  }
  if (!shortcut.empty()) {
    int ignored = -1;
    // Marks are removed from the shortcut text too, but no key in it is underlined.
    const std::string text = menuDisplayCaption(shortcut, ignored);
    drawText(rt, canvas, text, right - textWidth(rt, text), y, colour, clip);
  }
}

void drawPanelItems(Runtime& rt, Canvas& canvas, const MenuSet& set, const MenuPanel& panel) {
  drawPanel(canvas, panel.rect, false, kFaceColour);
  const BuiltMenu& menu = set.menus[static_cast<size_t>(panel.menu)];
  for (int i = panel.first; i < panel.first + panel.count; ++i) {
    const BuiltMenuItem& item = menu.items[static_cast<size_t>(i)];
    const WidgetRect row = menuItemRect(set, panel, i);
    if (item.separator) {
      const int y = row.y + row.height / 2 - 1;
      // A dark line with a light one below it gives the separator an engraved look.
      fillRect(canvas, {row.x + 2, y, row.width - 4, 1}, kShadowEdge);
      fillRect(canvas, {row.x + 2, y + 1, row.width - 4, 1}, kLightEdge);
      continue;
    }
    const bool lit = i == panel.highlighted;
    if (lit) fillRect(canvas, row, kFocusColour);
    // Disabled wins over highlighted: such an item keeps its grey text even on the highlight
    // colour.
    const uint32_t colour = !item.enabled ? kShadowEdge : lit ? kHighlightText : kTextColour;
    if (item.checked) drawCheckMark(canvas, row.x + 5, row.y + 4, colour);
    drawCaption(rt, canvas, item.caption, row.x + kCheckColumn, row.y + kTextInset,
                row.x + row.width - kArrowColumn, colour, row);
    if (item.submenu >= 0) drawSubmenuArrow(canvas, row.x + row.width - 12, row.y + 6, colour);
  }
}

void drawBar(Runtime& rt, Canvas& canvas, int window) {
  const MenuSet& bar = rt.display.menus.barSets[window];
  const int width = canvas.width;
  fillRect(canvas, {0, 0, width, kMenuBarHeight}, kFaceColour);
  fillRect(canvas, {0, kMenuBarHeight - 1, width, 1}, kShadowEdge);
  const std::vector<WidgetRect> rects = menuBarItemRects(rt, bar, width);
  const MenuSession& s = rt.display.menuSession;
  // There may be fewer rectangles than items, but they follow the items' order from the first, so
  // the same index fits both.
  for (size_t i = 0; i < rects.size(); ++i) {
    const BuiltMenuItem& item = bar.menus[0].items[i];
    const bool lit = s.open && s.kind == MenuSetKind::Bar && s.window == window && s.barItem == static_cast<int>(i);
    if (lit) fillRect(canvas, rects[i], kFocusColour);
    const uint32_t colour = !item.enabled ? kShadowEdge : lit ? kHighlightText : kTextColour;
    if (item.separator) continue;
    drawCaption(rt, canvas, item.caption, rects[i].x + kBarItemPadding, rects[i].y + kTextInset,
                rects[i].x + rects[i].width, colour, rects[i]);
  }
}

}  // namespace

// --- layout and hit-testing ------------------------------------------------------

std::string menuDisplayCaption(std::string_view caption, int& accessIndex) {
  // accessIndex is a byte position in the returned text, not in the caption. "A&&B &C" becomes
  // "A&B C" with index 4: a doubled mark shows one "&" and names no key.
  accessIndex = -1;
  std::string shown;
  for (size_t i = 0; i < caption.size();) {
    const size_t length = sjisCharLength(caption, i);
    // A mark at the very end has nothing to act on and is kept as an ordinary character.
    if (length == 1 && caption[i] == '&' && i + 1 < caption.size()) {
      ++i;
      // The first marked character becomes the key; later marks are just removed.
      if (caption[i] != '&' && accessIndex < 0) accessIndex = static_cast<int>(shown.size());
      const size_t next = sjisCharLength(caption, i);
      shown.append(caption.substr(i, next));
      i += next;
      continue;
    }
    shown.append(caption.substr(i, length));
    i += length;
  }
  return shown;
}

// Measures all items, not just the shown rows, so the panel keeps its width while it is scrolled.
// It then counts the rows that fit from `first` on and finally moves the finished rectangle onto
// the screen.
MenuPanel layOutPopup(Runtime& rt, const MenuSet& set, int menu, int x, int y, int screenWidth, int screenHeight,
                      int first) {
  MenuPanel panel;
  panel.menu = menu;
  const BuiltMenu& items = set.menus[static_cast<size_t>(menu)];
  const int total = static_cast<int>(items.items.size());
  int labelWidth = 0, shortcutWidth = 0;
  for (const BuiltMenuItem& item : items.items) {
    std::string_view label, shortcut;
    splitAtTab(item.caption, label, shortcut);
    int ignored = -1;
    labelWidth = std::max(labelWidth, textWidth(rt, menuDisplayCaption(label, ignored)));
    if (!shortcut.empty()) shortcutWidth = std::max(shortcutWidth, textWidth(rt, menuDisplayCaption(shortcut, ignored)));
  }
  // Labels and shortcuts are separate columns, each as wide as its widest entry: with 80 and 40
  // pixels the sum is 20 + 80 + 24 + 40 + 20 = 184.
  int width = kCheckColumn + labelWidth + (shortcutWidth > 0 ? kShortcutGap + shortcutWidth : 0) + kArrowColumn;
  width = std::max(width, kMenuMinWidth) + 2 * kMenuBorder;
  // The inner max keeps the range valid for an empty menu, where total - 1 would be -1.
  panel.first = std::clamp(first, 0, std::max(total - 1, 0));
  // The items that fit on the screen from `first` on.
  const int room = std::max(screenHeight - 2 * kMenuBorder, kMenuItemHeight);
  int height = 0;
  panel.count = 0;
  for (int i = panel.first; i < total; ++i) {
    const int h = itemHeight(items.items[static_cast<size_t>(i)]);
    // The first row is accepted whatever its height, so a menu with items shows at least one.
    if (height + h > room && panel.count > 0) break;
    height += h;
    ++panel.count;
  }
  height += 2 * kMenuBorder;
  // Kept inside the screen: moved left and up as far as needed, never past the
  // top-left corner.
  x = std::max(0, std::min(x, screenWidth - width));
  // A panel 100 high asked for at y 550 on a 600-high screen lands at 500; one taller than the
  // screen starts at 0.
  y = std::max(0, std::min(y, screenHeight - height));
  panel.rect = {x, y, width, height};
  return panel;
}

WidgetRect menuItemRect(const MenuSet& set, const MenuPanel& panel, int index) {
  // Rows scrolled out of view have no place and get an empty rectangle.
  if (index < panel.first || index >= panel.first + panel.count) return {};
  const BuiltMenu& menu = set.menus[static_cast<size_t>(panel.menu)];
  int y = panel.rect.y + kMenuBorder;
  for (int i = panel.first; i < index; ++i) y += itemHeight(menu.items[static_cast<size_t>(i)]);
  return {panel.rect.x + kMenuBorder, y, panel.rect.width - 2 * kMenuBorder,
          itemHeight(menu.items[static_cast<size_t>(index)])};
}

int menuItemAt(const MenuSet& set, const MenuPanel& panel, int x, int y) {
  if (!panel.rect.contains(x, y)) return -1;
  for (int i = panel.first; i < panel.first + panel.count; ++i) {
    if (menuItemRect(set, panel, i).contains(x, y)) return i;
  }
  // The point is on the panel's border: inside the panel but on no item.
  return -1;
}

std::vector<WidgetRect> menuBarItemRects(Runtime& rt, const MenuSet& bar, int width) {
  std::vector<WidgetRect> rects;
  if (bar.empty()) return rects;
  int x = 0;
  for (const BuiltMenuItem& item : bar.menus[0].items) {
    int ignored = -1;
    const int w = (item.separator ? 0 : textWidth(rt, menuDisplayCaption(item.caption, ignored))) + 2 * kBarItemPadding;
    // Items past the right edge are not shown.
    if (x + w > width && !rects.empty()) break;
    // The first item is kept even when it is wider than the window. The height leaves out the
    // bar's bottom line, which drawBar paints as an edge.
    rects.push_back({x, 0, w, kMenuBarHeight - 1});
    x += w;
  }
  return rects;
}

// --- the session ---------------------------------------------------------------

bool menuSessionOpen(const Runtime& rt) { return rt.display.menuSession.open; }

void requestPopup(Runtime& rt, MenuSetKind kind, int32_t x, int32_t y) {
  // Nothing opens yet; a second request before openRequestedPopup runs replaces the first.
  rt.display.popupRequest = {true, kind, x, y};
}

void openRequestedPopup(Runtime& rt) {
  PopupRequest& request = rt.display.popupRequest;
  if (!request.pending) return;
  // Cleared before the checks, so a request for an empty menu is dropped and not tried again.
  request.pending = false;
  const MenuSet& set = request.kind == MenuSetKind::Tray ? rt.display.menus.traySet : rt.display.menus.popupSet;
  const int start = popupStartMenu(set);
  if (start < 0 || set.menus[static_cast<size_t>(start)].items.empty()) return;
  const DisplayWindow& w = rt.display.windows[0];
  MenuSession& s = rt.display.menuSession;
  s.open = true;
  s.kind = request.kind;
  s.window = 0;
  s.barItem = -1;
  // Replaces the whole stack, so a menu that was already open gives way to the popup.
  s.panels.assign(1, layOutPopup(rt, set, start, request.x, request.y, w.width, w.height));
  changed(rt);
}

void closeMenuSession(Runtime& rt) {
  MenuSession& s = rt.display.menuSession;
  // Leaving early avoids marking every window for redrawing when nothing was open.
  if (!s.open) return;
  s = MenuSession{};
  changed(rt);
}

// While a session is open every key counts as taken, even one that does nothing in the menu.
bool menuKeyDown(Runtime& rt, int vk) {
  MenuSession& s = rt.display.menuSession;
  if (!s.open) return false;
  const MenuSet& set = *sessionSet(rt);
  const bool bar = s.kind == MenuSetKind::Bar;
  if (s.panels.empty()) {
    // A bar item without a menu is highlighted: the arrows move along the bar.
    const int count = static_cast<int>(menuBarItemRects(rt, set, sessionWindow(rt).width).size());
    if (vk == kVkEscape) closeMenuSession(rt);
    else if ((vk == kVkLeft || vk == kVkRight) && count > 0) {
      // Adding count - 1 steps left without going negative: from item 0 of 3, (0 + 2) % 3 = 2.
      openBarItem(rt, s.window, (s.barItem + (vk == kVkRight ? 1 : count - 1)) % count, true);
    } else if (vk == kVkReturn || vk == kVkDown) {
      openBarItem(rt, s.window, s.barItem, true);
    }
    return true;
  }
  MenuPanel& panel = s.panels.back();
  const BuiltMenu& menu = set.menus[static_cast<size_t>(panel.menu)];
  switch (vk) {
    case kVkUp:
    case kVkDown:
      panel.highlighted = nextSelectable(menu, panel.highlighted, vk == kVkDown ? 1 : -1);
      keepHighlightShown(rt, set, panel);
      changed(rt);
      return true;
    case kVkRight: {
      const int h = panel.highlighted;
      // Right goes into an enabled submenu. On any other row it moves to the next bar item, and in
      // a popup it does nothing.
      if (h >= 0 && menu.items[static_cast<size_t>(h)].submenu >= 0 && menu.items[static_cast<size_t>(h)].enabled) {
        openSubmenu(rt, true);
      } else if (bar) {
        const int count = static_cast<int>(menuBarItemRects(rt, set, sessionWindow(rt).width).size());
        if (count > 0) openBarItem(rt, s.window, (s.barItem + 1) % count, true);
      }
      return true;
    }
    case kVkLeft:
      // Left closes one submenu level; from the first panel it moves to the previous bar item
      // instead.
      if (s.panels.size() > 1) {
        s.panels.pop_back();
        changed(rt);
      } else if (bar) {
        const int count = static_cast<int>(menuBarItemRects(rt, set, sessionWindow(rt).width).size());
        if (count > 0) openBarItem(rt, s.window, (s.barItem + count - 1) % count, true);
      }
      return true;
    case kVkReturn:
    case kVkSpace:
      // With nothing highlighted, Return closes the menu while Space is taken without effect.
      if (panel.highlighted >= 0) activate(rt, static_cast<int>(s.panels.size()) - 1, panel.highlighted);
      else if (vk == kVkReturn) closeMenuSession(rt);
      return true;
    case kVkEscape:
      // Escape goes back one level. Closing a bar's last panel leaves the bar item highlighted,
      // and the next Escape ends the session in the branch for empty panels above; a popup ends at
      // once.
      s.panels.pop_back();
      if (s.panels.empty() && !bar) closeMenuSession(rt);
      changed(rt);
      return true;
    default: break;
  }
  const int key = vk >= 'a' && vk <= 'z' ? vk - 'a' + 'A' : vk;
  // Looks through the whole menu, including rows scrolled out of view. The first match ends the
  // search, even if activate then refuses it as disabled.
  for (size_t i = 0; i < menu.items.size(); ++i) {
    if (selectable(menu.items[i]) && accessKeyOf(menu.items[i].caption) == key) {
      activate(rt, static_cast<int>(s.panels.size()) - 1, static_cast<int>(i));
      break;
    }
  }
  return true;
}

bool menuPointerMoved(Runtime& rt, int window, int x, int y) {
  MenuSession& s = rt.display.menuSession;
  if (!s.open) return false;
  // Over another window the open menu only waits.
  if (window != s.window) return true;
  const MenuSet& set = *sessionSet(rt);
  if (s.kind == MenuSetKind::Bar) {
    const int item = barItemAt(rt, window, x, y);
    // With a bar menu open, moving onto another bar item switches to its menu without a click.
    if (item >= 0 && item != s.barItem) {
      openBarItem(rt, window, item, false);
      return true;
    }
  }
  const int p = panelAt(s, x, y);
  if (p < 0) return true;
  MenuPanel& panel = s.panels[static_cast<size_t>(p)];
  const int item = menuItemAt(set, panel, x, y);
  if (item < 0 || !selectable(set.menus[static_cast<size_t>(panel.menu)].items[static_cast<size_t>(item)])) {
    return true;
  }
  // Returning here keeps the submenu from being closed and laid out again on each movement over
  // its parent item.
  if (item == panel.highlighted && static_cast<size_t>(p) + 1 < s.panels.size()) return true;  // its submenu is open
  // Shrinking does not move the remaining panels, so `panel` can still be used below.
  s.panels.resize(static_cast<size_t>(p) + 1);
  s.panels.back().highlighted = item;
  changed(rt);
  const BuiltMenuItem& hovered = set.menus[static_cast<size_t>(panel.menu)].items[static_cast<size_t>(item)];
  if (hovered.submenu >= 0 && hovered.enabled) openSubmenu(rt, false);
  return true;
}

bool menuButtonDown(Runtime& rt, int window, int x, int y) {
  MenuSession& s = rt.display.menuSession;
  if (!s.open) {
    // A click on the shown bar opens that item's menu.
    if (!barShown(rt, window)) return false;
    const int item = barItemAt(rt, window, x, y);
    // A click on the bar beside its items is taken as well; anywhere else it is left to the
    // caller.
    if (item < 0) return y >= 0 && y < kMenuBarHeight && x >= 0 && x < rt.display.windows[window].width;
    openBarItem(rt, window, item, false);
    return true;
  }
  // A click in another window closes the menu, as any click outside it does.
  if (window != s.window) {
    closeMenuSession(rt);
    return true;
  }
  const MenuSet& set = *sessionSet(rt);
  const int p = panelAt(s, x, y);
  if (p >= 0) {
    const int item = menuItemAt(set, s.panels[static_cast<size_t>(p)], x, y);
    if (item >= 0) activate(rt, p, item);
    // Taken even on a border or a disabled item, so a click inside a panel does not reach what
    // lies below it.
    return true;
  }
  if (s.kind == MenuSetKind::Bar) {
    const int item = barItemAt(rt, window, x, y);
    if (item >= 0 && item != s.barItem) {
      openBarItem(rt, window, item, false);
      return true;
    }
  }
  // Outside every menu (or on the open bar item again): the menu closes and the
  // click goes nowhere else.
  closeMenuSession(rt);
  return true;
}

bool menuWheel(Runtime& rt, int turn) {
  MenuSession& s = rt.display.menuSession;
  if (!s.open) return false;
  if (s.panels.empty()) return true;
  const MenuSet& set = *sessionSet(rt);
  MenuPanel& panel = s.panels.back();
  const int total = static_cast<int>(set.menus[static_cast<size_t>(panel.menu)].items.size());
  // One row for each call, up for a positive turn. With 30 items and 20 shown, the first row stays
  // between 0 and 10.
  const int first = std::clamp(panel.first + (turn > 0 ? -1 : 1), 0, std::max(total - panel.count, 0));
  if (first == panel.first) return true;
  const DisplayWindow& w = sessionWindow(rt);
  const int highlighted = panel.highlighted;
  panel = layOutPopup(rt, set, panel.menu, panel.rect.x, panel.rect.y, w.width, w.height, first);
  // The highlight stays on its item even when that scrolls out of view; the next arrow key brings
  // the highlighted row back through keepHighlightShown.
  panel.highlighted = highlighted;
  changed(rt);
  return true;
}

// --- drawing ------------------------------------------------------------------

bool menuOverlayChanged(Runtime& rt, int window) {
  const bool dirty = rt.display.menuOverlayDirty[window];
  // Reading clears the flag, so a change is reported once for each window.
  rt.display.menuOverlayDirty[window] = false;
  return dirty;
}

PixelView withMenuOverlay(Runtime& rt, int window, const PixelView& picture) {
  const MenuSession& s = rt.display.menuSession;
  const bool openHere = s.open && s.window == window;
  // An open bar session shows its bar even while the strip is otherwise hidden.
  const bool bar = barShown(rt, window) || (openHere && s.kind == MenuSetKind::Bar);
  // With nothing to add, the caller gets its own picture back without a copy.
  if ((!bar && !openHere) || !picture.pixels || picture.width <= 0 || picture.height <= 0) return picture;
  // One canvas serves every window: each picture is presented before the next is drawn.
  Canvas& canvas = rt.display.menuCanvas;
  copyPicture(canvas, picture);
  if (bar) drawBar(rt, canvas, window);
  if (openHere) {
    const MenuSet& set = *sessionSet(rt);
    // Parents come before their submenus, so each deeper panel lies on top.
    for (const MenuPanel& panel : s.panels) drawPanelItems(rt, canvas, set, panel);
  }
  return canvasPicture(canvas, picture);
}

}  // namespace tamsel
