/*
 * Builds small PNG files in memory from recipes, decodes them through the shared fixture and
 * compares pixels, alpha use and reported codes with known values. Expected pixels are words of
 * the form 0xAARRGGBB. The loops call resetEngine() before each decode, because the fixture holds
 * one image and one list of codes that would otherwise carry over.
 */
#include <gtest/gtest.h>
#include <png.h>

#include "graphics/image_test_support.h"
#include "graphics/png_test_files.h"

namespace tamsel {
namespace {

using test::encodePngForTest;
using test::PngRecipe;

// An RGB image of 8 bits per channel: 11 x 9, varied colours.
PngRecipe rgbImage(bool interlaced, int bitDepth) {
  PngRecipe s;
  s.width = 11;
  s.height = 9;
  s.bitDepth = bitDepth;
  s.interlaced = interlaced;
  for (uint32_t y = 0; y < s.height; ++y) {
    std::vector<uint8_t> row;
    for (uint32_t x = 0; x < s.width; ++x) {
      // At the largest x of 10 and y of 8 the products are 230, 232 and 80, so none wraps.
      const uint8_t c[3] = {static_cast<uint8_t>(x * 23), static_cast<uint8_t>(y * 29), static_cast<uint8_t>(x * y)};
      for (uint8_t v : c) {
        row.push_back(v);
        // PNG stores the high byte first, so v stays the significant one. The complement shows how
        // the depth is reduced: v = 0 is stored as 00 FF, which gives 0 when the low byte is
        // dropped but 1 when rounded.
        if (bitDepth == 16) row.push_back(static_cast<uint8_t>(~v));  // the low byte goes away
      }
    }
    s.rows.push_back(row);
  }
  return s;
}

using PngDecodeTest = test::ImageDecodeTest;

TEST_F(PngDecodeTest, SixteenBitAndInterlacedImagesEqualThePlainForm) {
  ASSERT_EQ(0, decode(MediaKind::Png, encodePngForTest(rgbImage(false, 8))));
  EXPECT_EQ(0, image.useAlpha);
  // The channels are 115, 87 and 15, so the word is 0xFF73570F; this fixes the channel order
  // before other forms are compared.
  EXPECT_EQ(0xFF000000u | (5 * 23) << 16 | (3 * 29) << 8 | 15, pixel(5, 3));
  // A copy is needed because resetEngine() frees image.pixels.
  const std::vector<uint8_t> plain(image.pixels, image.pixels + 11 * 9 * 4);
  for (auto [interlaced, depth] : {std::pair{true, 8}, std::pair{false, 16}, std::pair{true, 16}}) {
    SCOPED_TRACE(testing::Message() << "interlaced " << interlaced << ", " << depth << " bits");
    resetEngine();
    ASSERT_EQ(0, decode(MediaKind::Png, encodePngForTest(rgbImage(interlaced, depth))));
    EXPECT_EQ(plain, std::vector<uint8_t>(image.pixels, image.pixels + 11 * 9 * 4));
  }
}

TEST_F(PngDecodeTest, ColourTypesAndTheirAlpha) {
  struct Case {
    const char* what;
    PngRecipe spec;
    std::vector<uint32_t> pixels;  // the first row
    uint8_t useAlpha;
  };
  auto spec = [](uint32_t width, int colourType, int bitDepth, std::vector<uint8_t> row) {
    PngRecipe s;
    s.width = width;
    s.colourType = colourType;
    s.bitDepth = bitDepth;
    s.rows = {row};
    return s;
  };
  PngRecipe palette = spec(3, PNG_COLOR_TYPE_PALETTE, 8, {0, 1, 2});
  palette.palette = {{10, 20, 30}, {40, 50, 60}, {70, 80, 90}};
  // Entries go by palette index: 0 is fully transparent, 1 about half, and 2 has no entry and so
  // stays opaque.
  palette.transparency = {0, 128};
  // Indices are packed from the high bits down: 10, 01, 00 select entries 2, 1 and 0, and the last
  // two bits are padding.
  PngRecipe twoBitPalette = spec(3, PNG_COLOR_TYPE_PALETTE, 2, {0b10010000});
  twoBitPalette.palette = palette.palette;
  PngRecipe greyKey = spec(2, PNG_COLOR_TYPE_GRAY, 8, {7, 9});
  greyKey.transparency = {9};
  PngRecipe rgbKey = spec(2, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3, 4, 5, 6});
  rgbKey.transparency = {4, 5, 6};

