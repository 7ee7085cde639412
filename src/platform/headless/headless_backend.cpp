#include "platform/headless/headless_backend.h"

#include <deque>

namespace tamsel {
namespace {

constexpr uint32_t kVirtualClockStart = 10000;

struct HeadlessWindow {
  bool exists = false;
  bool shown = false;
  std::string title;
  WindowRequest request;
};

struct HeadlessData {
  uint32_t clock = kVirtualClockStart;
  HeadlessWindow windows[4];
  std::deque<PlatformEvent> events;
  std::vector<MessageBoxRequest> messageBoxes;
};

HeadlessData& data(Platform& p) { return *static_cast<HeadlessData*>(p.backendData); }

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

bool validIndex(int index) { return index >= 0 && index < 4; }

bool createWindow(Platform& p, int index, const WindowRequest& request, std::string& error) {
  if (!validIndex(index)) {
    error = "window index out of range";
    return false;
  }
  HeadlessWindow& w = data(p).windows[index];
  w.exists = true;
  w.shown = request.visible;
  w.title = request.titleUtf8;
  w.request = request;
  return true;
}

void destroyWindow(Platform& p, int index) {
  if (validIndex(index)) data(p).windows[index] = HeadlessWindow{};
}

void setWindowTitle(Platform& p, int index, const std::string& title) {
  if (validIndex(index)) data(p).windows[index].title = title;
}

void showWindow(Platform& p, int index, bool shown) {
  if (validIndex(index)) data(p).windows[index].shown = shown;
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
  data(p).messageBoxes.push_back(request);
  for (const MessageBoxButton& b : request.buttons) {
    if (b.isDefault) return b.id;
  }
  return request.buttons.empty() ? 1 : request.buttons.front().id;
}

DesktopInfo desktopInfo(Platform&) { return DesktopInfo{}; }

const PlatformBackend kHeadless = {
    "headless", false, start, stop, nowMs, sleepMs, createWindow, destroyWindow,
    setWindowTitle, showWindow, pollEvent, showMessageBox, desktopInfo,
};

}  // namespace

const PlatformBackend& headlessBackend() { return kHeadless; }

uint32_t headlessClock(Platform& p) { return data(p).clock; }
void headlessSetClock(Platform& p, uint32_t ms) { data(p).clock = ms; }
void headlessAdvanceClock(Platform& p, uint32_t ms) { data(p).clock += ms; }
void headlessPushEvent(Platform& p, const PlatformEvent& event) { data(p).events.push_back(event); }
bool headlessWindowExists(Platform& p, int index) { return validIndex(index) && data(p).windows[index].exists; }
std::string headlessWindowTitle(Platform& p, int index) {
  return validIndex(index) ? data(p).windows[index].title : std::string();
}
const std::vector<MessageBoxRequest>& headlessMessageBoxes(Platform& p) { return data(p).messageBoxes; }

}  // namespace tamsel
