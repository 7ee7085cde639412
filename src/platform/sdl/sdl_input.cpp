/*
 * Turns SDL's event queue and device state into the engine's input. Events are pulled one at a
 * time by pollEvent, which skips those the engine has no use for and opens or closes joysticks on
 * the way as they are plugged in or out. Held keys, the pointer and joysticks are instead read as
 * they stand at the moment of the call. Cursor changes go through the shared SdlData, so that the
 * cursor in use is replaced in one place.
 */
#include "platform/sdl/sdl_state.h"

#include <algorithm>
#include <cstring>

#include "platform/sdl/sdl_keys.h"

namespace tamsel::sdl {
namespace {

// Raw stick values this close to the middle read as centred: real sticks never
// rest exactly on the middle value, and the engine counts any other value as a
// direction held.
constexpr int kStickDeadZone = 8000;

bool translateWindowEvent(Platform& p, const SDL_WindowEvent& e, PlatformEvent& out) {
  // Events of a window the engine does not list, such as one already closed, are dropped.
  const int index = indexOfWindowId(p, e.windowID);
  if (index < 0) return false;
  out.window = index;
  // The two values are passed on for each kind; in SDL they hold the new size or position for the
  // resize and move events and carry nothing for the others.
  out.a = e.data1;
  out.b = e.data2;
  switch (e.event) {
    case SDL_WINDOWEVENT_CLOSE: out.kind = PlatformEventKind::WindowClose; return true;
    case SDL_WINDOWEVENT_FOCUS_GAINED: out.kind = PlatformEventKind::WindowActivated; return true;
    case SDL_WINDOWEVENT_FOCUS_LOST: out.kind = PlatformEventKind::WindowDeactivated; return true;
    case SDL_WINDOWEVENT_MINIMIZED: out.kind = PlatformEventKind::WindowMinimized; return true;
    case SDL_WINDOWEVENT_MAXIMIZED: out.kind = PlatformEventKind::WindowMaximized; return true;
    case SDL_WINDOWEVENT_RESTORED: out.kind = PlatformEventKind::WindowRestored; return true;
    case SDL_WINDOWEVENT_SIZE_CHANGED: out.kind = PlatformEventKind::WindowResized; return true;
    case SDL_WINDOWEVENT_MOVED: out.kind = PlatformEventKind::WindowMoved; return true;
    case SDL_WINDOWEVENT_EXPOSED: out.kind = PlatformEventKind::WindowExposed; return true;
    default: return false;
  }
}

// The codes are the same numbers at which readKeyboard marks the held buttons. 0 stands for a
// button without a code, and translate drops its event.
int mouseButtonCode(Uint8 button) {
  switch (button) {
    case SDL_BUTTON_LEFT: return 1;
    case SDL_BUTTON_RIGHT: return 2;
    case SDL_BUTTON_MIDDLE: return 4;
    case SDL_BUTTON_X1: return 5;
    case SDL_BUTTON_X2: return 6;
    default: return 0;
  }
}

bool translate(Platform& p, SDL_Event& e, PlatformEvent& out) {
  switch (e.type) {
    case SDL_QUIT: out.kind = PlatformEventKind::QuitRequested; return true;
    case SDL_WINDOWEVENT: return translateWindowEvent(p, e.window, out);
    case SDL_KEYDOWN: {
      const uint8_t vk = virtualKeyOf(e.key.keysym.scancode, e.key.keysym.sym, (e.key.keysym.mod & KMOD_NUM) != 0);
      if (!vk) return false;
      out.kind = PlatformEventKind::KeyDown;
      // A key press from an unknown window is counted for window 0 and not lost; pointer events
      // from such a window are dropped instead.
      out.window = std::max(indexOfWindowId(p, e.key.windowID), 0);
      out.a = vk;
      out.b = ((e.key.keysym.mod & KMOD_ALT) ? kKeyAltHeld : 0) | ((e.key.keysym.mod & KMOD_CTRL) ? kKeyCtrlHeld : 0);
      return true;
    }
    case SDL_MOUSEMOTION:
      out.kind = PlatformEventKind::MouseMoved;
      out.window = indexOfWindowId(p, e.motion.windowID);
      out.a = e.motion.x;
      out.b = e.motion.y;
      return out.window >= 0;
    case SDL_MOUSEBUTTONDOWN:
      out.kind = PlatformEventKind::MouseButtonDown;
      out.window = indexOfWindowId(p, e.button.windowID);
      out.a = mouseButtonCode(e.button.button);
      return out.window >= 0 && out.a != 0;
    case SDL_MOUSEWHEEL: {
      int turn = e.wheel.y;
      if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) turn = -turn;
      if (turn == 0) return false;
      out.kind = PlatformEventKind::MouseWheel;
      out.window = indexOfWindowId(p, e.wheel.windowID);
      // One event gives one step whatever its size: a turn of 3 reports 120 just as a turn of 1
      // does.
      out.a = turn > 0 ? 120 : -120;
      return out.window >= 0;
    }
    case SDL_DROPFILE:
      out.kind = PlatformEventKind::FileDropped;
      out.window = std::max(indexOfWindowId(p, e.drop.windowID), 0);
      if (e.drop.file) {
        out.text = e.drop.file;
        // SDL hands over ownership of the dropped text, so it is freed here after the copy, and
        // also for SDL_DROPTEXT, which the engine does not get.
        SDL_free(e.drop.file);
      }
      return true;
    case SDL_DROPCOMPLETE:
      out.kind = PlatformEventKind::DropComplete;
      out.window = std::max(indexOfWindowId(p, e.drop.windowID), 0);
      return true;
    case SDL_DROPTEXT:
      if (e.drop.file) SDL_free(e.drop.file);
      return false;
    case SDL_JOYDEVICEADDED:
      // For an added device `which` is its index in SDL's list; for a removed one, below, it is
      // the instance id. The two are not interchangeable.
      if (data(p).joysticksReady) openJoystick(data(p), e.jdevice.which);
      return false;
    case SDL_JOYDEVICEREMOVED:
      closeJoystick(data(p), e.jdevice.which);
      return false;
    default: return false;
  }
}

bool pollEvent(Platform& p, PlatformEvent& out) {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    // translate may fill some fields and then reject the event, so each round starts clean. When
    // the call returns false, out holds nothing of use.
    out = PlatformEvent{};
    if (translate(p, e, out)) return true;
  }
  return false;
}

