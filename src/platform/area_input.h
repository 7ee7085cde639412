#pragma once
// Input area: the desktop's event queue, and the keyboard, pointer and joysticks
// read directly.

#include <cstdint>
#include <string>

namespace tamsel {

struct Platform;

enum class PlatformEventKind : uint8_t {
  None,
  QuitRequested,      // the desktop session asks the program to end
  WindowClose,        // the close box of `window`
  WindowActivated,    // `window` got the keyboard focus
  WindowDeactivated,  // `window` lost it
  WindowMinimized,
  WindowMaximized,
  WindowRestored,
  WindowResized,      // a = new client width, b = new client height
  WindowMoved,        // a, b = new desktop position of the client area
  WindowExposed,      // the window's content was lost and must be drawn again
  KeyDown,            // a = virtual-key code; b = kKeyAltHeld | kKeyCtrlHeld as held
  MouseMoved,         // a, b = client position
  MouseButtonDown,    // a = 1 left, 2 right, 4 middle, 5 and 6 the extra buttons
  MouseWheel,         // a = signed turn in wheel units of 120, positive forward
  FileDropped,        // text = UTF-8 path of one file of a drop
  DropComplete,       // the files of one drop have all been delivered
};

// Modifier bits of a KeyDown event.
constexpr int kKeyAltHeld = 1;   // a system key
constexpr int kKeyCtrlHeld = 2;

struct PlatformEvent {
  PlatformEventKind kind = PlatformEventKind::None;
  int window = 0;     // engine window index 0..3
  int a = 0;
  int b = 0;
  std::string text;
};

// Input a backend without devices takes from the engine (scripted input). Client
// coordinates are those of window 0.
enum class InjectedInputKind : uint8_t { Key, Button, Pointer, Wheel, Close, JoystickAxes, JoystickButtons };

struct InjectedInput {
  InjectedInputKind kind = InjectedInputKind::Key;
  int code = 0;        // Key: virtual-key code; Button: 1, 2, 4, 5, 6; Joystick*: slot
  bool down = false;   // Key, Button
  int x = 0;           // Pointer: client position; JoystickAxes: x, y in 0..0xFFFF
  int y = 0;
  int wheel = 0;       // Wheel: +120 forward, -120 backward
  uint32_t buttons = 0;  // JoystickButtons: bit b = button b held
};

// One joystick as the engine reads it: axes in 0..0xFFFF with the centre at 0x7FFF,
// buttons 0..31 as bits.
struct JoystickSample {
  uint32_t x = 0x7FFF;
  uint32_t y = 0x7FFF;
  uint32_t buttons = 0;
};

// The desktop's mouse cursor shapes.
enum class SystemCursor : uint8_t {
  Arrow,
  TextBeam,
  Wait,
  Cross,
  UpArrow,
  SizeNorthWestSouthEast,
  SizeNorthEastSouthWest,
  SizeWestEast,
  SizeNorthSouth,
  SizeAll,
  Forbidden,
  Hand,
  ArrowWait,
  Help,
};

struct InputArea {
  // Next pending event; false when there is none.
  bool (*pollEvent)(Platform&, PlatformEvent&);
  // Which keys and mouse buttons are down now, by virtual-key code: bit 7 of
  // keys[code] set = down. Mouse buttons are codes 1, 2, 4, 5 and 6.
  void (*readKeyboard)(Platform&, uint8_t keys[256]);
  // The pointer in the window's client coordinates; false when the window is missing.
  bool (*pointerInWindow)(Platform&, int index, int& x, int& y);
  void (*warpPointer)(Platform&, int desktopX, int desktopY);
  void (*showCursor)(Platform&, bool shown);
  // Makes the shape the cursor of the engine's windows; an unknown one is the arrow.
  void (*setSystemCursor)(Platform&, SystemCursor shape);
  // A cursor from width x height pixels 0xAARRGGBB (rows top-down) with its hot
  // spot, replacing the previous image cursor; false (cursor unchanged) when the
  // desktop refuses it.
  bool (*setImageCursor)(Platform&, const uint32_t* pixels, int width, int height, int hotX, int hotY);
  // How many joystick slots can be read (0: no joystick support).
  int (*joystickSlots)(Platform&);
  // A slot without a joystick reads as centred with no button held; false then.
  bool (*readJoystick)(Platform&, int slot, JoystickSample&);
  // False when the backend takes its input from real devices only.
  bool (*injectInput)(Platform&, const InjectedInput&);
};

}  // namespace tamsel
