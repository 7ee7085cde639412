#pragma once
// The four window records (0 is the main window) and the display state of the main
// window: screen mode, monitors, the sizes the presenter fits the game screen into,
// and the presentation buffer.

#include <cstdint>
#include <string>
#include <vector>

#include "display/menu_tree.h"
#include "display/menu_view.h"
#include "display/player_notice.h"
#include "graphics/scalers.h"

namespace tamsel {

struct TreeNode;

constexpr int kWindowCount = 4;
constexpr int kMaxMonitors = 16;
constexpr int kMaxPresentWidth = 8192;

// What the close box of a window does.
enum class CloseAction : uint8_t { Report = 0, Ask = 1, Quit = 2, System = 3 };

struct DisplayWindow {
  int32_t number = 0;          // 0..3; 0 is the main window
  int32_t x = 0;               // requested position of a sub-window
  int32_t y = 0;
  int32_t width = 0;           // size of the display layer (the game screen for the main window)
  int32_t height = 0;
  int32_t alpha = 255;         // translucency set by the script
  uint8_t visible = 0;         // to be shown (the main window: after the first frame)
  uint8_t closeAction = 0;     // CloseAction
  uint8_t maximizeAllowed = 1;
  uint8_t minimizeAllowed = 1;
  // The style's maximize box. Without it the desktop's own maximize is undone; a
  // maximize the script asks for still happens.
  uint8_t maximizeBox = 1;
  bool maximizeByScript = false;
  std::string title;           // Shift-JIS
  std::string menuName;        // menu shown as the window's menu bar; empty: none
  TreeNode* displayLayer = nullptr;  // node of the window's display layer (graphics/layer.h); null until created
  uint8_t presented = 0;       // content presented since the window was last cleared
  bool hasPlatformWindow = false;
  uint8_t active = 0;          // has the keyboard focus
  int32_t clientWidth = 0;     // the window's drawing area on the desktop
  int32_t clientHeight = 0;

  // From the input snapshot: the pointer in logical client coordinates, outside the
  // game screen, and outside the window's drawing area altogether.
  int32_t mouseX = 0;
  int32_t mouseY = 0;
  bool outside = true;
  bool farOutside = true;

  // Cursor hiding (main window).
  uint8_t hideTimerRunning = 0;
  uint32_t hideTimerStart = 0;
  uint8_t revealOnMove = 1;
  uint8_t revealOnButton = 1;
  uint8_t revealOnWheel = 1;
};

struct SizePair {
  int32_t targetWidth = 0, targetHeight = 0;
  int32_t presentWidth = 0, presentHeight = 0;
  bool saved = false;
};

// The scaled screen image: presentWidth x presentHeight pixels, bytes blue, green,
// red, alpha, with one spare row and 4 spare bytes as every pixel buffer has.
struct PresentationBuffer {
  std::vector<uint8_t> pixels;
  int32_t width = 0;
  int32_t height = 0;
  bool valid = false;  // false after a size that could not be allocated
};

struct MonitorEntry {
  int32_t x = 0, y = 0, width = 0, height = 0;
};

// The main window's notification-area icon as scripts set it. The desktop here
// has none to show, so only the state is kept.
struct TrayIcon {
  bool shown = false;
  std::string tooltip;   // Shift-JIS, at most 127 bytes
  bool layerIcon = false;  // the icon came from a layer (else the program's own)
};

struct DisplayState {
  DisplayWindow windows[kWindowCount];
  PlayerNotice notice;           // over the main window's picture for a second
  bool noticeChanged = false;
  int32_t creationState[kWindowCount] = {-1, -1, -1, -1};  // -1 not created, 1 created
  int activeWindow = -1;         // first active window at the last input snapshot, -1 none

  bool fullScreen = false;
  bool maximized = false;        // only while windowed
  bool displayModeChanged = false;  // full screen switched the display mode
  int32_t monitorIndex = 0;
  int32_t monitorWidth = 0;
  int32_t monitorHeight = 0;
  int32_t desktopDepth = 32;
  int32_t desktopRefresh = -1;
  int32_t fullScreenDepth = 32;
  int32_t targetWidth = 0;       // the area the image is fitted into
  int32_t targetHeight = 0;
  int32_t presentWidth = 0;      // the presented image
  int32_t presentHeight = 0;
  int32_t letterboxX = 0;        // where the image's top-left lands in the client area
  int32_t letterboxY = 0;
  uint8_t scaleKind = 0;         // 0 unscaled, 1 width-fitted, 2 height-fitted, 3 stretched
  SizePair savedFullScreen;
  SizePair savedMaximize;
  bool restorePending = false;
  bool deviceResetPending = false;
  int32_t styleSettleFrames = 0; // size events are ignored while this counts down
  bool borderStylePending = false;  // the resizable border changed while maximized
  bool menuStripShown[kWindowCount] = {};  // each window's bar strip
  int32_t menuBarHeight = kMenuBarHeight;  // of the engine-drawn bar strip, logical pixels

  MenuTreeState menus;
  MenuSession menuSession;
  PopupRequest popupRequest;
  bool menuOverlayDirty[kWindowCount] = {};  // the window's bar strip or an open menu changed
  Canvas menuCanvas;             // the picture with the menus over it
  TrayIcon tray;
  std::vector<uint32_t> cursorPixels;  // the last image cursor's pixels, kept between calls

  MonitorEntry monitors[kMaxMonitors];
  int32_t monitorCount = 0;

  PresentationBuffer presentation;
  ScaleTables scaleTables;
  bool gpuDrawing = false;       // the main window is presented through the GPU area
  bool bilinear = true;
  uint8_t gpuFilterLevel = 0;    // 3 or 2 by the drawing method; 0 after a fallback
  bool gpuFullUpload = true;     // the card's copy of the picture may differ outside the changed rows
  int32_t gpuLargestTexture = 0;  // the card's largest texture side while gpuDrawing (0: not known)

  // Window requests scripts read (window number + 1, 0 none; close: 1).
  int64_t maximizeRequest = 0;
  int64_t minimizeRequest = 0;
  int64_t closeRequest = 0;
  int64_t titleDoubleClick = 0;

  bool askingToQuit = false;     // the quit question is open
  bool screenSaverBlocked = false;
};

}  // namespace tamsel
