#pragma once
// The seam between the engine and the machine. The engine never calls SDL or the
// operating system itself: it calls through a Platform, whose backend table is
// filled by one of two backends:
//   sdl/       windows, events, dialogs and the clock of a real desktop;
//   headless/  no window, no device, a virtual clock that only frame pacing
//              advances, dialogs written to stderr; used by tests and automation.
// Services that are the same on both backends (files, locks, processes, text
// conversion, environment) are plain functions in the other headers of this folder.
//
// All text crossing this interface is UTF-8; the engine converts its Shift-JIS
// text at the call (see text_encoding.h).

#include <cstdint>
#include <string>
#include <vector>

namespace tamsel {

struct Platform;

// What the engine asks for when it opens one of its windows.
struct WindowRequest {
  int width = 640;           // client size in pixels
  int height = 480;
  int x = 0;                 // desktop position of the client area's top-left corner
  int y = 0;
  bool centred = true;       // true: the backend centres the window and ignores x, y
  std::string titleUtf8;
  bool visible = true;       // false: created hidden, shown later with showWindow
  bool resizable = false;
  bool framed = true;        // false: borderless
  bool topmost = false;      // kept above other windows
  bool skipTaskbar = false;  // no taskbar entry (borderless tool window)
};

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
  KeyDown,            // a = virtual-key code; b = 1 while Alt is held (a system key)
  MouseMoved,         // a, b = client position
  MouseButtonDown,    // a = 1 left, 2 right, 4 middle, 5 and 6 the extra buttons
  MouseWheel,         // a = signed turn in wheel units of 120, positive forward
  FileDropped,        // text = UTF-8 path of one file of a drop
  DropComplete,       // the files of one drop have all been delivered
};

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

struct DesktopRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

struct DisplayModeInfo {
  int width = 0;
  int height = 0;
  int bitsPerPixel = 32;
};

// What a window does with a point of its client area (window dragging).
enum class HitTestResult : uint8_t { Normal, Draggable };
using HitTestCallback = HitTestResult (*)(void* context, int window, int x, int y);

// A 32-bit image (bytes blue, green, red, alpha; alpha ignored) to be shown in a
// window's client area: the client is cleared to black and the image is drawn
// into the destination rectangle, stretched by the nearest pixel when the sizes
// differ. Parts of the rectangle outside the client are cut off.
struct PresentRequest {
  const uint8_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  int stride = 0;      // bytes from one row to the next
  int dstX = 0;
  int dstY = 0;
  int dstWidth = 0;
  int dstHeight = 0;
};

enum class WindowShowState : uint8_t { Normal, Minimized, Maximized };

// How a switch to full screen ended.
enum class FullScreenResult : uint8_t {
  Entered,
  NoSuchMode,  // the monitor has no display mode of the requested size and depth
  Refused,     // the desktop would not switch
};

enum class MessageBoxIcon : uint8_t { None, Information, Warning, Error, Question };

struct MessageBoxButton {
  int id = 0;
  std::string labelUtf8;
  bool isDefault = false;  // chosen by Enter, and the headless answer
  bool isEscape = false;   // chosen by Escape or by closing the box
};

struct MessageBoxRequest {
  std::string titleUtf8;
  std::string textUtf8;
  MessageBoxIcon icon = MessageBoxIcon::None;
  std::vector<MessageBoxButton> buttons;  // empty: a single "OK" button with id 1
  int ownerWindow = -1;                   // engine window index, or -1 for none
};

// Facts about the desktop taken once at start-up.
struct DesktopInfo {
  int width = 1920;
  int height = 1080;
  int bitsPerPixel = 32;
  int refreshRate = 60;  // -1 when unknown or below 60
};

// One backend: a table of operations, as every varying behaviour of the engine is.
struct PlatformBackend {
  const char* name;
  bool hasDisplay;  // false: no window ever appears, no modal dialog waits for a person

  bool (*start)(Platform&, std::string& errorUtf8);
  void (*stop)(Platform&);

  // Clock: milliseconds on a monotonic clock, wrapping at 2^32 like a 32-bit tick count.
  uint32_t (*nowMs)(Platform&);
  void (*sleepMs)(Platform&, uint32_t milliseconds);

  // Windows, indexed 0..3 (0 is the main window).
  bool (*createWindow)(Platform&, int index, const WindowRequest&, std::string& errorUtf8);
  void (*destroyWindow)(Platform&, int index);
  void (*setWindowTitle)(Platform&, int index, const std::string& titleUtf8);
  void (*showWindow)(Platform&, int index, bool shown);

