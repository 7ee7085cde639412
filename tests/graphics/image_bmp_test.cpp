/*
 * Builds small BMP files in memory and checks what the decoder makes of them: size, pixels and
 * alpha flag for good files, an error code and a stopped engine for damaged ones. A BmpSpec
 * describes a file, makeBmp turns it into bytes, and the fixture's decode fills image, which pixel
 * reads with y counted from the top. makeBmp does not check a spec for sense, so one builder
 * serves sound and damaged files. Cases in a loop share the fixture, hence resetEngine before each
 * decode.
 */
#include <gtest/gtest.h>

#include "graphics/image_test_support.h"
#include "shared/byte_writer.h"

namespace tamsel {
namespace {

// The tests fill this by position, so the order of the fields matters: {9, 2, 1, 0, 0, ...} is 9
// wide, 2 high, 1 bit, uncompressed, with a colour count of 0.
struct BmpSpec {
  int32_t width = 1;
  int32_t height = 1;
  uint16_t bits = 24;
  uint32_t compression = 0;
  uint32_t coloursUsed = 0;
  std::vector<uint32_t> palette;     // 0x00RRGGBB
  std::vector<uint8_t> pixelData;    // rows bottom-up, padded as stored
  int64_t dataOffset = -1;           // -1: right after the palette
};

std::vector<uint8_t> makeBmp(const BmpSpec& s) {
  // 54 is the 14-byte file header plus the 40-byte info header. A given dataOffset changes the
  // header fields but moves no data: with 10 and 16 pixel bytes the header says offset 10 and size
  // 26, while the pixels still start at byte 54.
  const uint32_t offset =
      s.dataOffset >= 0 ? static_cast<uint32_t>(s.dataOffset) : 54 + static_cast<uint32_t>(s.palette.size()) * 4;
  ByteWriter w;
  w.raw("BM");
  w.u32(offset + static_cast<uint32_t>(s.pixelData.size()));
  w.u32(0);
  w.u32(offset);
  w.u32(40);
  w.i32(s.width);
  w.i32(s.height);
  w.u16(1);
  w.u16(s.bits);
  w.u32(s.compression);
  w.zeros(12);
  w.u32(s.coloursUsed);
  w.u32(0);
  for (uint32_t c : s.palette) w.u32(c);
  w.raw(s.pixelData.data(), s.pixelData.size());
  return w.bytes;
}

using BmpDecodeTest = test::ImageDecodeTest;

TEST_F(BmpDecodeTest, EveryBitCountReadsItsRowsBottomUp) {
  struct Case {
    const char* what;
    BmpSpec spec;
    std::vector<std::vector<uint32_t>> rowsTopDown;
  };
  const uint32_t red = 0xFFFF0000, blue = 0xFF0000FF, black = 0xFF000000;
  std::vector<uint32_t> greys(256);
  for (uint32_t i = 0; i < 256; ++i) greys[i] = i * 0x010101;
  // In the 1 bit case 0x80 0x80 is stored first and so is the bottom row: index 1, seven 0s, then
  // 1 from the next byte, which is blue, seven reds, blue. In the 4 bit case 0x10 0x50 holds the
  // indices 1, 0 and 5, the last one past the two colours.
  const std::vector<Case> cases = {
      // 9 pixels cross a byte; the stride is 4 bytes.
      {"1 bit", {9, 2, 1, 0, 0, {0xFF0000, 0x0000FF}, {0x80, 0x80, 0, 0, 0x7F, 0x00, 0, 0}},
       {{red, blue, blue, blue, blue, blue, blue, blue, red}, {blue, red, red, red, red, red, red, red, blue}}},
      // 3 pixels: the last one is a high nibble alone; entries past the palette are black.
      {"4 bit", {3, 1, 4, 0, 2, {0xFF0000, 0x0000FF}, {0x10, 0x50, 0, 0}}, {{blue, red, black}}},
      {"8 bit", {2, 2, 8, 0, 0, greys, {1, 2, 0, 0, 3, 4, 0, 0}},
       {{0xFF030303, 0xFF040404}, {0xFF010101, 0xFF020202}}},
      // One pixel: 3 data bytes and 1 padding byte per row.
      {"24 bit, 1 wide", {1, 2, 24, 0, 0, {}, {0x01, 0x02, 0x03, 0xEE, 0x04, 0x05, 0x06, 0xEE}},
       {{0xFF060504}, {0xFF030201}}},
      // Alpha kept; alpha 0 becomes the transparent pixel.
      {"32 bit", {2, 1, 32, 3, 0, {}, {1, 2, 3, 0x40, 9, 9, 9, 0}}, {{0x40030201, kTransparentPixel}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    resetEngine();
    ASSERT_EQ(0, decode(MediaKind::Bmp, makeBmp(c.spec)));
    ASSERT_EQ(c.spec.width, image.width);
    ASSERT_EQ(c.spec.height, image.height);
    EXPECT_EQ(c.spec.bits == 32 ? 1 : 0, image.useAlpha);
    for (int32_t y = 0; y < image.height; ++y) {
      for (int32_t x = 0; x < image.width; ++x) EXPECT_EQ(c.rowsTopDown[y][x], pixel(x, y)) << x << "," << y;
    }
  }
}

TEST_F(BmpDecodeTest, DamagedAndUnsupportedFilesFailWithTheirCodes) {
  // Two 24-bit pixels take 6 bytes and are padded to 8, so two rows need exactly the 16 bytes
  // given; dropping one byte is enough to cut the rows short.
  const BmpSpec good{2, 2, 24, 0, 0, {}, std::vector<uint8_t>(16, 7)};
  auto with = [&](auto change) {
    BmpSpec s = good;
    change(s);
    return makeBmp(s);
  };
  std::vector<uint8_t> notBm = makeBmp(good);
  notBm[1] = 'A';
  std::vector<uint8_t> truncatedHeader = makeBmp(good);
  truncatedHeader.resize(40);
  std::vector<uint8_t> truncatedRows = makeBmp(good);
  truncatedRows.pop_back();

  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    uint32_t code;
  };
  const std::vector<Case> cases = {
      {"signature", notBm, 100070},
      {"one byte", {'B'}, 100070},
      {"data offset 10", with([](BmpSpec& s) { s.dataOffset = 10; }), 100080},
      {"width 8193", with([](BmpSpec& s) { s.width = 8193; }), 100091},
      {"height 8193", with([](BmpSpec& s) { s.height = 8193; }), 100091},
      {"top-down", with([](BmpSpec& s) { s.height = -2; }), 100092},
      {"zero width", with([](BmpSpec& s) { s.width = 0; }), 100091},
      {"negative width", with([](BmpSpec& s) { s.width = -5; }), 100091},
      {"zero height", with([](BmpSpec& s) { s.height = 0; }), 100091},
      {"compressed 8 bit", with([](BmpSpec& s) { s.bits = 8, s.compression = 1; }), 100090},
      {"compressed 4 bit", with([](BmpSpec& s) { s.bits = 4, s.compression = 2; }), 100090},
      {"header cut short", truncatedHeader, 104010},
      {"rows cut short", truncatedRows, 104010},
      {"palette past the end", with([](BmpSpec& s) { s.bits = 8, s.pixelData.resize(4); }), 104010},
      {"data offset past the end", with([](BmpSpec& s) { s.dataOffset = 0x7FFFFFF0; }), 104010},
      {"huge height, few rows", with([](BmpSpec& s) { s.height = 8192; }), 104010},
  };
  // The list compared must hold one code and no more, so a damaged file may not report a second
  // error on its way out.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    resetEngine();
    EXPECT_EQ(-1, decode(MediaKind::Bmp, c.bytes));
    EXPECT_EQ(std::vector<uint32_t>{c.code}, codes());
    EXPECT_TRUE(rt->app.stop);
  }
}

TEST_F(BmpDecodeTest, WidthLimitAndUnsupportedBitCounts) {
  // 8192 is the widest size accepted, one below the failing 8193 above; at 8 bits it is a multiple
  // of 4, so the row has no padding.
  BmpSpec wide{8192, 1, 8, 0, 1, {0x123456}, std::vector<uint8_t>(8192, 0)};
  ASSERT_EQ(0, decode(MediaKind::Bmp, makeBmp(wide)));
  EXPECT_EQ(0xFF123456u, pixel(8191, 0));

  // 16 bits per pixel: sized, nothing decoded, cleared (so transparent after loading).
  BmpSpec sixteen{3, 2, 16, 0, 0, {}, {}};
  ASSERT_EQ(0, decode(MediaKind::Bmp, makeBmp(sixteen)));
  EXPECT_EQ(3, image.width);
  EXPECT_EQ(2, image.height);
  EXPECT_EQ(kTransparentPixel, pixel(2, 1));
  EXPECT_TRUE(codes().empty());
}

}  // namespace
}  // namespace tamsel
