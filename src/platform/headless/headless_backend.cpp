/*
 * Assembles the backend that runs without a display and gives tests direct access to its state.
 * start allocates one HeadlessData that the area functions and the accessors below share, and stop
 * deletes it, so the accessors belong between those two calls. Setters change what the engine
 * meets next, while getters show what it has done.
 */
#include "platform/headless/headless_backend.h"

#include "platform/headless/headless_state.h"
#include "platform/fonts/freetype_fonts.h"
#include "platform/movie/ffmpeg_movie.h"

namespace tamsel {
namespace headless {
namespace {

bool start(Platform& p, std::string&) {
  p.backendData = new HeadlessData();
  return true;
}

// Queued events and recorded message boxes go with the state, so references obtained from the
// accessors end here.
void stop(Platform& p) {
  delete static_cast<HeadlessData*>(p.backendData);
  p.backendData = nullptr;
}

}  // namespace

// There is no gpu area. Fonts and movies use the real implementations, since neither needs a
// window.
const PlatformBackend kBackend = {
    .name = "headless",
    .hasDisplay = false,
    .start = start,
    .stop = stop,
    .clock = &kClock,
    .video = &kVideo,
    .input = &kInput,
    .dialogs = &kDialogs,
    .audio = &kAudio,
    .gpu = nullptr,
    .fonts = &fonts::kFontArea,
    .movie = &movie::kMovieArea,
};

}  // namespace headless

using headless::data;
using headless::HeadlessWindow;
using headless::resize;
using headless::window;

const PlatformBackend& headlessBackend() { return headless::kBackend; }

uint32_t headlessClock(Platform& p) { return data(p).clock; }
void headlessSetClock(Platform& p, uint32_t ms) { data(p).clock = ms; }
void headlessAdvanceClock(Platform& p, uint32_t ms) { data(p).clock += ms; }
void headlessPushEvent(Platform& p, const PlatformEvent& event) { data(p).events.push_back(event); }
bool headlessWindowExists(Platform& p, int index) { return window(p, index) != nullptr; }
// A missing window reads like one with an empty title; headlessWindowExists tells them apart.
std::string headlessWindowTitle(Platform& p, int index) {
  const HeadlessWindow* w = window(p, index);
  return w ? w->title : std::string();
}
// The empty view is static so that the returned reference stays valid for a window that does not
// exist.
const HeadlessWindowView& headlessWindowView(Platform& p, int index) {
  static const HeadlessWindowView kNoWindow;
  const HeadlessWindow* w = window(p, index);
  return w ? w->view : kNoWindow;
}
// The new setting is in place before clearFrame runs, and this happens when turning frames off as
// well as on.
void headlessKeepFrames(Platform& p, bool keep) {
  data(p).keepFrames = keep;
  for (HeadlessWindow& w : data(p).windows) {
    if (w.view.exists) headless::clearFrame(p, w.view);
  }
}
bool headlessCursorShown(Platform& p) { return data(p).cursorShown; }
const HeadlessCursorView& headlessCursor(Platform& p) { return data(p).cursor; }
bool headlessScreenSaverAllowed(Platform& p) { return data(p).screenSaverAllowed; }
void headlessSetDisplayModes(Platform& p, const std::vector<DisplayModeInfo>& modes) { data(p).modes = modes; }
void headlessRefuseFullScreen(Platform& p, FullScreenResult how) { data(p).refuseFullScreen = how; }
void headlessSetDisplayScale(Platform& p, double scale) { data(p).displayScale = scale; }

void headlessResizeByDesktop(Platform& p, int index, int width, int height) {
  if (window(p, index)) resize(p, index, width, height);
}
const std::vector<MessageBoxRequest>& headlessMessageBoxes(Platform& p) { return data(p).messageBoxes; }
// The id is not compared with the buttons of the box that later takes it.
void headlessQueueMessageBoxAnswer(Platform& p, int id) { data(p).messageBoxAnswers.push_back(id); }
void headlessSetClipboard(Platform& p, bool hasText, const std::string& text) {
  data(p).clipboardHasText = hasText;
  data(p).clipboard = text;
}

}  // namespace tamsel
