#pragma once
// Sound files made in memory for tests and benchmarks: PCM WAV images with chosen
// headers and samples, and Ogg Vorbis streams of a tone.

#include <cstdint>
#include <string>
#include <vector>

namespace tamsel::test {

// A RIFF WAVE image: "fmt " (16 bytes, or `formatBytes`) and "data" with `data`.
std::vector<uint8_t> wavImage(uint16_t channels, uint32_t rate, uint16_t bits, const std::vector<uint8_t>& data,
                              uint16_t formatTag = 1);

// 16-bit stereo frames whose left and right samples are frame index % 30000 + 1
// and its negation: never zero, and each frame tells where it came from.
std::vector<uint8_t> rampFrames(int frames);
// rampFrames as a 44.1 kHz WAV image.
std::vector<uint8_t> rampWav(int milliseconds);

// A sine tone of `hertz` as an Ogg Vorbis stream (quality 0.4), serial `serial`.
std::vector<uint8_t> oggTone(double seconds, int rate, int channels, double hertz, int serial = 1);

// Sample value of rampFrames' frame `frame`, left channel.
inline int16_t rampSample(int64_t frame) { return static_cast<int16_t>(frame % 30000 + 1); }

}  // namespace tamsel::test
