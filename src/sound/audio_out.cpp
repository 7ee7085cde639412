/*
 * Records the mixer's finished output as a WAV file. Opening writes a header for zero frames and
 * then installs a tap that appends the mixed blocks and counts their frames; closing removes the
 * tap first and then writes the header again with the real count. The file handle, count and
 * failure flag live in SoundState, and the mixer's lock keeps the tap apart from hooking and
 * unhooking.
 */
#include "sound/audio_out.h"

#include <cstdint>
#include <cstdio>

#include "sound/sound_state.h"
#include "sound/wav_format.h"

namespace tamsel {
namespace {

constexpr uint32_t kFrameBytes = 4;

void put16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

bool writeHeader(std::FILE* file, uint32_t rate, uint64_t frames) {
  const uint64_t dataBytes64 = frames * kFrameBytes;
  // Sizes in the header are 32-bit, so a longer recording saturates at the largest value that
  // still leaves room for the header.
  const uint32_t dataBytes = dataBytes64 > 0xFFFFFFFFu - kWavHeaderBytes ? 0xFFFFFFFFu - kWavHeaderBytes
                                                                         : static_cast<uint32_t>(dataBytes64);
  const std::vector<uint8_t> header = wavHeader({1, 2, rate, rate * kFrameBytes, kFrameBytes, 16}, dataBytes);
  return std::fseek(file, 0, SEEK_SET) == 0 && std::fwrite(header.data(), 1, header.size(), file) == header.size();
}

// The mixer's tap: runs under the mixer's lock, on whichever thread pulls.
void writeFrames(void* context, const int16_t* stereo, int frames) {
  SoundState& sound = *static_cast<SoundState*>(context);
  if (!sound.audioOut) return;
  // The samples are written little-endian whatever the machine.
  uint8_t bytes[4096];
  int done = 0;
  while (done < frames) {
    // 1024 frames of 4 bytes fill the buffer exactly; 2500 frames go out as 1024, 1024 and 452.
    const int part = frames - done < 1024 ? frames - done : 1024;
    for (int i = 0; i < part * 2; ++i) put16(bytes + 2 * i, static_cast<uint16_t>(stereo[2 * done + i]));
    if (std::fwrite(bytes, kFrameBytes, static_cast<size_t>(part), sound.audioOut) != static_cast<size_t>(part)) {
      sound.audioOutFailed = true;
    }
    done += part;
  }
  sound.audioOutFrames += static_cast<uint64_t>(frames);
}

}  // namespace

bool openAudioOut(SoundState& sound, const std::string& path) {
  sound.audioOut = std::fopen(path.c_str(), "wb");
  if (!sound.audioOut || !writeHeader(sound.audioOut, static_cast<uint32_t>(sound.mixer.outputRate), 0)) {
    if (sound.audioOut) std::fclose(sound.audioOut);
    sound.audioOut = nullptr;
    sound.audioOutFailed = true;
    return false;
  }
  sound.audioOutFrames = 0;
  // Hooked last: once the lock is released the tap may run and use the file and the count.
  std::lock_guard<std::mutex> hold(sound.mixer.lock);
  sound.mixer.tap = writeFrames;
  sound.mixer.tapContext = &sound;
  return true;
}

void closeAudioOut(SoundState& sound) {
  {
    // Taking the lock waits for a running mix to end, so the file can be finished below without
    // it.
    std::lock_guard<std::mutex> hold(sound.mixer.lock);
    sound.mixer.tap = nullptr;
    sound.mixer.tapContext = nullptr;
  }
  if (!sound.audioOut) return;
  if (!writeHeader(sound.audioOut, static_cast<uint32_t>(sound.mixer.outputRate), sound.audioOutFrames)) {
    sound.audioOutFailed = true;
  }
  if (std::fclose(sound.audioOut) != 0) sound.audioOutFailed = true;
  sound.audioOut = nullptr;
}

}  // namespace tamsel
