#pragma once
// Video area: the engine's four windows (0 is the main window), their placement
// and styles, monitors and full screen, and presentation of finished frames.
// Every call on a missing window does nothing.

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

// Facts about the desktop taken once at start-up.
struct DesktopInfo {
  int width = 1920;
  int height = 1080;
  int bitsPerPixel = 32;
  int refreshRate = 60;  // -1 when unknown or below 60
};

struct VideoArea {
  DesktopInfo (*desktopInfo)(Platform&);

  bool (*createWindow)(Platform&, int index, const WindowRequest&, std::string& errorUtf8);
  void (*destroyWindow)(Platform&, int index);
  void (*setWindowTitle)(Platform&, int index, const std::string& titleUtf8);
  void (*showWindow)(Platform&, int index, bool shown);

  // --- window placement and styles ---
  // Desktop position of the client area's top-left corner, and the client size.
  bool (*windowPosition)(Platform&, int index, int& x, int& y);
  void (*setWindowPosition)(Platform&, int index, int x, int y);
  bool (*clientSize)(Platform&, int index, int& width, int& height);
  // Widths of the desktop's frame around the client area; false when there is none
  // or the desktop does not tell.
  bool (*frameExtents)(Platform&, int index, int& left, int& top, int& right, int& bottom);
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
  // The window's icon from width x height pixels 0xAARRGGBB (rows top-down); null
  // pixels: the program's own icon. False when the desktop refuses it.
  bool (*setWindowIcon)(Platform&, int index, const uint32_t* pixels, int width, int height);
  // Asks `callback` which points of the client area drag the window (null: none).
  void (*setHitTest)(Platform&, int index, HitTestCallback callback, void* context);

  // --- monitors and full screen ---
  int (*monitorCount)(Platform&);
  bool (*monitorBounds)(Platform&, int monitor, DesktopRect& bounds);
  // The monitor's area without task bars and panels.
  bool (*monitorWorkArea)(Platform&, int monitor, DesktopRect& area);
  // How much the desktop enlarges what it draws (2 on a doubled high-density
  // desktop); 1 when it says nothing.
  double (*displayScale)(Platform&);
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
  // Whether the desktop's screen saver may start while the program runs.
  void (*allowScreenSaver)(Platform&, bool allowed);

  // --- presentation ---
  void (*present)(Platform&, int index, const PresentRequest&);
  void (*presentBlack)(Platform&, int index);
};

}  // namespace tamsel
