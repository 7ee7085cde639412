/*
 * Emulates windows, one monitor and full-screen switching purely as fields of HeadlessData, with
 * no display behind them. The functions are reached through the kVideo table, and calls that act
 * on an existing window look its slot up with window() first, so an index without a live window
 * changes no window. Size changes after creation go through resize(), which resets the client
 * image and queues WindowResized, so a picture has to be presented again afterwards. Pixels are
 * drawn only while keepFrames is set, but presents are counted either way.
 */
#include "platform/headless/headless_state.h"

#include <algorithm>
#include <vector>

namespace tamsel::headless {
namespace {

// Fills the slot directly and queues no events. It checks only the index range, because window()
// would return null for a slot that is still free.
bool createWindow(Platform& p, int index, const WindowRequest& request, std::string& error) {
  if (!validIndex(index)) {
    error = "window index out of range";
    return false;
  }
  HeadlessWindow& w = data(p).windows[index];
  // Resetting the whole slot first keeps a former window's saved bounds, hit test and counters
  // from leaking into the new one.
  w = HeadlessWindow{};
  HeadlessWindowView& v = w.view;
  v.exists = true;
  v.shown = request.visible;
  v.framed = request.framed;
  v.resizable = request.resizable;
  v.topmost = request.topmost;
  v.clientWidth = std::max(request.width, 1);
  v.clientHeight = std::max(request.height, 1);
  // Centring uses the clamped client size, so it has to follow the two lines above: a 640x480
  // window lands at x = (1920 - 640) / 2 = 640 and y = (1080 - 480) / 2 = 300.
  v.x = request.centred ? kMonitor.x + (kMonitor.width - v.clientWidth) / 2 : request.x;
  v.y = request.centred ? kMonitor.y + (kMonitor.height - v.clientHeight) / 2 : request.y;
  clearFrame(p, v);
  w.title = request.titleUtf8;
  return true;
}

// The reset also clears view.exists, after which window() returns null for this index. Destroying
// an empty slot is harmless.
void destroyWindow(Platform& p, int index) {
  if (validIndex(index)) data(p).windows[index] = HeadlessWindow{};
}

void setWindowTitle(Platform& p, int index, const std::string& title) {
  if (HeadlessWindow* w = window(p, index)) w->title = title;
}

void showWindow(Platform& p, int index, bool shown) {
  if (HeadlessWindow* w = window(p, index)) w->view.shown = shown;
}

DesktopInfo desktopInfo(Platform&) { return DesktopInfo{}; }

bool windowPosition(Platform& p, int index, int& x, int& y) {
  const HeadlessWindow* w = window(p, index);
  if (!w) return false;
  x = w->view.x;
  y = w->view.y;
  return true;
}

void setWindowPosition(Platform& p, int index, int x, int y) {
  HeadlessWindow* w = window(p, index);
  // Moving to the place the window already has queues no event.
  if (!w || (w->view.x == x && w->view.y == y)) return;
  w->view.x = x;
  w->view.y = y;
  push(p, PlatformEventKind::WindowMoved, index, x, y);
}

// Headless windows have no frame.
bool frameExtents(Platform&, int, int&, int&, int&, int&) { return false; }

bool clientSize(Platform& p, int index, int& width, int& height) {
  const HeadlessWindow* w = window(p, index);
  if (!w) return false;
  width = w->view.clientWidth;
  height = w->view.clientHeight;
  return true;
}

void setClientSize(Platform& p, int index, int width, int height) {
  HeadlessWindow* w = window(p, index);
  // Full screen, maximized and minimized windows ignore the request; only a window in the normal
  // state takes a new size here.
  if (!w || w->view.fullScreen || w->view.showState != WindowShowState::Normal) return;
  resize(p, index, width, height);
}

void setClientSizeLimits(Platform&, int, int, int, int, int) {}

void setWindowStyle(Platform& p, int index, bool framed, bool resizable) {
  if (HeadlessWindow* w = window(p, index)) {
    w->view.framed = framed;
    w->view.resizable = resizable;
  }
}

void setWindowTopmost(Platform& p, int index, bool topmost) {
  if (HeadlessWindow* w = window(p, index)) w->view.topmost = topmost;
}

void raiseWindow(Platform&, int) {}

WindowShowState windowShowState(Platform& p, int index) {
  const HeadlessWindow* w = window(p, index);
  return w ? w->view.showState : WindowShowState::Normal;
}

void setWindowShowState(Platform& p, int index, WindowShowState state) {
  HeadlessWindow* w = window(p, index);
  if (!w || w->view.fullScreen || w->view.showState == state) return;
  HeadlessWindowView& v = w->view;
  // Kept because the next line overwrites the state, and the restore branch still has to know what
  // the window is coming from.
  const WindowShowState before = v.showState;
  v.showState = state;
  if (state == WindowShowState::Maximized) {
    // The bounds must be saved before they are replaced by the monitor's. The maximize event is
    // pushed ahead of resize(), so a reader of the queue sees WindowMaximized before
    // WindowResized.
    w->savedX = v.x;
    w->savedY = v.y;
    w->savedWidth = v.clientWidth;
    w->savedHeight = v.clientHeight;
    push(p, PlatformEventKind::WindowMaximized, index);
    v.x = kMonitor.x;
    v.y = kMonitor.y;
    resize(p, index, kMonitor.width, kMonitor.height);
  } else if (state == WindowShowState::Minimized) {
    push(p, PlatformEventKind::WindowMinimized, index);
  } else {
    push(p, PlatformEventKind::WindowRestored, index);
    if (before == WindowShowState::Maximized) {
      v.x = w->savedX;
      v.y = w->savedY;
      resize(p, index, w->savedWidth, w->savedHeight);
    }
  }
}

bool setWindowOpacity(Platform& p, int index, int alpha) {
  if (HeadlessWindow* w = window(p, index)) w->view.opacity = std::clamp(alpha, 0, 255);
  return true;
}

bool setWindowShape(Platform& p, int index, const uint8_t* mask, int width, int height) {
  HeadlessWindow* w = window(p, index);
  if (!w) return false;
  w->view.shaped = mask != nullptr;
  // The mask holds one byte per pixel, width * height in all. With a null mask both ends of the
  // range are null, so the stored mask becomes empty and the window is unshaped again.
  w->view.shapeMask.assign(mask, mask ? mask + static_cast<size_t>(width) * height : mask);
  return true;
}

bool flashWindow(Platform& p, int index, int) {
  HeadlessWindow* w = window(p, index);
  if (!w) return false;
  ++w->view.flashCount;
  return true;
}

void setHitTest(Platform& p, int index, HitTestCallback callback, void* context) {
  if (HeadlessWindow* w = window(p, index)) {
    w->hitTest = callback;
    w->hitTestContext = context;
  }
}

int monitorCount(Platform&) { return 1; }

bool monitorBounds(Platform&, int monitor, DesktopRect& bounds) {
  if (monitor != 0) return false;
  bounds = kMonitor;
  return true;
}

// Nothing is reserved for a taskbar, so the work area equals the full bounds.
bool monitorWorkArea(Platform& p, int monitor, DesktopRect& area) { return monitorBounds(p, monitor, area); }

double displayScale(Platform& p) { return data(p).displayScale; }

int windowMonitor(Platform& p, int index) { return window(p, index) ? 0 : -1; }

void displayModes(Platform& p, int monitor, std::vector<DisplayModeInfo>& modes) {
  // Cleared first, so an unknown monitor yields an empty list and not the caller's old entries.
  modes.clear();
  if (monitor == 0) modes = data(p).modes;
}

FullScreenResult enterFullScreen(Platform& p, int index, int monitor, const DisplayModeInfo* mode,
                                 std::string& error) {
  HeadlessWindow* w = window(p, index);
  if (!w || monitor != 0) {
    error = "no such window or monitor";
    return FullScreenResult::Refused;
  }
  // Entered here means that no refusal is set up; any other value is returned as the result. The
  // test comes before any change, so a refused window keeps its bounds and state.
  if (data(p).refuseFullScreen != FullScreenResult::Entered) {
    error = "the display refused the mode";
    return data(p).refuseFullScreen;
  }
  HeadlessWindowView& v = w->view;
  // Saved only on the way in from a window. Changing the mode while already full screen must not
  // overwrite the bounds that leaveFullScreen puts back.
  if (!v.fullScreen) {
    w->savedX = v.x;
    w->savedY = v.y;
    w->savedWidth = v.clientWidth;
    w->savedHeight = v.clientHeight;
  }
  v.fullScreen = true;
  // A null mode means the desktop's own size: it is recorded as 0x0 and the client becomes
  // 1920x1080, while a 640x480 mode gives a 640x480 client at the monitor's origin.
  v.fullScreenMode = mode ? *mode : DisplayModeInfo{0, 0, 0};
  v.x = kMonitor.x;
  v.y = kMonitor.y;
  resize(p, index, mode ? mode->width : kMonitor.width, mode ? mode->height : kMonitor.height);
  return FullScreenResult::Entered;
}

void leaveFullScreen(Platform& p, int index) {
  HeadlessWindow* w = window(p, index);
  if (!w || !w->view.fullScreen) return;
  HeadlessWindowView& v = w->view;
  v.fullScreen = false;
  v.fullScreenMode = DisplayModeInfo{0, 0, 0};
  // The position comes back without a WindowMoved event; resize() queues WindowResized only if the
  // size differs.
  v.x = w->savedX;
  v.y = w->savedY;
  resize(p, index, w->savedWidth, w->savedHeight);
}

void allowScreenSaver(Platform& p, bool allowed) { data(p).screenSaverAllowed = allowed; }

// Nearest-neighbour copy of the request into the client image: the source column
// of each client column is found once, and a row that repeats the one above is
// copied whole.
void drawInto(HeadlessWindowView& v, const PresentRequest& r) {
  // Client pixels outside the destination rectangle stay zero, and so does the whole image when
  // the request is empty or lies fully outside.
  std::fill(v.frame.begin(), v.frame.end(), 0);
  if (!r.pixels || r.width <= 0 || r.height <= 0 || r.dstWidth <= 0 || r.dstHeight <= 0) return;
  // Clips the destination to the client area. Source positions are still measured from dstX and
  // dstY, so with dstX = -2 and no scaling the copy begins at source column 2.
  const int x0 = std::max(r.dstX, 0), x1 = std::min(r.dstX + r.dstWidth, v.clientWidth);
  const int y0 = std::max(r.dstY, 0), y1 = std::min(r.dstY + r.dstHeight, v.clientHeight);
  if (x0 >= x1 || y0 >= y1) return;
  const size_t span = static_cast<size_t>(x1 - x0) * 4;
  const bool unscaledColumns = r.dstWidth == r.width;
  std::vector<int> sourceColumn;
  if (!unscaledColumns) {
    sourceColumn.resize(x1 - x0);
    for (int x = x0; x < x1; ++x) {
      // Widened to 64 bits so the product cannot overflow. Two source columns stretched over four
      // give 0, 0, 1, 1.
      sourceColumn[x - x0] = static_cast<int>(static_cast<int64_t>(x - r.dstX) * r.width / r.dstWidth);
    }
  }
  const size_t clientStride = static_cast<size_t>(v.clientWidth) * 4;
  // No source row is -1, so the first row drawn is always read from the source and never from a
  // client row above it.
  int previousRow = -1;
  for (int y = y0; y < y1; ++y) {
    const int sy = static_cast<int>(static_cast<int64_t>(y - r.dstY) * r.height / r.dstHeight);
    uint8_t* dstRow = v.frame.data() + static_cast<size_t>(y) * clientStride + static_cast<size_t>(x0) * 4;
    if (sy == previousRow) {
      // The row above was written in the previous pass from the same source row, so its clipped
      // span already holds the scaled pixels.
      std::copy_n(dstRow - clientStride, span, dstRow);
      continue;
    }
    previousRow = sy;
    const uint8_t* srcRow = r.pixels + static_cast<size_t>(sy) * r.stride;
    if (unscaledColumns) {
      std::copy_n(srcRow + static_cast<size_t>(x0 - r.dstX) * 4, span, dstRow);
      continue;
    }
    for (int x = x0; x < x1; ++x) std::copy_n(srcRow + sourceColumn[x - x0] * 4, 4, dstRow + (x - x0) * 4);
  }
}

void present(Platform& p, int index, const PresentRequest& request) {
  HeadlessWindow* w = window(p, index);
  if (!w) return;
  if (data(p).keepFrames) drawInto(w->view, request);
  ++w->view.presentCount;
}

void presentBlack(Platform& p, int index) {
  HeadlessWindow* w = window(p, index);
  if (!w) return;
  // When frames are not kept the image is empty and this fill does nothing; the present still
  // counts.
  std::fill(w->view.frame.begin(), w->view.frame.end(), 0);
  ++w->view.presentCount;
}

}  // namespace

bool setWindowIcon(Platform& p, int index, const uint32_t* pixels, int width, int height) {
  HeadlessWindow* w = window(p, index);
  if (!w) return false;
  // Only the icon's size is recorded, not its pixels; null pixels set it to 0x0.
  w->view.iconWidth = pixels ? width : 0;
  w->view.iconHeight = pixels ? height : 0;
  return true;
}

const VideoArea kVideo = {
    .desktopInfo = desktopInfo,
    .createWindow = createWindow,
    .destroyWindow = destroyWindow,
    .setWindowTitle = setWindowTitle,
    .showWindow = showWindow,
    .windowPosition = windowPosition,
    .setWindowPosition = setWindowPosition,
    .clientSize = clientSize,
    .frameExtents = frameExtents,
    .setClientSize = setClientSize,
    .setClientSizeLimits = setClientSizeLimits,
    .setWindowStyle = setWindowStyle,
    .setWindowTopmost = setWindowTopmost,
    .raiseWindow = raiseWindow,
    .windowShowState = windowShowState,
    .setWindowShowState = setWindowShowState,
    .setWindowOpacity = setWindowOpacity,
    .setWindowShape = setWindowShape,
    .flashWindow = flashWindow,
    .setWindowIcon = setWindowIcon,
    .setHitTest = setHitTest,
    .monitorCount = monitorCount,
    .monitorBounds = monitorBounds,
    .monitorWorkArea = monitorWorkArea,
    .displayScale = displayScale,
    .windowMonitor = windowMonitor,
    .displayModes = displayModes,
    .enterFullScreen = enterFullScreen,
    .leaveFullScreen = leaveFullScreen,
    .allowScreenSaver = allowScreenSaver,
    .present = present,
    .presentBlack = presentBlack,
};

}  // namespace tamsel::headless
