// The frame-file format: the stored mask is the one our tool and the runtime share,
// and frames that share one stream both decode.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "graphics/animation.h"
#include "graphics/frame_file.h"
#include "graphics/image_decode.h"
#include "graphics/image_test_support.h"
#include "graphics/image_writer.h"
#include "shared/byte_reader.h"

namespace tamsel {
namespace {

// Builds frame files in memory from tiny 4 x 3 grey JPEG streams, one for colour and one for alpha
// per frame. One test reads the raw bytes back to pin the header, the stream table and the mask;
// the other edits the table and decodes through the runtime.
std::vector<uint8_t> greyStream(uint8_t sample) {
  std::vector<uint8_t> samples(4 * 3, sample), stream;
  EXPECT_TRUE(encodeJpegGrey(samples.data(), 4, 3, 100, stream));
  return stream;
}

TEST(FrameFile, StreamsAreStoredMaskedByTheirPosition) {
  const std::vector<uint8_t> colour = greyStream(10), alpha = greyStream(200);
  const uint32_t words[3] = {4, 3, 50};
  const std::vector<uint8_t> bytes = buildFrameFile({{colour, alpha}}, words);
  ByteReader r(bytes.data(), bytes.size());
  EXPECT_EQ("TMANIM", r.bytes(6));
  r.seek(8);
  EXPECT_EQ(1u, r.u32());
  EXPECT_EQ(1u, r.u32());
  EXPECT_EQ(4u, r.u32());
  EXPECT_EQ(3u, r.u32());
  EXPECT_EQ(50u, r.u32());
  r.seek(32);
  const uint32_t offset = r.u32();
  EXPECT_EQ(colour.size(), r.u32());
  EXPECT_EQ(alpha.size(), r.u32());
  ASSERT_EQ(offset + colour.size() + alpha.size(), bytes.size());
  // The mask counts from the start of each stream, not of the file: byte 0 is XORed with 101, byte
  // 1 with 138, and byte 5 with 286 % 256 = 30. The alpha stream starts again at 101.
  for (size_t k = 0; k < colour.size(); ++k) {
    ASSERT_EQ(colour[k] ^ static_cast<uint8_t>((k * 37 + 101) % 256), bytes[offset + k]) << k;
  }
  for (size_t k = 0; k < alpha.size(); ++k) {
    ASSERT_EQ(alpha[k] ^ static_cast<uint8_t>((k * 37 + 101) % 256), bytes[offset + colour.size() + k]) << k;
  }
}

using FrameFileDecodeTest = test::ImageDecodeTest;

TEST_F(FrameFileDecodeTest, FramesMaySharePixels) {
  const uint32_t words[3] = {};
  std::vector<uint8_t> bytes = buildFrameFile({{greyStream(60), greyStream(90)}, {greyStream(1), greyStream(2)}}, words);
  // Frame 1 points at frame 0's streams.
  std::memcpy(&bytes[36], &bytes[32], 4);
  // The table holds one array per field: with two frames, offsets at 32 and 36, colour sizes at 40
  // and 44, alpha sizes at 48 and 52.
  std::memcpy(&bytes[44], &bytes[40], 4);
  std::memcpy(&bytes[52], &bytes[48], 4);
  FrameFile file;
  ASSERT_TRUE(openFrameBytes(bytes, file));
  // Going back to frame 0 shows that decoding leaves the shared stored bytes intact.
  for (uint32_t frame : {0u, 1u, 0u}) {
    DecodedImage decoded;
    ASSERT_EQ(0, decodeFrame(*rt, file, frame, decoded.layer)) << frame;
    EXPECT_NEAR(60, decoded.layer.pixels[0], 1);
    EXPECT_NEAR(90, decoded.layer.pixels[3], 1);
  }
  EXPECT_TRUE(codes().empty());
}

}  // namespace
}  // namespace tamsel
