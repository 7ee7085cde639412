#pragma once
// What the headless backend's area files share: its windows, event queue and
// virtual devices.

#include <algorithm>
#include <deque>

#include "platform/platform.h"
#include "platform/headless/headless_backend.h"

namespace tamsel::headless {

constexpr uint32_t kVirtualClockStart = 10000;

constexpr int kJoystickSlots = 16;
constexpr int kWindowSlots = 4;

constexpr DesktopRect kMonitor{0, 0, 1920, 1080};

struct HeadlessWindow {
  HeadlessWindowView view;
  std::string title;
  int savedX = 0, savedY = 0, savedWidth = 0, savedHeight = 0;  // before maximize or full screen
  HitTestCallback hitTest = nullptr;
  void* hitTestContext = nullptr;
};

// The null audio sink: it takes what the mixer gives when the frame says so.
struct HeadlessAudio {
  AudioPull pull = nullptr;
  void* context = nullptr;
  uint32_t fraction = 0;  // thousandths of a frame carried to the next advance
  std::vector<int16_t> scratch;
};

struct HeadlessData {
  uint32_t clock = kVirtualClockStart;
  HeadlessWindow windows[kWindowSlots];
  std::deque<PlatformEvent> events;
  std::vector<MessageBoxRequest> messageBoxes;
  std::deque<int> messageBoxAnswers;
  bool clipboardHasText = false;  // false: empty, or something that is not text
  std::string clipboard;
  std::vector<DisplayModeInfo> modes{{640, 480, 32},   {800, 600, 32},   {1024, 768, 32}, {1280, 720, 32},
                                     {1280, 1024, 32}, {1360, 768, 32},  {1600, 900, 32}, {1920, 1080, 32}};
  FullScreenResult refuseFullScreen = FullScreenResult::Entered;
  double displayScale = 1.0;
  uint8_t keys[256] = {};
  int pointerX = 0, pointerY = 0;
  JoystickSample joysticks[kJoystickSlots];
  bool cursorShown = true;
  HeadlessCursorView cursor;
  bool screenSaverAllowed = true;
  bool keepFrames = false;
  HeadlessAudio audio;
};

inline HeadlessData& data(Platform& p) { return *static_cast<HeadlessData*>(p.backendData); }

inline bool validIndex(int index) { return index >= 0 && index < kWindowSlots; }

inline HeadlessWindow* window(Platform& p, int index) {
  if (!validIndex(index) || !data(p).windows[index].view.exists) return nullptr;
  return &data(p).windows[index];
}

inline void push(Platform& p, PlatformEventKind kind, int index, int a = 0, int b = 0) {
  PlatformEvent event;
  event.kind = kind;
  event.window = index;
  event.a = a;
  event.b = b;
  data(p).events.push_back(event);
}

// The client image is kept only when asked for: presenting then costs a copy.
inline void clearFrame(Platform& p, HeadlessWindowView& v) {
  if (data(p).keepFrames) {
    v.frame.assign(static_cast<size_t>(v.clientWidth) * v.clientHeight * 4, 0);
  } else {
    v.frame.clear();
  }
}

// Resizing changes the client image too; what was shown is lost, as on a desktop.
inline void resize(Platform& p, int index, int width, int height) {
  HeadlessWindowView& v = data(p).windows[index].view;
  width = std::max(width, 1);
  height = std::max(height, 1);
  if (v.clientWidth == width && v.clientHeight == height) return;
  v.clientWidth = width;
  v.clientHeight = height;
  clearFrame(p, v);
  push(p, PlatformEventKind::WindowResized, index, width, height);
}

// The area tables, one file each.
extern const ClockArea kClock;
extern const VideoArea kVideo;
extern const InputArea kInput;
extern const DialogArea kDialogs;
extern const AudioArea kAudio;

}  // namespace tamsel::headless
