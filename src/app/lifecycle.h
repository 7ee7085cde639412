#pragma once
// Start-up, the main loop and shut-down of the program.

namespace tamsel {

struct Runtime;

// Initialises the subsystems in their fixed order. 0: ready to run frames;
// 1: the script start failed after the window exists (quit requested); -1: the
// start failed (already reported) or ended by design (/info, /tmcfg).
int startUp(Runtime& rt);

// Pumps window messages and runs frames until the program must end.
void runMainLoop(Runtime& rt);

// Handles pending desktop events and the frame's requests (closing, quitting).
void pumpMessages(Runtime& rt);

// Releases everything in order; writes the --snapshot image first.
void shutDown(Runtime& rt);

}  // namespace tamsel
