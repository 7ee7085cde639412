// The mixer's cost for 16 channels playing with pitch, volume and pan changes,
// as CPU time per second of audio (the goal is under 1% of a core: 10 ms), and the
// decoding of a 3-minute Ogg Vorbis stream half-buffer by half-buffer against
// vorbisfile's ov_read alone on the same bytes.
#include <benchmark/benchmark.h>

#include <vorbis/vorbisfile.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "sound/mixer.h"
#include "sound/sound_channel.h"
#include "sound/sound_files.h"
#include "sound/sound_laws.h"
#include "sound/sound_stream.h"

namespace tamsel {
namespace {

constexpr int kOutputRate = 48000;
constexpr int kBlockFrames = 1024;
constexpr int kVoices = 16;

void BM_Mix16ChannelsOneSecond(benchmark::State& state) {
  Mixer mixer;
  mixer.outputRate = kOutputRate;
  const std::vector<uint8_t> tone = test::rampFrames(2 * 44100);
  VoiceId voices[kVoices];
  for (int i = 0; i < kVoices; ++i) {
    voices[i] = createVoice(mixer, {2, 16, 4, 44100}, static_cast<int32_t>(tone.size()));
    writeVoice(mixer, voices[i], 0, tone.data(), static_cast<int32_t>(tone.size()));
    playVoice(mixer, voices[i]);
  }
  std::vector<int16_t> out(2 * kBlockFrames);
  int step = 0;
  for (auto _ : state) {
    for (int done = 0; done < kOutputRate; done += kBlockFrames) {
      // Every block every voice gets a new volume, pan and pitch, as fades and
      // scripts would give them at most.
      for (int i = 0; i < kVoices; ++i) {
        const int phase = (step + i * 37) % 512;
        setVoiceAttenuation(mixer, voices[i], volumeAttenuation(phase / 2 + 1));
        setVoicePan(mixer, voices[i], panValue(phase));
        setVoiceRate(mixer, voices[i], static_cast<uint32_t>(playbackRate(phase, 44100)));
      }
      ++step;
      mixInto(mixer, out.data(), kBlockFrames);
      benchmark::DoNotOptimize(out.data());
    }
  }
  state.SetLabel("one iteration = 1 s of 48 kHz stereo output");
}
BENCHMARK(BM_Mix16ChannelsOneSecond)->Unit(benchmark::kMillisecond);

const std::vector<uint8_t>& threeMinutes() {
  static const std::vector<uint8_t> image = test::oggTone(180.0, 44100, 2, 440.0);
  return image;
}

void BM_EngineDecodeThreeMinutes(benchmark::State& state) {
  const std::vector<uint8_t>& image = threeMinutes();
  for (auto _ : state) {
    SoundChannel channel;
    channel.fileData = image;
    channel.format = SoundFormat::OggVorbis;
    if (openStream(channel, nullptr) != 0 || seekStream(channel, 0) != 0) state.SkipWithError("open");
    channel.loopsLeft = 1;
    for (int half = 0; half < 180; ++half) {
      if (fillHalf(channel, nullptr) != 0) state.SkipWithError("fill");
    }
    benchmark::DoNotOptimize(channel.decodeBuffer.data());
  }
}
BENCHMARK(BM_EngineDecodeThreeMinutes)->Unit(benchmark::kMillisecond);

void BM_OvReadThreeMinutes(benchmark::State& state) {
  const std::vector<uint8_t>& image = threeMinutes();
  std::vector<char> buffer(44100 * 4 + 4096);
  for (auto _ : state) {
    std::FILE* memory = fmemopen(const_cast<uint8_t*>(image.data()), image.size(), "rb");
    OggVorbis_File file;
    if (ov_open_callbacks(memory, &file, nullptr, 0, OV_CALLBACKS_DEFAULT) != 0) state.SkipWithError("open");
    int section = 0;
    size_t at = 0;
    while (true) {
      const long n = ov_read(&file, buffer.data() + at, 4096, 0, 2, 1, &section);
      if (n <= 0) break;
      at = (at + static_cast<size_t>(n)) % (44100 * 4);
    }
    benchmark::DoNotOptimize(buffer.data());
    ov_clear(&file);
  }
}
BENCHMARK(BM_OvReadThreeMinutes)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tamsel

BENCHMARK_MAIN();
