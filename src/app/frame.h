#pragma once
// One frame of the game, its pacing, and the request to quit.

#include <cstdint>
#include <string>

namespace tamsel {

struct Runtime;

// One frame: input, task passes, composition, pacing, presentation. Returns 1 when
// the program must quit, else 0.
int runFrame(Runtime& rt);

// Sleeps to the end of the frame period and keeps the frame-rate counters. Returns
// true when the next frame should skip drawing (three periods late, frame skip on).
bool paceFrame(Runtime& rt);

// Sets the stop flag and asks the main window to close without asking.
void requestQuit(Runtime& rt);

// Starts the frame clock and the frame-rate counters at the current time.
void startFrameClock(Runtime& rt);

// Writes a snapshot the command line asked for; when it cannot, says so on stderr
// (the path and why) and marks the run, which then ends with kExitCannotCreate.
void writeRequestedSnapshot(Runtime& rt, const std::string& path);

}  // namespace tamsel
