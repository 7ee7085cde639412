#include <vector>

#include "platform/headless/headless_state.h"

namespace tamsel::headless {
namespace {

// The null sink runs at the rate most sound files have, so that a tone is played
// without resampling when nothing changes its frequency.
constexpr int kSinkRate = 44100;

bool openOutput(Platform& p, AudioPull pull, void* context, int& rate, std::string&) {
  HeadlessAudio& audio = data(p).audio;
  audio.pull = pull;
  audio.context = context;
  audio.fraction = 0;
  rate = kSinkRate;
  return true;
}

void closeOutput(Platform& p) { data(p).audio = HeadlessAudio{}; }

void advanceOutput(Platform& p, uint32_t milliseconds) {
  HeadlessAudio& audio = data(p).audio;
  if (!audio.pull) return;
  const uint64_t total = static_cast<uint64_t>(milliseconds) * kSinkRate + audio.fraction;
  const int frames = static_cast<int>(total / 1000);
  audio.fraction = static_cast<uint32_t>(total % 1000);
  if (frames == 0) return;
  audio.scratch.resize(static_cast<size_t>(frames) * 2);
  audio.pull(audio.context, audio.scratch.data(), frames);
}

}  // namespace

const AudioArea kAudio = {
    .openOutput = openOutput,
    .closeOutput = closeOutput,
    .clockedByFrames = true,
    .advanceOutput = advanceOutput,
};

}  // namespace tamsel::headless
