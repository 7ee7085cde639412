#pragma once
// --record-input FILE: what the player does, written frame by frame in the --input
// format, so that a run can be replayed headless to reproduce what happened. The
// recording follows the sampled input states, so a replay gives the game the same
// states in the same frames: keys and buttons as they change, the pointer in game
// coordinates when it moves, wheel turns and the main window's close box.

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

namespace tamsel {

struct Runtime;

struct InputRecording {
  std::FILE* file = nullptr;
  std::array<uint8_t, 256> down{};  // the states last written (0x80 down)
};

// Creates the recording file, its first lines naming the seed to replay with; false
// (errno set) when it cannot be written.
bool startInputRecording(InputRecording& recording, const std::string& path, uint32_t seed);

// The changes of this frame's sampled input, for the frame about to run.
void recordInputSample(Runtime& rt);

// The main window's close box, pressed before the frame about to run.
void recordCloseBox(Runtime& rt);

void stopInputRecording(InputRecording& recording);

}  // namespace tamsel
