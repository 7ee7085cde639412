/*
 * Encodes small layers as BMP, PNG and JPEG, checks chosen bytes of the result, then decodes it
 * and compares the pixels with the source. The source buffers use the same 4-byte layout as
 * decoded images, so at() and the fixture's pixel() can be compared as whole words. JPEG is lossy
 * and is compared within a tolerance. The last test covers the functions that write to disk and
 * their result codes.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "graphics/image_test_support.h"
#include "graphics/image_writer.h"
#include "shared/byte_reader.h"
#include "support/test_support.h"

namespace tamsel {
namespace {

// A layer-format buffer with the spare row and bytes, random pixels.
struct Pixels {
  int32_t width, height;
  std::vector<uint8_t> bytes;
  // mt19937 gives a fixed sequence for a given seed, so a failure repeats with the same pixels.
  Pixels(int32_t w, int32_t h, uint32_t seed) : width(w), height(h), bytes(pixelBufferBytes(w, h)) {
    std::mt19937 random(seed);
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
  }
  uint32_t at(int32_t x, int32_t y) const {
    uint32_t v;
    std::memcpy(&v, bytes.data() + (static_cast<size_t>(y) * width + x) * 4, 4);
    return v;
  }
};

using ImageWriterTest = test::ImageDecodeTest;

TEST_F(ImageWriterTest, BmpOfThreeByTwoHasPaddedRowsAndReadsBack) {
  Pixels layer(3, 2, 1);
  const std::vector<uint8_t> file = encodeBmp(layer.bytes.data(), 3, 2);
  // 54 header bytes plus two rows of 9 colour bytes, each padded to 12: 54 + 24 = 78.
  ASSERT_EQ(78u, file.size());
  // Each read moves the reader on, so the checks must keep the order of the header fields; the six
  // zero words end at byte 54.
  ByteReader r(file.data(), file.size());
  EXPECT_EQ("BM", r.bytes(2));
  EXPECT_EQ(78u, r.u32());
  EXPECT_EQ(0u, r.u32());
  EXPECT_EQ(54u, r.u32());
  EXPECT_EQ(40u, r.u32());
  EXPECT_EQ(3, r.i32());
  EXPECT_EQ(2, r.i32());
  EXPECT_EQ(1u, r.u16());
  EXPECT_EQ(24u, r.u16());
  for (int i = 0; i < 6; ++i) EXPECT_EQ(0u, r.u32());
  // The bottom row comes first: 9 colour bytes, 3 zero bytes.
  EXPECT_EQ(0, std::memcmp(file.data() + 54, layer.bytes.data() + 12, 3));
  EXPECT_EQ(std::vector<uint8_t>(3, 0), std::vector<uint8_t>(file.begin() + 63, file.begin() + 66));

  ASSERT_EQ(0, decode(MediaKind::Bmp, file));
  for (int y = 0; y < 2; ++y) {
    // 24 bits per pixel carry no alpha, so the random alpha must come back as 255.
    for (int x = 0; x < 3; ++x) EXPECT_EQ(layer.at(x, y) | 0xFF000000u, pixel(x, y));
  }
}

TEST_F(ImageWriterTest, PngKeepsAlphaOnlyWhenAsked) {
  Pixels layer(13, 7, 2);
  layer.bytes[3] = 0;  // one fully transparent pixel
  const std::vector<uint8_t> before = layer.bytes;
  for (bool opaque : {false, true}) {
    SCOPED_TRACE(opaque ? "opaque" : "with alpha");
    resetEngine();
    std::vector<uint8_t> file;
    ASSERT_TRUE(encodePng(layer.bytes.data(), 13, 7, opaque, 6, file));
    EXPECT_EQ(before, layer.bytes) << "the layer's pixels are left alone";
    // gAMA of 1/2.2, stored as 45455.
    const std::string text(file.begin(), file.end());
    const size_t gama = text.find("gAMA");
    ASSERT_NE(std::string::npos, gama);
    // The value follows the four letters of the chunk type, and 0xB18F is 45455. Without the
    // explicit length the first zero byte would end the string.
    EXPECT_EQ(std::string("\x00\x00\xB1\x8F", 4), text.substr(gama + 4, 4));

    ASSERT_EQ(0, decode(MediaKind::Png, file));
    // Set for the opaque file too: it keeps an alpha channel, filled with 255.
    EXPECT_EQ(1, image.useAlpha);
    int wrong = 0;
    for (int y = 0; y < 7; ++y) {
      for (int x = 0; x < 13; ++x) {
        uint32_t expected = opaque ? layer.at(x, y) | 0xFF000000u : layer.at(x, y);
        // A pixel with alpha 0 is decoded to this one value, so its original colour cannot be
        // compared.
        if (expected >> 24 == 0) expected = kTransparentPixel;
        wrong += pixel(x, y) != expected;
      }
    }
    EXPECT_EQ(0, wrong);
  }
}

TEST_F(ImageWriterTest, JpegIsBaselineColourAtTheGivenQuality) {
  // A smooth picture, so quality 100 comes back within a few levels (the colour
  // planes are subsampled by default).
  Pixels layer(24, 16, 3);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 24; ++x) {
      // The largest values are 184, 180 and, for alpha, 230, so no channel spills into the next.
      const uint32_t v = 0x00000000u | (x * 8) << 16 | (y * 12) << 8 | 100 | (x * 10u) << 24;
      std::memcpy(layer.bytes.data() + (y * 24 + x) * 4, &v, 4);
    }
  }
  std::vector<uint8_t> best, worst;
  ASSERT_TRUE(encodeJpeg(layer.bytes.data(), 24, 16, 100, best));
  ASSERT_TRUE(encodeJpeg(layer.bytes.data(), 24, 16, -5, worst));  // clamped to 1
  EXPECT_LT(worst.size(), best.size());
  const std::string text(best.begin(), best.end());
  // FF C0 marks a baseline frame, FF C2 a progressive one. In compressed data an FF byte is
  // followed by a stuffed 00, so the search does not hit there by chance.
  EXPECT_NE(std::string::npos, text.find("\xFF\xC0")) << "baseline frame";
  EXPECT_EQ(std::string::npos, text.find("\xFF\xC2"));

  ASSERT_EQ(0, decode(MediaKind::Jpeg, best));
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 24; ++x) {
      const uint32_t got = pixel(x, y), want = layer.at(x, y);
      EXPECT_EQ(0xFFu, got >> 24);
      for (int shift : {0, 8, 16}) EXPECT_NEAR(int(want >> shift & 0xFF), int(got >> shift & 0xFF), 8);
    }
  }
}

TEST_F(ImageWriterTest, FileWritersCreateTheFileOrSayTheyCannot) {
  test::TempFolder folder;
  Pixels layer(5, 4, 4);
  const uint8_t* p = layer.bytes.data();
  EXPECT_EQ(kWriteOk, writeBmpFile(*rt, p, 5, 4, folder.path() + "/a.bmp"));
  EXPECT_EQ(kWriteOk, writePngFile(*rt, p, 5, 4, false, 9, folder.path() + "/a.png"));
  EXPECT_EQ(kWriteOk, writeJpegFile(*rt, p, 5, 4, 90, folder.path() + "/a.jpg"));
  const std::vector<uint8_t> bmp = encodeBmp(p, 5, 4);
  EXPECT_EQ(std::string(bmp.begin(), bmp.end()), folder.read("a.bmp"));
  std::vector<uint8_t> png;
  // The flag has the opposite sense here: false for writePngFile gives the same bytes as true for
  // encodePng.
  ASSERT_TRUE(encodePng(p, 5, 4, true, 9, png));
  EXPECT_EQ(std::string(png.begin(), png.end()), folder.read("a.png"));
  EXPECT_EQ(std::string("\xFF\xD8", 2), folder.read("a.jpg").substr(0, 2));

  testing::internal::CaptureStderr();
  EXPECT_EQ(kWriteFileFailed, writeBmpFile(*rt, p, 5, 4, folder.path() + "/missing/a.bmp"));
  EXPECT_EQ(kWriteFileFailed, writePngFile(*rt, p, 5, 4, true, 5, folder.path() + "/missing/a.png"));
  EXPECT_EQ(kWriteFileFailed, writeJpegFile(*rt, p, 5, 4, 90, folder.path() + "/missing/a.jpg"));
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(std::string::npos, said.find("File Create Error.")) << said;
  // The folder exists, so this failure comes from the null pixels and has its own result code.
  EXPECT_EQ(kWriteEncodeFailed, writePngFile(*rt, nullptr, 5, 4, true, 5, folder.path() + "/b.png"));
}

}  // namespace
}  // namespace tamsel
