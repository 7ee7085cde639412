#pragma once
// The engine's windows: creation, the screen modes of the main window (windowed,
// maximized, full screen), fitting the game screen into them, the monitors, and what
// the desktop's window events do to the records.

#include <cstdint>

#include "display/pixel_view.h"
#include "platform/platform.h"

namespace tamsel {

struct Runtime;
struct DisplayState;

// The menu command the window-size reset (the window menu's
// "ウィンドウサイズ初期化" item, or Alt+Backspace) gives the script.
constexpr int kWindowSizeResetCommand = 30001;

// --- start-up and shut-down ------------------------------------------------------

// Start-up geometry (monitors, target and presentation sizes, the presentation
// buffer), then the main window with the configured title and client size, hidden
// until the first frame. 0, or -1 after the failure has been shown.
int createMainWindow(Runtime& rt);

// Opens sub-window `number` (1..3) of the record's size and title, shown at once
// (a size of 0 or less opens 128; above 8192 nothing opens); 0, or -1 when the
// window cannot be opened (nothing reported: the caller reports).
int createSubWindow(Runtime& rt, int number);

// Chooses the presenter: the GPU one when the settings ask for it and it starts,
// else software presentation; 0, or -1 when the program must stop.
int startPresenter(Runtime& rt);

// Shows the main window (after the first frame, when the configuration asks).
void showMainWindow(Runtime& rt);

// Gives the desktop back its display mode after full screen.
void restoreDisplayMode(Runtime& rt);

// Closes every window the engine opened.
void destroyWindows(Runtime& rt);

// --- every frame ----------------------------------------------------------------

// Counts down the window-style timer after leaving full screen.
void countDownWindowTimers(Runtime& rt);

// The menu strip of a full-screen window: shown while the pointer is on the top
// edge and the window has a menu.
void updateMenuStrip(Runtime& rt);

// --- screen modes ---------------------------------------------------------------

// 1: full screen, 0: windowed. Returns 0 when the mode is already current, 1 after
// a switch (also after a failed switch to full screen, which falls back to windowed
// with its message).
int setScreenMode(Runtime& rt, int mode);
void enterFullScreen(Runtime& rt);
void leaveFullScreen(Runtime& rt, bool quitting);
// In full screen, lays the picture out for the client size the window really got.
void layOutFullScreen(Runtime& rt, int32_t width, int32_t height);

// Presentation size and scale kind of a gw x gh game in a tw x th target; resizes the
// presentation buffer when the size changed.
void fitPresentation(Runtime& rt, int32_t gw, int32_t gh, int32_t tw, int32_t th);

// (Re)allocates the presentation buffer; a width above 8192 or a failed allocation
// leaves none (reported). 0 or -1.
int resizePresentationBuffer(Runtime& rt, int32_t width, int32_t height);

// The monitor table from the desktop, and the index of the monitor that holds the
// main window (the first non-empty entry when that one is unknown); sets the
// monitor size.
void rebuildMonitorTable(Runtime& rt);
int findWindowMonitor(Runtime& rt);

// --- window events (called by the window procedure) -------------------------------

// A position in the main window's client area as a position on the game screen:
// the letterbox offset taken off, scaled by the presented image's size.
void clientToGameScreen(const DisplayState& d, int64_t clientX, int64_t clientY, int64_t& x, int64_t& y);

void onCloseBox(Runtime& rt, int window);
// Minimize, maximize and restore as the desktop reports them.
void onShowStateChanged(Runtime& rt, int window, WindowShowState reported);
void onSize(Runtime& rt, int window, int32_t clientWidth, int32_t clientHeight);
void onMove(Runtime& rt, int window);
// The window menu's "ウィンドウサイズ初期化" (menu command 30001 to the script).
void onWindowSizeReset(Runtime& rt);
void toggleFullScreen(Runtime& rt);
// Sets the main window to `factor` times the game size, windowed (the largest
// multiple up to it that fits the monitor's work area).
void setWindowScale(Runtime& rt, int factor);

// --- what scripts ask of windows ---------------------------------------------------

// Flashes the window's taskbar entry; -1 when the desktop cannot.
int flashWindow(Runtime& rt, int window, int timeoutMs, int count);

// Cuts a window to the non-black pixels of a layer; -1 when the shape needs 2000 or
// more one-row rectangles (region unchanged) or the desktop cannot shape.
int setWindowShape(Runtime& rt, int window, const PixelView& layer);

// Adds or removes a window's maximize box (not in full screen).
void setMaximizeBox(Runtime& rt, int window, bool box);

// The resizable-border setting of the main window, applied to its style at once
// (in full screen, when it comes back to a window).
void setResizableBorder(Runtime& rt, bool resizable);

// Maximizes or restores a window for the script: a maximize the box does not offer
// still happens.
void toggleMaximizedByScript(Runtime& rt, int window);

// Translucency 0..255, applied where the desktop offers it.
void setWindowAlpha(Runtime& rt, int window, int alpha);

// While blocked, the desktop's screen saver does not start.
void blockScreenSaver(Runtime& rt, bool blocked);

}  // namespace tamsel
