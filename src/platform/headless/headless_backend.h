#pragma once
// The headless backend: windows exist only as records, dialogs go to stderr with
// their default answer, and the clock is virtual. The virtual clock starts at
// 10000 ms and moves only when the engine sleeps (frame pacing), so a run with the
// same input repeats exactly. Tests may move it by hand to simulate stalls.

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

// Every message box shown so far, in order (tests read them).
const std::vector<MessageBoxRequest>& headlessMessageBoxes(Platform& platform);

}  // namespace tamsel
