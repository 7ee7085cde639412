/*
 * Reads a WAV image held in memory and builds the header for writing one. parseWav walks the
 * chunks, checking offsets against the image size, and reads the format fields only after the walk
 * has found both chunks it needs. wavHeader lays out the same fields in the same order.
 */
#include "sound/wav_format.h"

#include <cstring>

#include "shared/byte_writer.h"

namespace tamsel {
namespace {

constexpr size_t kChunkHeader = 8;
constexpr uint32_t kShortestFormat = 14;
constexpr uint32_t kFormatWithBits = 16;

// Low byte first: 0x44 0xAC gives 0xAC44, which is 44100.
uint16_t u16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
// Each byte is widened before its shift, because a byte of 0x80 or more shifted by 24 would not
// fit a signed int.
uint32_t u32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace

int parseWav(const uint8_t* image, size_t size, WavInfo& info) {
  info = WavInfo{};
  // WaveFormat starts with tag 1, so an image refused early would otherwise look like PCM.
  info.format.formatTag = 0;
  if (!image || size < kChunkHeader) return kWavNotRiff;
  if (std::memcmp(image, "RIFF", 4) != 0) return kWavNotRiff;
  if (size < 12 || std::memcmp(image + 8, "WAVE", 4) != 0) return kWavNotWave;
  const uint8_t* format = nullptr;
  uint32_t formatBytes = 0;
  bool dataFound = false;
  size_t at = 12;
  // Room for a whole chunk header also keeps the subtraction for `available` from wrapping below
  // zero.
  while (at + kChunkHeader <= size && !(format && dataFound)) {
    const uint8_t* chunk = image + at;
    const uint32_t declared = u32(chunk + 4);
    const size_t body = at + kChunkHeader;
    const size_t available = size - body;
    if (!format && std::memcmp(chunk, "fmt ", 4) == 0) {
      // A cut format chunk is refused, while a cut data chunk is only shortened.
      if (declared > available) return kWavNoFormat;
      format = image + body;
      formatBytes = declared;
    } else if (!dataFound && std::memcmp(chunk, "data", 4) == 0) {
      dataFound = true;
      info.dataOffset = body;
      info.dataBytes = declared < available ? declared : available;
    }
    // Stopping here keeps `at` within the image.
    if (declared >= available) break;
    // A chunk of 5 bytes moves on by 6.
    at = body + declared + (declared & 1);
  }
  if (!format) return kWavNoFormat;
  if (!dataFound) return kWavNoData;
  // The fields up to blockAlign end at byte 14; the bits per sample need 16.
  if (formatBytes < kShortestFormat) return kWavInvalid;
  info.format.formatTag = u16(format);
  info.format.channels = u16(format + 2);
  info.format.sampleRate = u32(format + 4);
  info.format.averageBytesPerSecond = u32(format + 8);
  info.format.blockAlign = u16(format + 12);
  info.format.bitsPerSample = formatBytes >= kFormatWithBits ? u16(format + 14) : 0;
  // The fields are already filled, so the caller can still see the tag of a refused format.
  if (info.format.formatTag != 1) return kWavNotPcm;
  if (info.format.channels == 0 || info.format.sampleRate == 0 || info.format.blockAlign == 0) return kWavInvalid;
  return 0;
}

std::vector<uint8_t> wavHeader(const WaveFormat& format, uint32_t dataBytes) {
  ByteWriter out;
  out.raw("RIFF", 4);
  // The RIFF size leaves out its own first 8 bytes: 100 data bytes give 136.
  out.u32(dataBytes + kWavHeaderBytes - 8);
  out.raw("WAVEfmt ", 8);
  out.u32(kFormatWithBits);
  out.u16(format.formatTag);
  out.u16(format.channels);
  out.u32(format.sampleRate);
  out.u32(format.averageBytesPerSecond);
  out.u16(format.blockAlign);
  out.u16(format.bitsPerSample);
  out.raw("data", 4);
  out.u32(dataBytes);
  // A member is not moved by a plain return, so the move avoids copying the bytes.
  return std::move(out.bytes);
}

}  // namespace tamsel
