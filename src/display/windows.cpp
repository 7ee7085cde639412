#include "display/windows.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "app/dialogs.h"
#include "display/window_drag.h"
#include "app/runtime.h"
#include "display/display_geometry.h"
#include "display/gpu_presenter.h"
#include "display/menu_view.h"
#include "platform/text_encoding.h"
#include "resource/error_report.h"
#include "shared/message_codes.h"
#include "shared/text_format.h"
#include "shared/engine_texts.h"

namespace tamsel {
namespace {

constexpr int kStyleSettleFrames = 20;
constexpr int kMaxShapeRuns = 2000;
constexpr int kAnswerYes = 6;
constexpr int kAnswerNo = 7;

const VideoArea& video(Runtime& rt) { return *rt.platform.backend->video; }

DisplayWindow& mainWindow(Runtime& rt) { return rt.display.windows[0]; }

bool validWindow(int index) { return index >= 0 && index < kWindowCount; }

void applySizeLimits(Runtime& rt) {
  const DisplayState& d = rt.display;
  const DisplayWindow& w = d.windows[0];
  if (!rt.settings.resizableWindow) {
    // The border may have been taken away since: no limits left behind.
    video(rt).setClientSizeLimits(rt.platform, 0, 0, 0, 0, 0);
    return;
  }
  int32_t minW = 0, minH = 0, maxW = 0, maxH = 0;
  aspectClientLimits(w.width, w.height, d.monitorWidth, d.monitorHeight, minW, minH, maxW, maxH);
  // An X window manager applies the largest size to maximized and full-screen
  // windows too, which would cut them to the game's aspect. The monitor is the
  // bound instead; onSize keeps the aspect of a dragged window.
  video(rt).setClientSizeLimits(rt.platform, 0, minW, minH, d.monitorWidth, d.monitorHeight);
}

int openWindow(Runtime& rt, int number, bool visible, bool centred) {
  DisplayWindow& w = rt.display.windows[number];
  const bool main = number == 0;
  WindowRequest request;
  request.width = w.clientWidth;
  request.height = w.clientHeight;
  request.titleUtf8 = cp932ToUtf8(w.title);
  request.visible = visible;
  request.framed = !main || rt.settings.windowFrame;
  request.resizable = main && rt.settings.resizableWindow;
  request.skipTaskbar = !request.framed;
  request.centred = false;
  request.x = 0;
  request.y = 0;
  DesktopRect area;
  if (centred && video(rt).monitorWorkArea(rt.platform, 0, area)) {
    int32_t x = 0, y = 0;
    centreIn(area, w.clientWidth, w.clientHeight, x, y);
    request.x = x;
    request.y = y;
  }
  std::string error;
  if (!video(rt).createWindow(rt.platform, number, request, error)) return -1;
  w.number = number;
  w.hasPlatformWindow = true;
  rt.display.creationState[number] = 1;
  video(rt).setHitTest(rt.platform, number, dragHitTest, &rt);
  return 0;
}

// The state of the window before a switch to full screen failed, or after leaving
// it: desktop mode back, frame back (settling), a maximized window restored and
// centred by the size it comes back with.
void returnToWindow(Runtime& rt, bool quitting) {
  DisplayState& d = rt.display;
  video(rt).leaveFullScreen(rt.platform, 0);
  d.displayModeChanged = false;
  if (!quitting) d.styleSettleFrames = kStyleSettleFrames;
  if (d.maximized) {
    // A window that was maximized before full screen comes back restored, centred
    // by the game size.
    DesktopRect area;
    if (video(rt).monitorWorkArea(rt.platform, std::max(d.monitorIndex, 0), area)) {
      int32_t x = 0, y = 0;
      centreIn(area, d.presentWidth, d.presentHeight, x, y);
      video(rt).setWindowPosition(rt.platform, 0, x, y);
    }
    video(rt).setWindowShowState(rt.platform, 0, WindowShowState::Normal);
    d.maximized = false;
    d.savedMaximize = SizePair{};
  }
}

void warpToMonitorCentre(Runtime& rt) {
  const MonitorEntry& m = rt.display.monitors[std::clamp(rt.display.monitorIndex, 0, kMaxMonitors - 1)];
  rt.platform.backend->input->warpPointer(rt.platform, m.x + m.width / 2, m.y + m.height / 2);
}

void enterMaximized(Runtime& rt) {
  DisplayState& d = rt.display;
  d.maximized = true;
  d.savedMaximize = {d.targetWidth, d.targetHeight, d.presentWidth, d.presentHeight, true};
  if (d.gpuDrawing) d.deviceResetPending = true;
}

void leaveMaximized(Runtime& rt) {
  DisplayState& d = rt.display;
  d.maximized = false;
  d.restorePending = false;
  if (d.borderStylePending) {
    d.borderStylePending = false;
    video(rt).setWindowStyle(rt.platform, 0, rt.settings.windowFrame, rt.settings.resizableWindow);
    applySizeLimits(rt);
  }
  if (d.savedMaximize.saved) {
    d.targetWidth = d.savedMaximize.targetWidth;
    d.targetHeight = d.savedMaximize.targetHeight;
    d.presentWidth = d.savedMaximize.presentWidth;
    d.presentHeight = d.savedMaximize.presentHeight;
    d.savedMaximize = SizePair{};
    resizePresentationBuffer(rt, d.presentWidth, d.presentHeight);
  }
  if (d.gpuDrawing) d.deviceResetPending = true;
}

// The desktop says whether the main window is maximized; the records follow it,
// whichever of its events arrives first.
void followMaximizedState(Runtime& rt) {
  DisplayState& d = rt.display;
  if (d.fullScreen || !mainWindow(rt).hasPlatformWindow) return;
  const WindowShowState state = video(rt).windowShowState(rt.platform, 0);
  if (state == WindowShowState::Maximized && !d.maximized) enterMaximized(rt);
  if (state == WindowShowState::Normal && d.maximized) leaveMaximized(rt);
}

void closeWindowBySystem(Runtime& rt, int index) {
  if (index == 0) {
    // The main window has no system close of its own: closing it ends the program.
    rt.app.stop = true;
    return;
  }
  DisplayWindow& w = rt.display.windows[index];
  // A menu open over the window goes with it.
  if (menuSessionOpen(rt) && rt.display.menuSession.window == index) closeMenuSession(rt);
  video(rt).destroyWindow(rt.platform, index);
  w.hasPlatformWindow = false;
  w.active = 0;
  w.presented = 0;
  rt.display.creationState[index] = -1;
}

bool askToQuit(Runtime& rt, int index) {
  MessageBoxRequest box;
  box.titleUtf8 = cp932ToUtf8(rt.display.windows[index].title);
  const Language language = rt.app.language;
  box.textUtf8 = engineText(EngineText::CloseWindowQuestion, language);
  box.icon = MessageBoxIcon::Question;
  box.buttons = {{kAnswerYes, engineText(EngineText::ButtonYes, language), true, false},
                 {kAnswerNo, engineText(EngineText::ButtonNo, language), false, true}};
  box.ownerWindow = index;
  rt.display.askingToQuit = true;
  rt.app.framesSuspended = true;
  const int answer = askQuestion(rt, box);
  rt.app.framesSuspended = false;
  rt.display.askingToQuit = false;
  return answer == kAnswerYes;
}

}  // namespace

// --- start-up and shut-down ----------------------------------------------------------

int createMainWindow(Runtime& rt) {
  DisplayState& d = rt.display;
  for (int i = 0; i < kWindowCount; ++i) d.windows[i].number = i;
  d.creationState[0] = 1;
  DisplayWindow& main = d.windows[0];
  const DesktopInfo& desktop = rt.app.desktop;
  d.desktopDepth = desktop.bitsPerPixel;
  d.desktopRefresh = desktop.refreshRate < 60 ? -1 : desktop.refreshRate;
  d.fullScreenDepth = d.desktopDepth;
  rebuildMonitorTable(rt);
  d.monitorIndex = 0;
  d.monitorWidth = desktop.width;
  d.monitorHeight = desktop.height;
  d.bilinear = rt.settings.drawingMethod != DrawingMethod::CpuNearest;

  // A game larger than the desktop starts presented at half the desktop size.
  d.targetWidth = main.width;
  d.targetHeight = main.height;
  d.presentWidth = main.width;
  d.presentHeight = main.height;
  if (main.width > desktop.width || main.height > desktop.height) {
    d.presentWidth = desktop.width / 2;
    d.presentHeight = desktop.height / 2;
  }
  if (resizePresentationBuffer(rt, d.presentWidth, d.presentHeight) != 0) return -1;
  if (main.clientWidth <= 0 || main.clientHeight <= 0) {
    main.clientWidth = d.presentWidth;
    main.clientHeight = d.presentHeight;
  }

  main.title = rt.settings.title;
  // Shown after the first frame, so that the player never sees an empty window.
  if (openWindow(rt, 0, false, true) != 0) {
    showPlainMessage(rt, engineText(EngineText::TitleError, rt.app.language),
                     engineText(EngineText::WindowNotCreated, rt.app.language));
    return -1;
  }
  main.visible = rt.settings.mainWindowVisible ? 1 : 0;
  // Without a desktop nothing can take the focus away: the window is active.
  main.active = platformHasDisplay(rt.platform) ? 0 : 1;
  applySizeLimits(rt);
  // A desktop that draws everything larger would show the game small: the window
  // starts at the nearest whole multiple of the game size that fits.
  const long factor = std::lround(video(rt).displayScale(rt.platform));
  if (factor > 1 && d.presentWidth == main.width && d.presentHeight == main.height) {
    setWindowScale(rt, static_cast<int>(std::min(factor, 8L)));
  }
  return 0;
}

int createSubWindow(Runtime& rt, int number) {
  if (number < 1 || number >= kWindowCount) return -1;
  DisplayWindow& w = rt.display.windows[number];
  if (w.hasPlatformWindow) return 0;
  if (w.width <= 0) w.width = 128;
  if (w.height <= 0) w.height = 128;
  // No display layer can be that large: the window would show nothing.
  if (w.width > kMaxPresentWidth || w.height > kMaxPresentWidth) return -1;
  if (w.title.empty()) w.title = " ";
  w.clientWidth = w.width;
  w.clientHeight = w.height;
  // Framed sub-windows start in the corner (the script places them); under a
  // borderless main window they start centred.
  if (openWindow(rt, number, true, !rt.settings.windowFrame) != 0) return -1;
  w.visible = 1;
  return 0;
}

int startPresenter(Runtime& rt) {
  rt.display.gpuDrawing = false;
  rt.display.bilinear = rt.settings.drawingMethod != DrawingMethod::CpuNearest;
  startGpuPresenter(rt);
  return 0;
}

void showMainWindow(Runtime& rt) {
  if (mainWindow(rt).hasPlatformWindow) video(rt).showWindow(rt.platform, 0, true);
}

void restoreDisplayMode(Runtime& rt) {
  if (rt.display.fullScreen) leaveFullScreen(rt, true);
}

void destroyWindows(Runtime& rt) {
  stopGpuPresenter(rt);
  for (int i = 0; i < kWindowCount; ++i) {
    DisplayWindow& w = rt.display.windows[i];
    if (!w.hasPlatformWindow) continue;
    video(rt).destroyWindow(rt.platform, i);
    w.hasPlatformWindow = false;
    w.active = 0;
    rt.display.creationState[i] = -1;
  }
}

// --- every frame ----------------------------------------------------------------------

void countDownWindowTimers(Runtime& rt) {
  DisplayState& d = rt.display;
  if (d.styleSettleFrames <= 0) return;
  if (--d.styleSettleFrames > 0 || d.fullScreen || !mainWindow(rt).hasPlatformWindow) return;
  video(rt).setWindowStyle(rt.platform, 0, rt.settings.windowFrame, rt.settings.resizableWindow);
  applySizeLimits(rt);
  // Size events were ignored while the frame settled: take the size it ended with.
  int width = 0, height = 0;
  if (video(rt).clientSize(rt.platform, 0, width, height)) onSize(rt, 0, width, height);
}

void clientToGameScreen(const DisplayState& d, int64_t clientX, int64_t clientY, int64_t& x, int64_t& y) {
  const DisplayWindow& w = d.windows[0];
  x = clientX - d.letterboxX;
  y = clientY - d.letterboxY;
  // The scale of the presented image, not of the client area: with letterbox bands
  // the two differ, and only the image maps onto the game screen.
  if (d.presentWidth > 0 && d.presentHeight > 0 && (d.presentWidth != w.width || d.presentHeight != w.height)) {
    x = x * w.width / d.presentWidth;
    y = y * w.height / d.presentHeight;
  }
}

void updateMenuStrip(Runtime& rt) {
  DisplayState& d = rt.display;
  // The desktop gives the windows no bar of their own, so in every screen mode the
  // engine's strip shows while the pointer is on a window's top rows, and stays
  // while one of its menus is open.
  for (int i = 0; i < kWindowCount; ++i) {
    const DisplayWindow& w = d.windows[i];
    const bool barOpen = d.menuSession.open && d.menuSession.kind == MenuSetKind::Bar && d.menuSession.window == i;
    const bool shown = barOpen || (!d.menus.barSets[i].empty() && !w.outside && w.mouseY < d.menuBarHeight);
    if (shown == d.menuStripShown[i]) continue;
    d.menuStripShown[i] = shown;
    d.menuOverlayDirty[i] = true;
  }
}

// --- screen modes -----------------------------------------------------------------------

int setScreenMode(Runtime& rt, int mode) {
  if (mode == 1 && !rt.display.fullScreen) {
    enterFullScreen(rt);
    return 1;
  }
  if (mode == 0 && rt.display.fullScreen) {
    leaveFullScreen(rt, false);
    return 1;
  }
  return 0;
}

void enterFullScreen(Runtime& rt) {
  DisplayState& d = rt.display;
  const DisplayWindow& main = mainWindow(rt);
  if (d.fullScreen || !main.hasPlatformWindow) return;
  d.fullScreen = true;
  rebuildMonitorTable(rt);
  const int monitor = findWindowMonitor(rt);
  d.savedFullScreen = {d.targetWidth, d.targetHeight, d.presentWidth, d.presentHeight, true};

  std::vector<DisplayModeInfo> modes;
  int32_t width = d.monitorWidth, height = d.monitorHeight;
  if (!rt.settings.keepDesktopResolution) {
    video(rt).displayModes(rt.platform, monitor, modes);
    if (!chooseFullScreenSize(modes, d.monitorWidth, d.monitorHeight, main.width, main.height, d.fullScreenDepth,
                              width, height)) {
      width = d.monitorWidth;
      height = d.monitorHeight;
    }
  }
  d.targetWidth = width;
  d.targetHeight = height;
  fitPresentation(rt, main.width, main.height, width, height);
  if (d.gpuDrawing) d.deviceResetPending = true;

  // The monitor's own resolution needs no switch: the window covers the monitor.
  DisplayModeInfo chosen{width, height, d.fullScreenDepth};
  const bool switchMode = width != d.monitorWidth || height != d.monitorHeight;
  std::string error;
  const FullScreenResult result =
      video(rt).enterFullScreen(rt.platform, 0, monitor, switchMode ? &chosen : nullptr, error);
  if (result == FullScreenResult::Entered) {
    d.displayModeChanged = switchMode;
    // The desktop has the last word on the size (a window manager may not give the
    // whole monitor): the picture is laid out for what the window got.
    int32_t gotWidth = 0, gotHeight = 0;
    if (video(rt).clientSize(rt.platform, 0, gotWidth, gotHeight)) layOutFullScreen(rt, gotWidth, gotHeight);
    warpToMonitorCentre(rt);
    return;
  }

  d.deviceResetPending = false;
  d.fullScreen = false;
  d.targetWidth = d.savedFullScreen.targetWidth;
  d.targetHeight = d.savedFullScreen.targetHeight;
  d.presentWidth = d.savedFullScreen.presentWidth;
  d.presentHeight = d.savedFullScreen.presentHeight;
  d.savedFullScreen = SizePair{};
  resizePresentationBuffer(rt, d.presentWidth, d.presentHeight);
  returnToWindow(rt, false);
  if (result == FullScreenResult::NoSuchMode) {
    showPlainMessage(rt, "", formatText(engineText(EngineText::FullScreenUnsupported, rt.app.language), {width, height}));
  } else {
    report(rt, kFullScreenFailedCode, false);
  }
}

void leaveFullScreen(Runtime& rt, bool quitting) {
  DisplayState& d = rt.display;
  if (!d.fullScreen) return;
  // The window comes back at the size the player had given it (before maximizing,
  // when it was maximized).
  const SizePair& windowed = d.maximized && d.savedMaximize.saved ? d.savedMaximize : d.savedFullScreen;
  const DisplayWindow& main = mainWindow(rt);
  const bool known = windowed.saved && windowed.presentWidth > 0 && windowed.presentHeight > 0;
  d.targetWidth = d.presentWidth = known ? windowed.presentWidth : main.width;
  d.targetHeight = d.presentHeight = known ? windowed.presentHeight : main.height;
  d.savedFullScreen = SizePair{};
  d.fullScreen = false;
  d.menuStripShown[0] = false;
  returnToWindow(rt, quitting);
  if (quitting) return;
  if (d.gpuDrawing) d.deviceResetPending = true;
  resizePresentationBuffer(rt, d.presentWidth, d.presentHeight);
  video(rt).setClientSize(rt.platform, 0, d.presentWidth, d.presentHeight);
  rebuildMonitorTable(rt);
  findWindowMonitor(rt);
  warpToMonitorCentre(rt);
}

void layOutFullScreen(Runtime& rt, int32_t width, int32_t height) {
  DisplayState& d = rt.display;
  if (!d.fullScreen || width <= 0 || height <= 0) return;
  if (width == d.targetWidth && height == d.targetHeight) return;
  d.targetWidth = width;
  d.targetHeight = height;
  const DisplayWindow& main = mainWindow(rt);
  fitPresentation(rt, main.width, main.height, width, height);
  if (d.gpuDrawing) d.deviceResetPending = true;
}

void fitPresentation(Runtime& rt, int32_t gw, int32_t gh, int32_t tw, int32_t th) {
  DisplayState& d = rt.display;
  const FitResult fit = fitSize(rt.settings.scaleMode, d.maximized && !d.fullScreen, gw, gh, tw, th, d.monitorWidth,
                                d.monitorHeight);
  d.scaleKind = fit.scaleKind;
  if (fit.width == d.presentWidth && fit.height == d.presentHeight) return;
  d.presentWidth = fit.width;
  d.presentHeight = fit.height;
  resizePresentationBuffer(rt, fit.width, fit.height);
}

int resizePresentationBuffer(Runtime& rt, int32_t width, int32_t height) {
  PresentationBuffer& buffer = rt.display.presentation;
  buffer.valid = false;
  buffer.width = 0;
  buffer.height = 0;
  // The height is held to the same bound as the width: a Fill of a very narrow game
  // would otherwise ask for gigabytes.
  if (width > kMaxPresentWidth || height > kMaxPresentWidth) {
    showPlainMessage(rt, "", formatText(engineText(EngineText::ImageTooLarge, rt.app.language), {width, height}));
    reportPlain(rt, kOutOfMemoryCode, false);
    std::vector<uint8_t>().swap(buffer.pixels);
    return -1;
  }
  if (width <= 0 || height <= 0) return 0;
  try {
    buffer.pixels.resize(static_cast<size_t>(width) * 4 * (static_cast<size_t>(height) + 1) + 4);
  } catch (const std::bad_alloc&) {
    std::vector<uint8_t>().swap(buffer.pixels);
    showPlainMessage(rt, "", formatText(engineText(EngineText::MemoryAllocation, rt.app.language), {"", width, height}));
    report(rt, kAllocationFailedCode, false, "");
    return -1;
  }
  buffer.width = width;
  buffer.height = height;
  buffer.valid = true;
  return 0;
}

void rebuildMonitorTable(Runtime& rt) {
  DisplayState& d = rt.display;
  const int count = video(rt).monitorCount(rt.platform);
  for (MonitorEntry& m : d.monitors) m = MonitorEntry{};
  if (count <= 0) {
    d.monitors[0] = {0, 0, rt.app.desktop.width, rt.app.desktop.height};
    d.monitorCount = 1;
    return;
  }
  d.monitorCount = std::min(count, kMaxMonitors);
  for (int i = 0; i < d.monitorCount; ++i) {
    DesktopRect r;
    if (video(rt).monitorBounds(rt.platform, i, r)) d.monitors[i] = {r.x, r.y, r.width, r.height};
  }
}

int findWindowMonitor(Runtime& rt) {
  DisplayState& d = rt.display;
  int index = video(rt).windowMonitor(rt.platform, 0);
  const auto empty = [&](int i) { return d.monitors[i].width <= 0 || d.monitors[i].height <= 0; };
  if (index < 0 || index >= kMaxMonitors || empty(index)) {
    // A monitor that went away: the first one still there.
    index = 0;
    for (int i = 0; i < kMaxMonitors; ++i) {
      if (!empty(i)) {
        index = i;
        break;
      }
    }
  }
  if (empty(index)) {
    d.monitorWidth = rt.app.desktop.width;
    d.monitorHeight = rt.app.desktop.height;
  } else {
    d.monitorWidth = d.monitors[index].width;
    d.monitorHeight = d.monitors[index].height;
  }
  return index;
}

// --- window events ------------------------------------------------------------------------

void onCloseBox(Runtime& rt, int index) {
  if (!validWindow(index)) return;
  switch (static_cast<CloseAction>(rt.display.windows[index].closeAction)) {
    case CloseAction::Report: rt.display.closeRequest = 1; break;
    case CloseAction::Ask:
      if (askToQuit(rt, index)) rt.app.stop = true;
      break;
    case CloseAction::Quit: rt.app.stop = true; break;
    case CloseAction::System: closeWindowBySystem(rt, index); break;
    default: rt.display.closeRequest = 1; break;
  }
}

void onShowStateChanged(Runtime& rt, int index, WindowShowState reported) {
  if (!validWindow(index)) return;
  DisplayState& d = rt.display;
  DisplayWindow& w = d.windows[index];
  if (reported == WindowShowState::Maximized && !(index == 0 && d.maximized)) {
    d.maximizeRequest = index + 1;
    const bool byScript = w.maximizeByScript;
    w.maximizeByScript = false;
    // The desktop offers maximizing even where the window has no maximize box (a
    // button of its own, keys, a double-click): without the box only the script's
    // maximize stands.
    if (!w.maximizeAllowed || (!w.maximizeBox && !byScript)) {
      video(rt).setWindowShowState(rt.platform, index, WindowShowState::Normal);
      return;
    }
  }
  if (reported == WindowShowState::Minimized) {
    d.minimizeRequest = index + 1;
    if (!w.minimizeAllowed) {
      video(rt).setWindowShowState(rt.platform, index, WindowShowState::Normal);
      return;
    }
  }
  if (index != 0) return;
  followMaximizedState(rt);
  int width = 0, height = 0;
  if (d.maximized && video(rt).clientSize(rt.platform, 0, width, height)) onSize(rt, 0, width, height);
}

void onSize(Runtime& rt, int index, int32_t clientWidth, int32_t clientHeight) {
  if (!validWindow(index)) return;
  DisplayState& d = rt.display;
  DisplayWindow& w = d.windows[index];
  w.clientWidth = clientWidth;
  w.clientHeight = clientHeight;
  if (!w.hasPlatformWindow) return;
  if (index != 0) {
    // Sub-windows keep the size the script gave them.
    if (clientWidth != w.width || clientHeight != w.height) {
      video(rt).setClientSize(rt.platform, index, w.width, w.height);
    }
    return;
  }
  if (d.fullScreen) {
    layOutFullScreen(rt, clientWidth, clientHeight);
    return;
  }
  followMaximizedState(rt);
  if (d.maximized) {
    if (clientWidth != d.targetWidth || clientHeight != d.targetHeight) {
      d.targetWidth = clientWidth;
      d.targetHeight = clientHeight;
      fitPresentation(rt, w.width, w.height, clientWidth, clientHeight);
    }
    return;
  }
  if (d.styleSettleFrames > 0) return;
  if (video(rt).windowShowState(rt.platform, 0) == WindowShowState::Minimized) return;
  int32_t width = 0, height = 0;
  aspectClientSize(clientWidth, clientHeight, w.width, w.height, d.monitorWidth, d.monitorHeight, width, height);
  if (width <= 0 || height <= 0) return;
  if (width != clientWidth || height != clientHeight) video(rt).setClientSize(rt.platform, 0, width, height);
  d.targetWidth = d.presentWidth = width;
  d.targetHeight = d.presentHeight = height;
  if (d.presentation.width != width || d.presentation.height != height) resizePresentationBuffer(rt, width, height);
}

void onMove(Runtime& rt, int index) {
  if (index != 0 || !mainWindow(rt).hasPlatformWindow) return;
  DisplayState& d = rt.display;
  const int monitor = findWindowMonitor(rt);
  if (monitor != d.monitorIndex) {
    d.monitorIndex = monitor;
    if (d.gpuDrawing && !d.fullScreen && !d.maximized) d.deviceResetPending = true;
    applySizeLimits(rt);
  }
}

void onWindowSizeReset(Runtime& rt) {
  if (rt.display.gpuDrawing) rt.display.deviceResetPending = true;
  rt.app.input.lastMenuCommand = kWindowSizeResetCommand;
}

void toggleFullScreen(Runtime& rt) { setScreenMode(rt, rt.display.fullScreen ? 0 : 1); }

void setWindowScale(Runtime& rt, int factor) {
  DisplayState& d = rt.display;
  const DisplayWindow& main = mainWindow(rt);
  if (!main.hasPlatformWindow || factor < 1 || main.width <= 0 || main.height <= 0) return;
  if (d.fullScreen) setScreenMode(rt, 0);
  if (d.maximized) video(rt).setWindowShowState(rt.platform, 0, WindowShowState::Normal);
  DesktopRect area;
  if (video(rt).monitorWorkArea(rt.platform, std::max(d.monitorIndex, 0), area)) {
    while (factor > 1 && (static_cast<int64_t>(main.width) * factor > area.width ||
                          static_cast<int64_t>(main.height) * factor > area.height)) {
      --factor;
    }
  }
  video(rt).setClientSize(rt.platform, 0, main.width * factor, main.height * factor);
}

// --- what scripts ask of windows -----------------------------------------------------------

int flashWindow(Runtime& rt, int index, int timeoutMs, int count) {
  (void)timeoutMs;  // the desktop chooses the rhythm
  if (!validWindow(index) || !rt.display.windows[index].hasPlatformWindow) return -1;
  return video(rt).flashWindow(rt.platform, index, count) ? 0 : -1;
}

int setWindowShape(Runtime& rt, int index, const PixelView& layer) {
  if (!validWindow(index) || !rt.display.windows[index].hasPlatformWindow) return -1;
  if (!layer.pixels || layer.width <= 0 || layer.height <= 0) return -1;
  // A pixel is outside when its colour is black (alpha does not count); each run of
  // inside pixels in a row is one rectangle of the region.
  std::vector<uint8_t> mask(static_cast<size_t>(layer.width) * layer.height);
  int runs = 0;
  for (int32_t y = 0; y < layer.height; ++y) {
    const uint8_t* row = layer.pixels + static_cast<size_t>(y) * layer.stride;
    bool inRun = false;
    for (int32_t x = 0; x < layer.width; ++x) {
      const uint8_t* p = row + x * 4;
      const bool inside = (p[0] | p[1] | p[2]) != 0;
      mask[static_cast<size_t>(y) * layer.width + x] = inside ? 1 : 0;
      if (inside && !inRun && ++runs >= kMaxShapeRuns) return -1;
      inRun = inside;
    }
  }
  return video(rt).setWindowShape(rt.platform, index, mask.data(), layer.width, layer.height) ? 0 : -1;
}

void setMaximizeBox(Runtime& rt, int index, bool box) {
  if (!validWindow(index) || (index == 0 && rt.display.fullScreen)) return;
  rt.display.windows[index].maximizeBox = box ? 1 : 0;
}

void setResizableBorder(Runtime& rt, bool resizable) {
  rt.settings.resizableWindow = resizable;
  DisplayState& d = rt.display;
  // Full screen has no border, and a window settling after it gets the setting
  // when it has settled. A maximized window keeps its border until restored: its
  // size hints must not be taken from the maximized size.
  if (d.fullScreen || d.styleSettleFrames > 0 || !mainWindow(rt).hasPlatformWindow) return;
  if (d.maximized) {
    d.borderStylePending = true;
    return;
  }
  video(rt).setWindowStyle(rt.platform, 0, rt.settings.windowFrame, resizable);
  applySizeLimits(rt);
}

void toggleMaximizedByScript(Runtime& rt, int index) {
  if (!validWindow(index)) return;
  DisplayWindow& w = rt.display.windows[index];
  if (!w.hasPlatformWindow) return;
  const bool maximized = video(rt).windowShowState(rt.platform, index) == WindowShowState::Maximized;
  w.maximizeByScript = !maximized;
  video(rt).setWindowShowState(rt.platform, index, maximized ? WindowShowState::Normal : WindowShowState::Maximized);
}

void blockScreenSaver(Runtime& rt, bool blocked) {
  rt.display.screenSaverBlocked = blocked;
  video(rt).allowScreenSaver(rt.platform, !blocked);
}

void setWindowAlpha(Runtime& rt, int index, int alpha) {
  if (!validWindow(index)) return;
  DisplayWindow& w = rt.display.windows[index];
  w.alpha = std::clamp(alpha, 0, 255);
  if (w.hasPlatformWindow) video(rt).setWindowOpacity(rt.platform, index, w.alpha);
}

}  // namespace tamsel
