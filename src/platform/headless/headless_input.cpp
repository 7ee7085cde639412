/*
 * Stands in for keyboard, mouse and joysticks with state that injectInput changes. Key presses,
 * button presses, pointer moves, the wheel and closing also push events, which pollEvent hands out
 * first in, first out; releases and joystick input change state only. The pointer is kept relative
 * to window 0, and positions in other windows are worked out from the window positions.
 */
#include "platform/headless/headless_state.h"

#include <algorithm>

namespace tamsel::headless {
namespace {

bool pollEvent(Platform& p, PlatformEvent& event) {
  auto& queue = data(p).events;
  if (queue.empty()) return false;
  event = queue.front();
  queue.pop_front();
  return true;
}

void readKeyboard(Platform& p, uint8_t keys[256]) { std::copy_n(data(p).keys, 256, keys); }

// True means the window exists, not that the pointer is inside it, so x and y may be negative or
// past its edge. With the pointer at 50, window 0 at 100 and this window at 120, x is 150 - 120 =
// 30.
bool pointerInWindow(Platform& p, int index, int& x, int& y) {
  const HeadlessWindow* w = window(p, index);
  const HeadlessWindow* main = window(p, 0);
  if (!w) return false;
  // Window 0's client coordinates first to the desktop, then to this window's.
  const int desktopX = data(p).pointerX + (main ? main->view.x : 0);
  const int desktopY = data(p).pointerY + (main ? main->view.y : 0);
  x = desktopX - w->view.x;
  y = desktopY - w->view.y;
  return true;
}

// Takes desktop coordinates: 150 with window 0 at 100 is stored as 50. No move event is pushed.
void warpPointer(Platform& p, int x, int y) {
  // The pointer is kept in window 0's client coordinates.
  const HeadlessWindow* w = window(p, 0);
  data(p).pointerX = x - (w ? w->view.x : 0);
  data(p).pointerY = y - (w ? w->view.y : 0);
}

void showCursor(Platform& p, bool shown) { data(p).cursorShown = shown; }

// Replaces the whole record, so the size and hot spot of an earlier image cursor are reset too.
void setSystemCursor(Platform& p, SystemCursor shape) { data(p).cursor = HeadlessCursorView{shape}; }

// The pixels are only checked for null; the record keeps just the size and hot spot.
bool setImageCursor(Platform& p, const uint32_t* pixels, int width, int height, int hotX, int hotY) {
  if (!pixels || width <= 0 || height <= 0) return false;
  data(p).cursor = {SystemCursor::Arrow, true, width, height, hotX, hotY};
  return true;
}

int joystickSlots(Platform&) { return kJoystickSlots; }

bool readJoystick(Platform& p, int slot, JoystickSample& sample) {
  if (slot < 0 || slot >= kJoystickSlots) {
    sample = JoystickSample{};
    return false;
  }
  sample = data(p).joysticks[slot];
  return true;
}

// The window the pointer is over: a shown sub-window that holds it (sub-windows
// lie above the main window, the higher number on top), else the main window.
int windowUnderPointer(Platform& p) {
  for (int index = kWindowSlots - 1; index > 0; --index) {
    const HeadlessWindow* w = window(p, index);
    int x = 0, y = 0;
    // The right and bottom edges lie outside: a client width of 200 holds x from 0 to 199.
    if (w && w->view.shown && pointerInWindow(p, index, x, y) && x >= 0 && y >= 0 && x < w->view.clientWidth &&
        y < w->view.clientHeight) {
      return index;
    }
  }
  return 0;
}

// Handles a press only; injectInput clears the key on release.
void pressButton(Platform& p, int code) {
  HeadlessData& d = data(p);
  const int index = windowUnderPointer(p);
  HeadlessWindow* target = window(p, index);
  int x = 0, y = 0;
  // The hit test is asked for the left button alone. A draggable spot ends the press here, with
  // neither the key state set nor an event pushed.
  if (code == 1 && target && target->hitTest && pointerInWindow(p, index, x, y) &&
      target->hitTest(target->hitTestContext, index, x, y) == HitTestResult::Draggable) {
    // The desktop takes such a press to move the window; the engine sees no click.
    ++target->view.dragCount;
    return;
  }
  d.keys[code] = 0x80;
  push(p, PlatformEventKind::MouseButtonDown, index, code);
}

bool injectInput(Platform& p, const InjectedInput& input) {
  HeadlessData& d = data(p);
  switch (input.kind) {
    case InjectedInputKind::Key:
      if (input.code <= 0 || input.code > 255) return false;
      d.keys[input.code] = input.down ? 0x80 : 0;
      if (input.down) {
        // The key table is updated first, so pressing code 18 itself already reports Alt as held.
        // Any one of the three codes is enough.
        const bool alt = (d.keys[18] | d.keys[164] | d.keys[165]) & 0x80;
        const bool ctrl = (d.keys[17] | d.keys[162] | d.keys[163]) & 0x80;
        push(p, PlatformEventKind::KeyDown, 0, input.code, (alt ? kKeyAltHeld : 0) | (ctrl ? kKeyCtrlHeld : 0));
      }
      return true;
    case InjectedInputKind::Button:
      // Buttons share the key table with the keyboard, and these five codes are the ones accepted.
      if (input.code != 1 && input.code != 2 && input.code != 4 && input.code != 5 && input.code != 6) return false;
      if (input.down) pressButton(p, input.code);
      else d.keys[input.code] = 0;
      return true;
    case InjectedInputKind::Pointer:
      d.pointerX = input.x;
      d.pointerY = input.y;
      // The pointer must be stored first, because windowUnderPointer reads it. The event names the
      // window found, but its coordinates stay relative to window 0.
      push(p, PlatformEventKind::MouseMoved, windowUnderPointer(p), input.x, input.y);
      return true;
    case InjectedInputKind::Wheel: push(p, PlatformEventKind::MouseWheel, windowUnderPointer(p), input.wheel); return true;
    case InjectedInputKind::Close: push(p, PlatformEventKind::WindowClose, 0); return true;
    case InjectedInputKind::JoystickAxes:
      if (input.code < 0 || input.code >= kJoystickSlots) return false;
      // Clamping comes before the cast, which would turn -5 into a huge number; here -5 gives 0
      // and 70000 gives 65535.
      d.joysticks[input.code].x = static_cast<uint32_t>(std::clamp(input.x, 0, 0xFFFF));
      d.joysticks[input.code].y = static_cast<uint32_t>(std::clamp(input.y, 0, 0xFFFF));
      return true;
    case InjectedInputKind::JoystickButtons:
      if (input.code < 0 || input.code >= kJoystickSlots) return false;
      d.joysticks[input.code].buttons = input.buttons;
      return true;
  }
  return false;
}

}  // namespace

const InputArea kInput = {
    .pollEvent = pollEvent,
    .readKeyboard = readKeyboard,
    .pointerInWindow = pointerInWindow,
    .warpPointer = warpPointer,
    .showCursor = showCursor,
    .setSystemCursor = setSystemCursor,
    .setImageCursor = setImageCursor,
    .joystickSlots = joystickSlots,
    .readJoystick = readJoystick,
    .injectInput = injectInput,
};

}  // namespace tamsel::headless