  const std::vector<Case> cases = {
      {"RGBA", spec(2, PNG_COLOR_TYPE_RGB_ALPHA, 8, {1, 2, 3, 200, 4, 5, 6, 0}), {0xC8010203, kTransparentPixel}, 1},
      {"grey with alpha", spec(2, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {7, 99, 8, 255}), {0x63070707, 0xFF080808}, 1},
      {"grey 8 bit", spec(2, PNG_COLOR_TYPE_GRAY, 8, {7, 250}), {0xFF070707, 0xFFFAFAFA}, 0},
      {"grey 1 bit", spec(2, PNG_COLOR_TYPE_GRAY, 1, {0b01000000}), {0xFF000000, 0xFFFFFFFF}, 0},
      // tRNS gives alpha bytes, but alpha stays unused for these types.
      {"palette with tRNS", palette, {kTransparentPixel, 0x8028323C, 0xFF46505A}, 0},
      {"2-bit palette", twoBitPalette, {0xFF46505A, 0xFF28323C, 0xFF0A141E}, 0},
      {"grey with a tRNS key", greyKey, {0xFF070707, kTransparentPixel}, 0},
      {"RGB with a tRNS key", rgbKey, {0xFF010203, kTransparentPixel}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    resetEngine();
    ASSERT_EQ(0, decode(MediaKind::Png, encodePngForTest(c.spec)));
    // A wrong width must end the test here, since pixel() checks no bounds and the loop below runs
    // to the expected count.
    ASSERT_EQ(static_cast<int32_t>(c.pixels.size()), image.width);
    EXPECT_EQ(c.useAlpha, image.useAlpha);
    for (size_t x = 0; x < c.pixels.size(); ++x) EXPECT_EQ(c.pixels[x], pixel(static_cast<int32_t>(x), 0)) << x;
  }
}

TEST_F(PngDecodeTest, GammaIsCorrectedForAScreenOf2_2) {
  PngRecipe s;
  s.width = 1;
  s.colourType = PNG_COLOR_TYPE_GRAY;
  s.rows = {{128}};
  // File gamma times screen gamma is 1, so 128 must come back unchanged as 0x80.
  s.gamma = 1 / 2.2;
  ASSERT_EQ(0, decode(MediaKind::Png, encodePngForTest(s)));
  EXPECT_EQ(0xFF808080u, pixel(0, 0));
  s.gamma = 1.0;  // linear data: brightened, 255 * (128 / 255)^(1 / 2.2) = 186
  ASSERT_EQ(0, decode(MediaKind::Png, encodePngForTest(s)));
  EXPECT_NEAR(186, pixel(0, 0) & 0xFF, 1);
}

TEST_F(PngDecodeTest, DamagedFilesFailWithTheirCodes) {
  const std::vector<uint8_t> good = encodePngForTest(rgbImage(false, 8));
  PngRecipe wide;
  wide.width = 8193;
  wide.colourType = PNG_COLOR_TYPE_GRAY;
  wide.rows = {std::vector<uint8_t>(8193, 1)};
  std::vector<uint8_t> badCrc = good;
  // The closing IEND chunk takes 12 bytes and the CRC before it 4, so this changes chunk data and
  // that CRC no longer matches.
  badCrc[good.size() - 20] ^= 0x55;  // inside the image data
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    uint32_t code;
  };
  const std::vector<Case> cases = {
      {"empty", {}, 104010},
      {"not a PNG", {'G', 'I', 'F', '8', '9', 'a', 0, 0}, 104010},
      {"cut in the header", {good.begin(), good.begin() + 20}, 104010},
      {"cut in the image data", {good.begin(), good.end() - 30}, 104010},
      {"damaged image data", badCrc, 104010},
      {"8193 wide", encodePngForTest(wide), 100091},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    resetEngine();
    EXPECT_EQ(-1, decode(MediaKind::Png, c.bytes));
    // Comparing the whole list also fails if a code is reported twice or another follows it.
    EXPECT_EQ(std::vector<uint32_t>{c.code}, codes());
  }
}

}  // namespace
}  // namespace tamsel