void readKeyboard(Platform&, uint8_t keys[256]) {
  std::memset(keys, 0, 256);
  readHeldKeys(keys);
  int x = 0, y = 0;
  // The global state also counts buttons held while the pointer is outside the engine's windows.
  const Uint32 buttons = SDL_GetGlobalMouseState(&x, &y);
  if (buttons & SDL_BUTTON_LMASK) keys[1] = 0x80;
  if (buttons & SDL_BUTTON_RMASK) keys[2] = 0x80;
  if (buttons & SDL_BUTTON_MMASK) keys[4] = 0x80;
  if (buttons & SDL_BUTTON_X1MASK) keys[5] = 0x80;
  if (buttons & SDL_BUTTON_X2MASK) keys[6] = 0x80;
}

// The result is relative to the window's top left corner and is not clipped: a pointer at 500 and
// a window at 420 give 80, while a pointer at 400 gives -20. Without the window x and y stay
// untouched.
bool pointerInWindow(Platform& p, int index, int& x, int& y) {
  SDL_Window* w = sdlWindow(p, index);
  if (!w) return false;
  int globalX = 0, globalY = 0, windowX = 0, windowY = 0;
  SDL_GetGlobalMouseState(&globalX, &globalY);
  SDL_GetWindowPosition(w, &windowX, &windowY);
  x = globalX - windowX;
  y = globalY - windowY;
  return true;
}

void warpPointer(Platform&, int x, int y) { SDL_WarpMouseGlobal(x, y); }

void showCursor(Platform&, bool shown) { SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE); }

