#include "platform/headless/headless_backend.h"

#include <algorithm>
#include <deque>

namespace tamsel {
namespace {

constexpr uint32_t kVirtualClockStart = 10000;
constexpr int kJoystickSlots = 16;
constexpr DesktopRect kMonitor{0, 0, 1920, 1080};

struct HeadlessWindow {
  HeadlessWindowView view;
  std::string title;
  int savedX = 0, savedY = 0, savedWidth = 0, savedHeight = 0;  // before maximize or full screen
  HitTestCallback hitTest = nullptr;
  void* hitTestContext = nullptr;
};

struct HeadlessData {
  uint32_t clock = kVirtualClockStart;
  HeadlessWindow windows[4];
  std::deque<PlatformEvent> events;
  std::vector<MessageBoxRequest> messageBoxes;
  std::deque<int> messageBoxAnswers;
  std::vector<DisplayModeInfo> modes{{640, 480, 32},   {800, 600, 32},   {1024, 768, 32}, {1280, 720, 32},
                                     {1280, 1024, 32}, {1360, 768, 32},  {1600, 900, 32}, {1920, 1080, 32}};
  FullScreenResult refuseFullScreen = FullScreenResult::Entered;
  uint8_t keys[256] = {};
  int pointerX = 0, pointerY = 0;
  JoystickSample joysticks[kJoystickSlots];
  bool cursorShown = true;
  bool screenSaverAllowed = true;
};

HeadlessData& data(Platform& p) { return *static_cast<HeadlessData*>(p.backendData); }

bool validIndex(int index) { return index >= 0 && index < 4; }

HeadlessWindow* window(Platform& p, int index) {
  if (!validIndex(index) || !data(p).windows[index].view.exists) return nullptr;
  return &data(p).windows[index];
}

void push(Platform& p, PlatformEventKind kind, int index, int a = 0, int b = 0) {
  PlatformEvent event;
  event.kind = kind;
  event.window = index;
  event.a = a;
  event.b = b;
  data(p).events.push_back(event);
}

// Resizing changes the client image too; what was shown is lost, as on a desktop.
void resize(Platform& p, int index, int width, int height) {
  HeadlessWindowView& v = data(p).windows[index].view;
  width = std::max(width, 1);
  height = std::max(height, 1);
  if (v.clientWidth == width && v.clientHeight == height) return;
  v.clientWidth = width;
  v.clientHeight = height;
  v.frame.assign(static_cast<size_t>(width) * height * 4, 0);
  push(p, PlatformEventKind::WindowResized, index, width, height);
}

bool start(Platform& p, std::string&) {
  p.backendData = new HeadlessData();
  return true;
}

void stop(Platform& p) {
  delete static_cast<HeadlessData*>(p.backendData);
  p.backendData = nullptr;
}

uint32_t nowMs(Platform& p) { return data(p).clock; }

// Nothing sleeps: time passes only because the engine said it waits.
void sleepMs(Platform& p, uint32_t ms) { data(p).clock += ms; }

bool createWindow(Platform& p, int index, const WindowRequest& request, std::string& error) {
  if (!validIndex(index)) {
    error = "window index out of range";
    return false;
  }
  HeadlessWindow& w = data(p).windows[index];
  w = HeadlessWindow{};
  HeadlessWindowView& v = w.view;
  v.exists = true;
  v.shown = request.visible;
  v.framed = request.framed;
  v.resizable = request.resizable;
  v.topmost = request.topmost;
  v.clientWidth = std::max(request.width, 1);
  v.clientHeight = std::max(request.height, 1);
  v.x = request.centred ? kMonitor.x + (kMonitor.width - v.clientWidth) / 2 : request.x;
  v.y = request.centred ? kMonitor.y + (kMonitor.height - v.clientHeight) / 2 : request.y;
  v.frame.assign(static_cast<size_t>(v.clientWidth) * v.clientHeight * 4, 0);
  w.title = request.titleUtf8;
  return true;
}

void destroyWindow(Platform& p, int index) {
  if (validIndex(index)) data(p).windows[index] = HeadlessWindow{};
}

void setWindowTitle(Platform& p, int index, const std::string& title) {
  if (HeadlessWindow* w = window(p, index)) w->title = title;
}

void showWindow(Platform& p, int index, bool shown) {
  if (HeadlessWindow* w = window(p, index)) w->view.shown = shown;
}

bool pollEvent(Platform& p, PlatformEvent& event) {
  auto& queue = data(p).events;
  if (queue.empty()) return false;
  event = queue.front();
  queue.pop_front();
  return true;
}

int showMessageBox(Platform& p, const MessageBoxRequest& request) {
  // The engine has already written the text to stderr; here only the answer is chosen.
  HeadlessData& d = data(p);
  d.messageBoxes.push_back(request);
  if (!d.messageBoxAnswers.empty()) {
    const int answer = d.messageBoxAnswers.front();
    d.messageBoxAnswers.pop_front();
    return answer;
  }
  for (const MessageBoxButton& b : request.buttons) {
    if (b.isDefault) return b.id;
  }
  return request.buttons.empty() ? 1 : request.buttons.front().id;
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
  if (!w || (w->view.x == x && w->view.y == y)) return;
  w->view.x = x;
  w->view.y = y;
  push(p, PlatformEventKind::WindowMoved, index, x, y);
}

bool clientSize(Platform& p, int index, int& width, int& height) {
  const HeadlessWindow* w = window(p, index);
  if (!w) return false;
  width = w->view.clientWidth;
  height = w->view.clientHeight;
  return true;
}

void setClientSize(Platform& p, int index, int width, int height) {
  HeadlessWindow* w = window(p, index);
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
  const WindowShowState before = v.showState;
  v.showState = state;
  if (state == WindowShowState::Maximized) {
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

bool monitorWorkArea(Platform& p, int monitor, DesktopRect& area) { return monitorBounds(p, monitor, area); }

int windowMonitor(Platform& p, int index) { return window(p, index) ? 0 : -1; }

void displayModes(Platform& p, int monitor, std::vector<DisplayModeInfo>& modes) {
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
  if (data(p).refuseFullScreen != FullScreenResult::Entered) {
    error = "the display refused the mode";
    return data(p).refuseFullScreen;
  }
  HeadlessWindowView& v = w->view;
  if (!v.fullScreen) {
    w->savedX = v.x;
    w->savedY = v.y;
    w->savedWidth = v.clientWidth;
    w->savedHeight = v.clientHeight;
  }
  v.fullScreen = true;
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
  v.x = w->savedX;
  v.y = w->savedY;
  resize(p, index, w->savedWidth, w->savedHeight);
}

void warpPointer(Platform& p, int x, int y) {
  // The pointer is kept in window 0's client coordinates.
  const HeadlessWindow* w = window(p, 0);
  data(p).pointerX = x - (w ? w->view.x : 0);
  data(p).pointerY = y - (w ? w->view.y : 0);
}

void allowScreenSaver(Platform& p, bool allowed) { data(p).screenSaverAllowed = allowed; }

void drawInto(HeadlessWindowView& v, const PresentRequest& r) {
  std::fill(v.frame.begin(), v.frame.end(), 0);
  if (!r.pixels || r.width <= 0 || r.height <= 0 || r.dstWidth <= 0 || r.dstHeight <= 0) return;
  const int x0 = std::max(r.dstX, 0), x1 = std::min(r.dstX + r.dstWidth, v.clientWidth);
  const int y0 = std::max(r.dstY, 0), y1 = std::min(r.dstY + r.dstHeight, v.clientHeight);
  for (int y = y0; y < y1; ++y) {
    const int sy = static_cast<int>(static_cast<int64_t>(y - r.dstY) * r.height / r.dstHeight);
    const uint8_t* srcRow = r.pixels + static_cast<size_t>(sy) * r.stride;
    uint8_t* dstRow = v.frame.data() + static_cast<size_t>(y) * v.clientWidth * 4;
    for (int x = x0; x < x1; ++x) {
      const int sx = static_cast<int>(static_cast<int64_t>(x - r.dstX) * r.width / r.dstWidth);
      std::copy_n(srcRow + sx * 4, 4, dstRow + x * 4);
    }
  }
}

void present(Platform& p, int index, const PresentRequest& request) {
  HeadlessWindow* w = window(p, index);
  if (!w) return;
  drawInto(w->view, request);
  ++w->view.presentCount;
}

void presentBlack(Platform& p, int index) {
  HeadlessWindow* w = window(p, index);
  if (!w) return;
  std::fill(w->view.frame.begin(), w->view.frame.end(), 0);
  ++w->view.presentCount;
}

void readKeyboard(Platform& p, uint8_t keys[256]) { std::copy_n(data(p).keys, 256, keys); }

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

int joystickSlots(Platform&) { return kJoystickSlots; }

bool readJoystick(Platform& p, int slot, JoystickSample& sample) {
  if (slot < 0 || slot >= kJoystickSlots) {
    sample = JoystickSample{};
    return false;
  }
  sample = data(p).joysticks[slot];
  return true;
}

void showCursor(Platform& p, bool shown) { data(p).cursorShown = shown; }

void pressButton(Platform& p, int code) {
  HeadlessData& d = data(p);
  HeadlessWindow* main = window(p, 0);
  if (code == 1 && main && main->hitTest &&
      main->hitTest(main->hitTestContext, 0, d.pointerX, d.pointerY) == HitTestResult::Draggable) {
    // The desktop takes such a press to move the window; the engine sees no click.
    ++main->view.dragCount;
    return;
  }
  d.keys[code] = 0x80;
  push(p, PlatformEventKind::MouseButtonDown, 0, code);
}

bool injectInput(Platform& p, const InjectedInput& input) {
  HeadlessData& d = data(p);
  switch (input.kind) {
    case InjectedInputKind::Key:
      if (input.code <= 0 || input.code > 255) return false;
      d.keys[input.code] = input.down ? 0x80 : 0;
      if (input.down) {
        const bool alt = (d.keys[18] | d.keys[164] | d.keys[165]) & 0x80;
        push(p, PlatformEventKind::KeyDown, 0, input.code, alt ? 1 : 0);
      }
      return true;
    case InjectedInputKind::Button:
      if (input.code != 1 && input.code != 2 && input.code != 4 && input.code != 5 && input.code != 6) return false;
      if (input.down) pressButton(p, input.code);
      else d.keys[input.code] = 0;
      return true;
    case InjectedInputKind::Pointer:
      d.pointerX = input.x;
      d.pointerY = input.y;
      push(p, PlatformEventKind::MouseMoved, 0, input.x, input.y);
      return true;
    case InjectedInputKind::Wheel: push(p, PlatformEventKind::MouseWheel, 0, input.wheel); return true;
    case InjectedInputKind::Close: push(p, PlatformEventKind::WindowClose, 0); return true;
    case InjectedInputKind::JoystickAxes:
      if (input.code < 0 || input.code >= kJoystickSlots) return false;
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

const PlatformBackend kHeadless = {
    .name = "headless",
    .hasDisplay = false,
    .start = start,
    .stop = stop,
    .nowMs = nowMs,
    .sleepMs = sleepMs,
    .createWindow = createWindow,
    .destroyWindow = destroyWindow,
    .setWindowTitle = setWindowTitle,
    .showWindow = showWindow,
    .pollEvent = pollEvent,
    .showMessageBox = showMessageBox,
    .desktopInfo = desktopInfo,
    .windowPosition = windowPosition,
    .setWindowPosition = setWindowPosition,
    .clientSize = clientSize,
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
    .setHitTest = setHitTest,
    .monitorCount = monitorCount,
    .monitorBounds = monitorBounds,
    .monitorWorkArea = monitorWorkArea,
    .windowMonitor = windowMonitor,
    .displayModes = displayModes,
    .enterFullScreen = enterFullScreen,
    .leaveFullScreen = leaveFullScreen,
    .warpPointer = warpPointer,
    .allowScreenSaver = allowScreenSaver,
    .present = present,
    .presentBlack = presentBlack,
    .readKeyboard = readKeyboard,
    .pointerInWindow = pointerInWindow,
    .joystickSlots = joystickSlots,
    .readJoystick = readJoystick,
    .showCursor = showCursor,
    .injectInput = injectInput,
};

}  // namespace

const PlatformBackend& headlessBackend() { return kHeadless; }

uint32_t headlessClock(Platform& p) { return data(p).clock; }
void headlessSetClock(Platform& p, uint32_t ms) { data(p).clock = ms; }
void headlessAdvanceClock(Platform& p, uint32_t ms) { data(p).clock += ms; }
void headlessPushEvent(Platform& p, const PlatformEvent& event) { data(p).events.push_back(event); }
bool headlessWindowExists(Platform& p, int index) { return window(p, index) != nullptr; }
std::string headlessWindowTitle(Platform& p, int index) {
  const HeadlessWindow* w = window(p, index);
  return w ? w->title : std::string();
}
HeadlessWindowView headlessWindowView(Platform& p, int index) {
  const HeadlessWindow* w = window(p, index);
  return w ? w->view : HeadlessWindowView{};
}
bool headlessCursorShown(Platform& p) { return data(p).cursorShown; }
bool headlessScreenSaverAllowed(Platform& p) { return data(p).screenSaverAllowed; }
void headlessSetDisplayModes(Platform& p, const std::vector<DisplayModeInfo>& modes) { data(p).modes = modes; }
void headlessRefuseFullScreen(Platform& p, FullScreenResult how) { data(p).refuseFullScreen = how; }

void headlessResizeByDesktop(Platform& p, int index, int width, int height) {
  if (window(p, index)) resize(p, index, width, height);
}
const std::vector<MessageBoxRequest>& headlessMessageBoxes(Platform& p) { return data(p).messageBoxes; }
void headlessQueueMessageBoxAnswer(Platform& p, int id) { data(p).messageBoxAnswers.push_back(id); }

}  // namespace tamsel
