// The RIFF WAVE reader on small images built in the test.
#include <gtest/gtest.h>

#include <cstring>

#include "sound/sound_files.h"
#include "sound/wav_format.h"

namespace tamsel {
namespace {

using test::wavImage;

// Overwrites four bytes in little-endian order; the image must already reach to at + 4.
void put32At(std::vector<uint8_t>& image, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) image[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// A chunk of `size` bytes of `fill`, with its pad byte when the size is odd.
std::vector<uint8_t> chunk(const char* id, uint32_t size, uint8_t fill = 0) {
  std::vector<uint8_t> out(id, id + 4);
  // The size field leaves out the pad byte: a chunk of size 3 takes 8 + 3 + 1 = 12 bytes but
  // states 3.
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(size >> (8 * i)));
  out.insert(out.end(), size + (size & 1), fill);
  return out;
}

std::vector<uint8_t> riff(std::vector<std::vector<uint8_t>> chunks) {
  std::vector<uint8_t> out = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
  for (const auto& c : chunks) out.insert(out.end(), c.begin(), c.end());
  // The size can be filled in only once all chunks are there. It leaves out the first 8 bytes,
  // which are the RIFF id and the size field itself.
  put32At(out, 4, static_cast<uint32_t>(out.size() - 8));
  return out;
}

// A "fmt " chunk of `size` bytes: PCM, stereo, 44100 Hz, 16 bits.
std::vector<uint8_t> format(uint32_t size, uint16_t tag = 1, uint16_t channels = 2, uint32_t rate = 44100,
                            uint16_t blockAlign = 4) {
  std::vector<uint8_t> c = chunk("fmt ", size);
  uint8_t* p = c.data() + 8;
  // The byte rate is fixed at 176400 whatever rate is passed. Channels and block alignment store
  // only their low byte, so keep them below 256.
  const uint8_t fields[16] = {static_cast<uint8_t>(tag), static_cast<uint8_t>(tag >> 8),
                              static_cast<uint8_t>(channels), 0,
                              static_cast<uint8_t>(rate), static_cast<uint8_t>(rate >> 8),
                              static_cast<uint8_t>(rate >> 16), static_cast<uint8_t>(rate >> 24),
                              0x10, 0xB1, 0x02, 0x00,
                              static_cast<uint8_t>(blockAlign), 0, 16, 0};
  // A chunk shorter than 16 bytes gets only the fields that fit; in a longer one the extra bytes
  // stay zero.
  std::memcpy(p, fields, std::min<uint32_t>(size, 16));
  return c;
}

TEST(WavFormat, ReadsTheFormatAndFindsTheDataPastOddChunks) {
  const std::vector<uint8_t> image =
      riff({chunk("LIST", 3, 0x55), format(19), chunk("fact", 4), chunk("data", 6, 0x11), chunk("data", 8, 0x22)});
  WavInfo info;
  ASSERT_EQ(0, parseWav(image.data(), image.size(), info));
  EXPECT_EQ(2, info.format.channels);
  EXPECT_EQ(44100u, info.format.sampleRate);
  EXPECT_EQ(4, info.format.blockAlign);
  EXPECT_EQ(16, info.format.bitsPerSample);
  EXPECT_EQ(6u, info.dataBytes);
  EXPECT_EQ(0x11, image[info.dataOffset]) << "the first data chunk wins";
  // In order: the RIFF header, LIST (8 + 3 + pad), fmt (8 + 19 + pad), fact (8 + 4) and the header
  // of the data chunk, 72 in all.
  EXPECT_EQ(12u + 12 + 28 + 12 + 8, info.dataOffset) << "odd chunks are followed by a pad byte";
}

TEST(WavFormat, RefusesDamagedImagesWithTheirCodes) {
  struct Case {
    const char* name;
    std::vector<uint8_t> image;
    int code;
  };
  std::vector<uint8_t> notRiff = riff({format(16), chunk("data", 4)});
  notRiff[0] = 'X';
  std::vector<uint8_t> notWave = riff({format(16), chunk("data", 4)});
  notWave[8] = 'X';
  std::vector<uint8_t> formatPastEnd = riff({format(16), chunk("data", 4)});
  // Offset 16 is the size field of the fmt chunk: 12 bytes of RIFF header and the 4-byte id come
  // before it. The whole image has 48 bytes, so 400 runs past its end.
  put32At(formatPastEnd, 16, 400);
  // Each case breaks one thing in an otherwise good image, so the code can be traced to that one
  // cause. The empty image has no readable bytes at all, so the reader must check the size before
  // it looks for RIFF.
  const Case cases[] = {
      {"empty", {}, kWavNotRiff},
      {"header only", {'R', 'I', 'F', 'F'}, kWavNotRiff},
      {"not RIFF", notRiff, kWavNotRiff},
      {"not WAVE", notWave, kWavNotWave},
      {"no fmt", riff({chunk("data", 4)}), kWavNoFormat},
      {"fmt past the end", formatPastEnd, kWavNoFormat},
      {"no data", riff({format(16)}), kWavNoData},
      {"fmt too short", riff({format(12), chunk("data", 4)}), kWavInvalid},
      {"not PCM", riff({format(16, 3), chunk("data", 4)}), kWavNotPcm},
      {"zero channels", riff({format(16, 1, 0), chunk("data", 4)}), kWavInvalid},
      {"zero rate", riff({format(16, 1, 2, 0), chunk("data", 4)}), kWavInvalid},
      {"zero block alignment", riff({format(16, 1, 2, 44100, 0), chunk("data", 4)}), kWavInvalid},
  };
  for (const Case& c : cases) {
    WavInfo info;
    EXPECT_EQ(c.code, parseWav(c.image.data(), c.image.size(), info)) << c.name;
  }
}

TEST(WavFormat, DataRunningPastTheEndIsCutThere) {
  std::vector<uint8_t> image = wavImage(2, 44100, 16, std::vector<uint8_t>(40, 1));
  // Offset 40 is the size field of the data chunk, after 12 bytes of RIFF header, 24 of fmt and
  // the 4-byte id. It now claims 1000000 bytes although only 40 follow.
  put32At(image, 40, 1000000);
  WavInfo info;
  ASSERT_EQ(0, parseWav(image.data(), image.size(), info));
  EXPECT_EQ(40u, info.dataBytes);
}

}  // namespace
}  // namespace tamsel