  // Next pending event; false when there is none.
  bool (*pollEvent)(Platform&, PlatformEvent&);

  // Modal message box; returns the id of the chosen button.
  int (*showMessageBox)(Platform&, const MessageBoxRequest&);

  DesktopInfo (*desktopInfo)(Platform&);

  // --- window placement and styles; every call on a missing window does nothing ---
  // Desktop position of the client area's top-left corner, and the client size.
  bool (*windowPosition)(Platform&, int index, int& x, int& y);
  void (*setWindowPosition)(Platform&, int index, int x, int y);
  bool (*clientSize)(Platform&, int index, int& width, int& height);
  void (*setClientSize)(Platform&, int index, int width, int height);
  // Smallest and largest client size the player may drag the window to (0: no limit).
  void (*setClientSizeLimits)(Platform&, int index, int minWidth, int minHeight, int maxWidth, int maxHeight);
  void (*setWindowStyle)(Platform&, int index, bool framed, bool resizable);
  void (*setWindowTopmost)(Platform&, int index, bool topmost);
  void (*raiseWindow)(Platform&, int index);
  WindowShowState (*windowShowState)(Platform&, int index);
  void (*setWindowShowState)(Platform&, int index, WindowShowState state);
  // Translucency 0 (invisible) .. 255 (opaque); false when the desktop cannot do it.
  bool (*setWindowOpacity)(Platform&, int index, int alpha);
  // Cuts the window to the pixels whose mask byte is not 0 (mask: width x height
  // bytes); false when the desktop cannot shape windows.
  bool (*setWindowShape)(Platform&, int index, const uint8_t* mask, int width, int height);
  // Draws the player's attention to the window without taking the focus; false
  // when the desktop has no way to.
  bool (*flashWindow)(Platform&, int index, int count);
  // Asks `callback` which points of the client area drag the window (null: none).
  void (*setHitTest)(Platform&, int index, HitTestCallback callback, void* context);

  // --- monitors and full screen ---
  int (*monitorCount)(Platform&);
  bool (*monitorBounds)(Platform&, int monitor, DesktopRect& bounds);
  // The monitor's area without task bars and panels.
  bool (*monitorWorkArea)(Platform&, int monitor, DesktopRect& area);
  // The monitor that holds most of the window, -1 when unknown.
  int (*windowMonitor)(Platform&, int index);
  // The monitor's display modes in the desktop's order.
  void (*displayModes)(Platform&, int monitor, std::vector<DisplayModeInfo>& modes);
  // Puts the window in full screen on `monitor`: with `mode` the display switches to
  // it, without it the desktop resolution stays. On failure (`errorUtf8` says why)
  // the window is windowed as before.
  FullScreenResult (*enterFullScreen)(Platform&, int index, int monitor, const DisplayModeInfo* mode,
                                      std::string& errorUtf8);
  // Back to a window; the desktop gets its own display mode back.
  void (*leaveFullScreen)(Platform&, int index);
  void (*warpPointer)(Platform&, int desktopX, int desktopY);
  // Whether the desktop's screen saver may start while the program runs.
  void (*allowScreenSaver)(Platform&, bool allowed);

  // --- presentation ---
  void (*present)(Platform&, int index, const PresentRequest&);
  void (*presentBlack)(Platform&, int index);

  // --- input ---
  // Which keys and mouse buttons are down now, by virtual-key code: bit 7 of
  // keys[code] set = down. Mouse buttons are codes 1, 2, 4, 5 and 6.
  void (*readKeyboard)(Platform&, uint8_t keys[256]);
  // The pointer in the window's client coordinates; false when the window is missing.
  bool (*pointerInWindow)(Platform&, int index, int& x, int& y);
  // How many joystick slots can be read (0: no joystick support).
  int (*joystickSlots)(Platform&);
  // A slot without a joystick reads as centred with no button held; false then.
  bool (*readJoystick)(Platform&, int slot, JoystickSample&);
  void (*showCursor)(Platform&, bool shown);
  // False when the backend takes its input from real devices only.
  bool (*injectInput)(Platform&, const InjectedInput&);
};

struct Platform {
  const PlatformBackend* backend = nullptr;
  void* backendData = nullptr;  // owned by the backend between start and stop
};

inline uint32_t platformNow(Platform& p) { return p.backend->nowMs(p); }
inline void platformSleep(Platform& p, uint32_t ms) { p.backend->sleepMs(p, ms); }
inline bool platformHasDisplay(const Platform& p) { return p.backend->hasDisplay; }

}  // namespace tamsel
