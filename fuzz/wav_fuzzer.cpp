// Feeds arbitrary bytes to the WAV reader and, when it accepts them, opens the
// stream and decodes a few halves with loops and an end position: it must refuse
// or play cleanly, never read or write outside its buffers.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_target.h"
#include "sound/sound_channel.h"
#include "sound/sound_stream.h"
#include "sound/wav_format.h"

namespace {

constexpr int kHalvesTried = 3;
// Rings of very high rates only cost memory and time here.
constexpr int64_t kLargestRateTried = 200000;

}  // namespace

TAMSEL_FUZZ_TARGET(wav) {
  tamsel::WavInfo info;
  if (tamsel::parseWav(data, size, info) != 0) return 0;
  if (info.dataOffset + info.dataBytes > size) __builtin_trap();
  if (static_cast<int64_t>(info.format.sampleRate) * info.format.blockAlign > kLargestRateTried * 8) return 0;
  tamsel::SoundChannel channel;
  channel.fileData.assign(data, data + size);
  channel.format = tamsel::SoundFormat::Wav;
  if (tamsel::openStream(channel, nullptr) != 0) return 0;
  // The last bytes steer the positions, so the corpus reaches loops and silence.
  const uint8_t steer = size > 0 ? data[size - 1] : 0;
  channel.loopsLeft = steer & 3;
  channel.endPosition = static_cast<int32_t>(channel.length * (steer >> 4) / 15);
  channel.loopStart = static_cast<int32_t>(channel.length * ((steer >> 2) & 3) / 3);
  if (tamsel::seekStream(channel, (steer & 0x80) ? -30 : 0) != 0) return 0;
  for (int i = 0; i < kHalvesTried; ++i) {
    if (tamsel::fillHalf(channel, nullptr) != 0) break;
  }
  return 0;
}
