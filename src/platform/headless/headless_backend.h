#pragma once
// The headless backend: windows exist only as records, dialogs go to stderr with
// their default answer, and the clock is virtual. The virtual clock starts at
// 10000 ms and moves only when the engine sleeps (frame pacing), so a run with the
// same input repeats exactly. Tests may move it by hand to simulate stalls.
//
// The desktop is one 1920 x 1080 monitor at 32 bits with a short list of display
// modes. A window keeps what was last presented in it as a client-sized image
// when headlessKeepFrames asks for it (otherwise presenting only counts); input
// comes from injectInput (scripted input), and sixteen joystick slots rest
// centred until input moves them.

#include <cstdint>
#include <vector>

#include "platform/platform.h"

namespace tamsel {

const PlatformBackend& headlessBackend();

// The virtual clock of a started headless platform.
uint32_t headlessClock(Platform& platform);
void headlessSetClock(Platform& platform, uint32_t milliseconds);
void headlessAdvanceClock(Platform& platform, uint32_t milliseconds);

// Queues an event as if the desktop had sent it (scripted input, tests).
void headlessPushEvent(Platform& platform, const PlatformEvent& event);

// Whether window `index` exists, and its last title.
bool headlessWindowExists(Platform& platform, int index);
std::string headlessWindowTitle(Platform& platform, int index);

// What a test can see of a window.
struct HeadlessWindowView {
  bool exists = false;
  bool shown = false;
  bool fullScreen = false;
  bool framed = true;
  bool resizable = false;
  bool topmost = false;
  WindowShowState showState = WindowShowState::Normal;
  int x = 0, y = 0;
  int clientWidth = 0, clientHeight = 0;
  int opacity = 255;
  int flashCount = 0;        // flashWindow calls so far
  int dragCount = 0;         // left presses the hit test turned into window drags
  int iconWidth = 0, iconHeight = 0;  // of the last icon set; 0: the program's own
  bool shaped = false;
  std::vector<uint8_t> shapeMask;
  DisplayModeInfo fullScreenMode;  // the mode switched to; width 0 when none
  uint64_t presentCount = 0;       // present and presentBlack calls so far
  std::vector<uint8_t> frame;      // client-sized BGRA image of the last present
};
// Valid until the window changes; a window that does not exist reads as empty.
const HeadlessWindowView& headlessWindowView(Platform& platform, int index);

// Makes windows keep the client image of each present (off at start: a run that
// needs only snapshots of the screen pays nothing to present). Turning it on gives
// every window a black image until its next present.
void headlessKeepFrames(Platform& platform, bool keep);

// The pointer's visibility as last set by the engine.
bool headlessCursorShown(Platform& platform);
// The cursor as last set: a system shape, or an image cursor of that size and hot
// spot.
struct HeadlessCursorView {
  SystemCursor shape = SystemCursor::Arrow;
  bool image = false;
  int width = 0, height = 0, hotX = 0, hotY = 0;
};
const HeadlessCursorView& headlessCursor(Platform& platform);
bool headlessScreenSaverAllowed(Platform& platform);

// Replaces the display-mode list of the monitor, and makes full-screen switches
// fail with `how` (Entered: they succeed again).
void headlessSetDisplayModes(Platform& platform, const std::vector<DisplayModeInfo>& modes);
void headlessRefuseFullScreen(Platform& platform, FullScreenResult how);
// The desktop's scale the video area reports (1 unless set).
void headlessSetDisplayScale(Platform& platform, double scale);
// Gives a window another client size the way a window manager would, in any mode.
void headlessResizeByDesktop(Platform& platform, int index, int width, int height);

// Every message box shown so far, in order (tests read them).
const std::vector<MessageBoxRequest>& headlessMessageBoxes(Platform& platform);
// The answers the following message boxes give, first in first out; a box with no
// answer queued takes its default button.
void headlessQueueMessageBoxAnswer(Platform& platform, int buttonId);

// The clipboard: `hasText` false makes it hold something that is not text.
void headlessSetClipboard(Platform& platform, bool hasText, const std::string& textUtf8);

}  // namespace tamsel
