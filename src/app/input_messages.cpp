#include "app/input_messages.h"

#include <algorithm>
#include <cstdint>

#include "app/frame.h"
#include "app/input_record.h"
#include "app/player_keys.h"
#include "app/runtime.h"
#include "display/menu_view.h"
#include "display/presenter.h"
#include "display/windows.h"
#include "graphics/layer.h"
#include "platform/text_encoding.h"
#include "shared/sjis.h"

namespace tamsel {
namespace {

constexpr int kVkBack = 8;
constexpr int kVkReturn = 13;
constexpr int kVkMenu = 18;
constexpr int kVkF10 = 121;
constexpr int kVkApps = 93;

bool validWindow(int index) { return index >= 0 && index < kWindowCount; }

// Keys typed with Alt held, Alt itself and F10 are system keys: they never count as
// the last key pressed, and they open no menu. The player's own keys come first.
void onKeyDown(Runtime& rt, const PlatformEvent& event) {
  int vk = event.a;
  // The side-specific modifier codes arrive as the combined ones, as key messages
  // carried them.
  if (vk == 160 || vk == 161) vk = 16;
  if (vk == 162 || vk == 163) vk = 17;
  if (vk == 164 || vk == 165) vk = kVkMenu;
  if (event.a > 0 && event.a < 256) {
    rt.app.input.pressedSinceSample[event.a] = 0x80;
    rt.app.input.pressedSinceSample[vk] = 0x80;
  }
  const bool alt = (event.b & kKeyAltHeld) != 0;
  if (handlePlayerKey(rt, vk, alt, (event.b & kKeyCtrlHeld) != 0)) return;
  const bool systemKey = alt || vk == kVkMenu || vk == kVkF10;
  if (!systemKey) {
    rt.app.input.lastKeyCode = vk;
    return;
  }
  if (!alt) return;
  if (vk == kVkReturn) toggleFullScreen(rt);
  if (vk == kVkBack) onWindowSizeReset(rt);
}

// A dropped name as the engine keeps it: Shift-JIS, at most 260 bytes, never cut in
// the middle of a two-byte character.
std::string droppedName(const std::string& utf8) {
  return std::string(cutToBytes(utf8ToCp932(utf8), kDroppedNameBytes));
}

void onResized(Runtime& rt, int window) {
  // The size the window has now: the event may be older than a size set since.
  int width = 0, height = 0;
  if (rt.platform.backend->video->clientSize(rt.platform, window, width, height)) onSize(rt, window, width, height);
}

// The pointer of the main window on the game screen; false without one.
bool pointerOnGameScreen(Runtime& rt, int& x, int& y) {
  int cx = 0, cy = 0;
  if (!rt.platform.backend->input->pointerInWindow(rt.platform, 0, cx, cy)) return false;
  int64_t gx = 0, gy = 0;
  clientToGameScreen(rt.display, cx, cy, gx, gy);
  x = static_cast<int>(std::clamp<int64_t>(gx, INT32_MIN / 2, INT32_MAX / 2));
  y = static_cast<int>(std::clamp<int64_t>(gy, INT32_MIN / 2, INT32_MAX / 2));
  return true;
}

// The pointer in a window's menu coordinates: the game screen for the main window,
// the client area for a sub-window (shown one to one); false without one.
bool pointerForMenus(Runtime& rt, int window, int& x, int& y) {
  if (window == 0) return pointerOnGameScreen(rt, x, y);
  return rt.platform.backend->input->pointerInWindow(rt.platform, window, x, y);
}

// The engine's menus take the keyboard and mouse of every window while one is
// open, and a click on a window's shown bar opens one.
bool menuTookEvent(Runtime& rt, const PlatformEvent& event) {
  const bool input = event.kind == PlatformEventKind::KeyDown || event.kind == PlatformEventKind::MouseMoved ||
                     event.kind == PlatformEventKind::MouseButtonDown || event.kind == PlatformEventKind::MouseWheel;
  if (!input) return false;
  const int window = event.window;
  int x = 0, y = 0;
  switch (event.kind) {
    case PlatformEventKind::KeyDown:
      // The context-menu key opens the tray menu over the window: there is no
      // tray icon to click.
      if (window == 0 && event.a == kVkApps && !menuSessionOpen(rt) && rt.display.tray.shown &&
          !rt.display.menus.traySet.empty()) {
        const DisplayWindow& w = rt.display.windows[0];
        requestPopup(rt, MenuSetKind::Tray, w.mouseX, w.mouseY);
        return true;
      }
      return menuKeyDown(rt, event.a);
    case PlatformEventKind::MouseMoved:
      if (!menuSessionOpen(rt)) return false;
      return !pointerForMenus(rt, window, x, y) || menuPointerMoved(rt, window, x, y);
    case PlatformEventKind::MouseButtonDown:
      if (event.a != 1 && event.a != 2) return menuSessionOpen(rt);
      if (!pointerForMenus(rt, window, x, y)) return menuSessionOpen(rt);
      return menuButtonDown(rt, window, x, y);
    case PlatformEventKind::MouseWheel: return menuWheel(rt, event.a);
    default: return false;
  }
}

}  // namespace

void handleWindowEvent(Runtime& rt, const PlatformEvent& event) {
  InputState& in = rt.app.input;
  const int window = event.window;
  if (event.kind != PlatformEventKind::QuitRequested && !validWindow(window)) return;
  if (menuTookEvent(rt, event)) return;
  switch (event.kind) {
    case PlatformEventKind::None: break;
    case PlatformEventKind::QuitRequested: requestQuit(rt); break;
    case PlatformEventKind::WindowClose:
      if (window == 0) recordCloseBox(rt);
      onCloseBox(rt, window);
      break;
    case PlatformEventKind::WindowActivated:
      rt.display.windows[window].active = 1;
      repaint(rt, window);
      break;
    case PlatformEventKind::WindowDeactivated:
      rt.display.windows[window].active = 0;
      repaint(rt, window);
      break;
    case PlatformEventKind::WindowMinimized: onShowStateChanged(rt, window, WindowShowState::Minimized); break;
    case PlatformEventKind::WindowMaximized: onShowStateChanged(rt, window, WindowShowState::Maximized); break;
    case PlatformEventKind::WindowRestored: onShowStateChanged(rt, window, WindowShowState::Normal); break;
    case PlatformEventKind::WindowResized: onResized(rt, window); break;
    case PlatformEventKind::WindowMoved: onMove(rt, window); break;
    case PlatformEventKind::WindowExposed: repaint(rt, window); break;
    case PlatformEventKind::KeyDown: onKeyDown(rt, event); break;
    case PlatformEventKind::MouseMoved: in.pointerMoved = 0x80; break;
    case PlatformEventKind::MouseButtonDown:
      if (event.a > 0 && event.a < 256) in.pressedSinceSample[event.a] = 0x80;
      if (event.a == 1 || event.a == 2 || event.a == 4) in.lastMouseButton = event.a;
      break;
    case PlatformEventKind::MouseWheel: in.wheelDelta = static_cast<int16_t>(event.a); break;
    case PlatformEventKind::FileDropped:
      if (in.dropInProgress.size() < static_cast<size_t>(kMaxDroppedFiles)) {
        in.dropInProgress.push_back(droppedName(event.text));
      }
      break;
    case PlatformEventKind::DropComplete:
      in.droppedFiles.swap(in.dropInProgress);
      in.dropInProgress.clear();
      break;
  }
}

void handlePendingWindowEvents(Runtime& rt) {
  PlatformEvent event;
  while (rt.platform.backend->input->pollEvent(rt.platform, event)) handleWindowEvent(rt, event);
}

}  // namespace tamsel
