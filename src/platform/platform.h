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
  std::string titleUtf8;
  bool visible = true;       // false: created hidden, shown later with showWindow
  bool resizable = false;
  bool framed = true;        // false: borderless
};

enum class PlatformEventKind : uint8_t {
  None,
  QuitRequested,      // the desktop session asks the program to end
  WindowClose,        // the close box of `window`
  WindowActivated,    // `window` got the keyboard focus
  WindowDeactivated,  // `window` lost it
  WindowMinimized,
  WindowRestored,
  WindowResized,      // a = new client width, b = new client height
};

struct PlatformEvent {
  PlatformEventKind kind = PlatformEventKind::None;
  int window = 0;     // engine window index 0..3
  int a = 0;
  int b = 0;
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
};

struct Platform {
  const PlatformBackend* backend = nullptr;
  void* backendData = nullptr;  // owned by the backend between start and stop
};

inline uint32_t platformNow(Platform& p) { return p.backend->nowMs(p); }
inline void platformSleep(Platform& p, uint32_t ms) { p.backend->sleepMs(p, ms); }
inline bool platformHasDisplay(const Platform& p) { return p.backend->hasDisplay; }

}  // namespace tamsel