SDL_SystemCursor sdlCursorOf(SystemCursor shape) {
  switch (shape) {
    case SystemCursor::TextBeam: return SDL_SYSTEM_CURSOR_IBEAM;
    case SystemCursor::Wait: return SDL_SYSTEM_CURSOR_WAIT;
    case SystemCursor::Cross: return SDL_SYSTEM_CURSOR_CROSSHAIR;
    // SDL has no up arrow; the plain arrow stands in.
    case SystemCursor::UpArrow: return SDL_SYSTEM_CURSOR_ARROW;
    case SystemCursor::SizeNorthWestSouthEast: return SDL_SYSTEM_CURSOR_SIZENWSE;
    case SystemCursor::SizeNorthEastSouthWest: return SDL_SYSTEM_CURSOR_SIZENESW;
    case SystemCursor::SizeWestEast: return SDL_SYSTEM_CURSOR_SIZEWE;
    case SystemCursor::SizeNorthSouth: return SDL_SYSTEM_CURSOR_SIZENS;
    case SystemCursor::SizeAll: return SDL_SYSTEM_CURSOR_SIZEALL;
    case SystemCursor::Forbidden: return SDL_SYSTEM_CURSOR_NO;
    case SystemCursor::Hand: return SDL_SYSTEM_CURSOR_HAND;
    case SystemCursor::ArrowWait: return SDL_SYSTEM_CURSOR_WAITARROW;
    // No help cursor either.
    case SystemCursor::Help:
    case SystemCursor::Arrow: return SDL_SYSTEM_CURSOR_ARROW;
  }
  return SDL_SYSTEM_CURSOR_ARROW;
}

void setSystemCursor(Platform& p, SystemCursor shape) {
  if (!p.backendData) return;
  // If SDL cannot make the shape, the present cursor stays.
  if (SDL_Cursor* cursor = SDL_CreateSystemCursor(sdlCursorOf(shape))) replaceCursor(data(p), cursor);
}

bool setImageCursor(Platform& p, const uint32_t* pixels, int width, int height, int hotX, int hotY) {
  if (!p.backendData || !pixels || width <= 0 || height <= 0) return false;
  SDL_Surface* surface = surfaceOver(pixels, width, height);
  if (!surface) return false;
  SDL_Cursor* cursor = SDL_CreateColorCursor(surface, hotX, hotY);
  // The cursor has its own copy of the image, so the surface can go whether or not the cursor was
  // made.
  SDL_FreeSurface(surface);
  if (!cursor) return false;
  replaceCursor(data(p), cursor);
  return true;
}

int joystickSlots(Platform& p) { return p.backendData && data(p).joysticksReady ? kJoystickSlots : 0; }

// Moves SDL's signed range to one that starts at 0, with 0x7FFF (32767) as the centre. A raw 7999
// reads as centred, 8000 gives 40767, and -32768 would give -1 and is clamped to 0.
uint32_t axisValue(Sint16 raw) {
  if (raw > -kStickDeadZone && raw < kStickDeadZone) return 0x7FFF;
  return static_cast<uint32_t>(std::clamp(static_cast<int>(raw) + 0x7FFF, 0, 0xFFFF));
}

bool readJoystick(Platform& p, int slot, JoystickSample& sample) {
  // Reset first, so a failed read leaves a default sample, as does a device with fewer than two
  // axes and no hat pressed.
  sample = JoystickSample{};
  if (slot < 0 || slot >= kJoystickSlots || !data(p).joysticks[slot]) return false;
  SDL_Joystick* stick = data(p).joysticks[slot];
  if (!SDL_JoystickGetAttached(stick)) return false;
  if (SDL_JoystickNumAxes(stick) >= 2) {
    sample.x = axisValue(SDL_JoystickGetAxis(stick, 0));
    sample.y = axisValue(SDL_JoystickGetAxis(stick, 1));
  }
  // Pads that report their cross keys as a hat steer like the stick.
  if (SDL_JoystickNumHats(stick) > 0) {
    const Uint8 hat = SDL_JoystickGetHat(stick, 0);
    // A pressed direction overrides the stick on its own axis and leaves the other alone.
    // Diagonals set two bits, so both axes can change.
    if (hat & SDL_HAT_LEFT) sample.x = 0;
    if (hat & SDL_HAT_RIGHT) sample.x = 0xFFFF;
    if (hat & SDL_HAT_UP) sample.y = 0;
    if (hat & SDL_HAT_DOWN) sample.y = 0xFFFF;
  }
  // Each button takes one bit of the mask; a shift by 32 or more would be undefined, so further
  // buttons are left out.
  const int buttons = std::min(SDL_JoystickNumButtons(stick), 32);
  for (int b = 0; b < buttons; ++b) {
    if (SDL_JoystickGetButton(stick, b)) sample.buttons |= 1u << b;
  }
  return true;
}

// Refuses each request: this backend takes input from the real devices.
bool injectInput(Platform&, const InjectedInput&) { return false; }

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

}  // namespace tamsel::sdl
