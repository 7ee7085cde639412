#pragma once
// The sound engine's part of start-up, the frame and shut-down.

#include <string>

namespace tamsel {

struct Runtime;

void registerSoundTables(Runtime& rt);
// Builds the sound tree ("ROOT" with the group "S0") and opens the output: the
// backend's device, or a silent sink that drains the mixer in real time when the
// machine has none. Opens the --audio-out file.
void openSoundDevice(Runtime& rt);
// Starts the sound thread (not for a frame-clocked output, whose passes the frame runs).
void startSoundThread(Runtime& rt);

// Every frame, after pacing: tells the engine whether sound is paused (the scripts
// paused, or the main window inactive without background play) and, on a
// frame-clocked output, pulls one frame period and runs one pass.
void advanceSoundFrame(Runtime& rt);

// Waits until the sound thread has finished, then releases the output, the tree and
// the --audio-out file. A sound error marks the run as ended by a fatal error.
// Safe to call more than once.
void stopSound(Runtime& rt);

// The text (UTF-8) of the error box for the sound error that ended the program,
// once; "" when there is none or it was taken.
std::string takeSoundErrorText(Runtime& rt);

}  // namespace tamsel
