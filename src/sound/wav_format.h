#pragma once
// Reading a RIFF WAVE image in memory. Layout (little-endian):
//   "RIFF" u32 size "WAVE", then chunks: 4-byte id, u32 size, data, one pad byte
//   after a chunk of odd size.
//   "fmt ": u16 format tag (1 = PCM), u16 channels, u32 sample rate,
//           u32 average bytes per second, u16 block alignment, u16 bits per sample
//           (absent in a 14-byte chunk), ...
//   "data": the samples.
// The first "fmt " and the first "data" chunk count; the walk stops at the end of
// the image even when the RIFF size says more.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tamsel {

// Codes of a refused image (positive; the sound engine returns them negated).
constexpr int kWavOpenFailed = 10030;
constexpr int kWavNotRiff = 10040;
constexpr int kWavNotWave = 10050;
constexpr int kWavNoFormat = 10060;
constexpr int kWavNoData = 10080;
constexpr int kWavInvalid = 10090;  // "fmt " too short, or zero channels, rate or block alignment
constexpr int kWavNotPcm = 10200;

// The "fmt " fields a sound's PCM format is described by.
struct WaveFormat {
  uint16_t formatTag = 1;
  uint16_t channels = 0;
  uint32_t sampleRate = 0;
  uint32_t averageBytesPerSecond = 0;
  uint16_t blockAlign = 0;
  uint16_t bitsPerSample = 0;
};

struct WavInfo {
  WaveFormat format;
  size_t dataOffset = 0;  // of the first sample byte in the image
  size_t dataBytes = 0;   // a data chunk running past the end of the image is cut there
};

// 0 with `info` filled, or one of the codes above.
int parseWav(const uint8_t* image, size_t size, WavInfo& info);

constexpr uint32_t kWavHeaderBytes = 44;

// The header of an image with one 16-byte "fmt " chunk and a data chunk of
// `dataBytes` bytes, which follow it.
std::vector<uint8_t> wavHeader(const WaveFormat& format, uint32_t dataBytes);

}  // namespace tamsel
