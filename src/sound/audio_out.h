#pragma once
// The --audio-out file: everything the output takes from the mixer, written as a
// 16-bit stereo WAV at the mixer's rate. The header's sizes are filled in when
// the file is closed.

#include <string>

namespace tamsel {

struct SoundState;

// Opens the file and hooks it to the mixer's output; false when it cannot be
// written (audioOutFailed is set).
bool openAudioOut(SoundState& sound, const std::string& path);
// Unhooks, completes the header and closes; a write that failed on the way sets
// audioOutFailed.
void closeAudioOut(SoundState& sound);

}  // namespace tamsel
