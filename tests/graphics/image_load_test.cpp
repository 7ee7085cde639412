/*
 * Loads images by name from a temporary game folder through loadLayerImage, on a headless runtime.
 * The fixture writes one-pixel BMP and PNG files in distinct colours, so the single pixel that
 * firstPixel reads tells which file was chosen. The tests cover missing files, the order of
 * extensions, name clean-up, the pacing clock and a damaged file.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>

#include "graphics/image_decode.h"
#include "graphics/image_load.h"
#include "graphics/image_writer.h"
#include "platform/headless/headless_backend.h"
#include "support/test_support.h"

namespace tamsel {
namespace {

class ImageLoadTest : public ::testing::Test {
 protected:
  void SetUp() override { rt = test::headlessRuntime(game.path()); }
  // The pixel buffer belongs to the layer and is released with free; the tests load into the same
  // layer several times, and this takes care of the last buffer.
  void TearDown() override { std::free(layer.pixels); }

  // A 1 x 1 BMP of one colour.
  static std::vector<uint8_t> bmpOf(uint32_t colour) {
    const uint32_t pixel[2] = {colour, 0};
    return encodeBmp(reinterpret_cast<const uint8_t*>(pixel), 1, 1);
  }
  // The colour has a zero top byte, but the loaded pixel is expected to be opaque: 0x123456 comes
  // back as 0xFF123456.
  static std::vector<uint8_t> pngOf(uint32_t colour) {
    const uint32_t pixel[3] = {colour, 0, 0};
    std::vector<uint8_t> out;
    encodePng(reinterpret_cast<const uint8_t*>(pixel), 1, 1, true, 6, out);
    return out;
  }

  uint32_t firstPixel() const {
    uint32_t v;
    std::memcpy(&v, layer.pixels, 4);
    return v;
  }

  std::vector<uint32_t> codes() const {
    std::vector<uint32_t> list;
    for (const auto& m : rt->errors.reported) list.push_back(m.code);
    return list;
  }

  test::TempFolder game;
  std::unique_ptr<Runtime> rt;
  Layer layer;
};

TEST_F(ImageLoadTest, MissingFilesGiveOneTransparentPixelWithoutAMessage) {
  for (const char* name : {"", "nothing", "nothing.png"}) {
    SCOPED_TRACE(name);
    // Set beforehand to show that a missing file resets the flag too.
    layer.useAlpha = 1;
    ASSERT_EQ(0, loadLayerImage(*rt, layer, name));
    EXPECT_EQ(1, layer.width);
    EXPECT_EQ(1, layer.height);
    EXPECT_EQ(0, layer.useAlpha);
    EXPECT_EQ(kTransparentPixel, firstPixel());
  }
  EXPECT_TRUE(codes().empty());
}

TEST_F(ImageLoadTest, ExtensionsAreTriedInTheConfiguredOrder) {
  game.write("img/bg.bmp", bmpOf(0x0000FF));
  game.write("img/bg.png", pngOf(0x00FF00));
  game.write("img/pic.gif.png", pngOf(0x00FF00));
  struct Case {
    std::array<uint8_t, 4> order;
    const char* name;
    uint32_t pixel;
  };
  // Code 1 finds the green PNG and code 2 the blue BMP. In the third case 9 is skipped, 3 has no
  // file for this name, and 2 then finds the BMP.
  const Case cases[] = {
      {{1, 2, 3, 4}, "img/bg", 0xFF00FF00},
      {{2, 1, 3, 4}, "img/bg", 0xFF0000FF},
      {{9, 3, 2, 1}, "IMG\\BG", 0xFF0000FF},        // unknown codes are skipped
      {{1, 2, 3, 4}, "img/x/../bg.bmp", 0xFF0000FF}, // an image extension is used as it is
      {{1, 2, 3, 4}, "./img/pic.gif", kTransparentPixel},  // not found: ".png" is not appended
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rt->settings.imageExtensionOrder = c.order;
    ASSERT_EQ(0, loadLayerImage(*rt, layer, c.name));
    EXPECT_EQ(c.pixel, firstPixel());
  }
  EXPECT_EQ("img\\bg.bmp", normaliseImageName(*rt, "./IMG/x/../Bg.BMP"));
  // The second byte of this character in Shift-JIS is 0x5C, the same as a backslash, so a clean-up
  // that went byte by byte would take it for a separator.
  EXPECT_EQ("my img\\" + test::sjis("表") + "\\a", normaliseImageName(*rt, "My Img/" + test::sjis("表") + "/A"));
}

TEST_F(ImageLoadTest, LoadingRestartsThePacingPeriod) {
  game.write("a.png", pngOf(0x123456));
  rt->app.pacing.frameClock = 5;
  ASSERT_EQ(0, loadLayerImage(*rt, layer, "a"));
  EXPECT_EQ(0xFF123456u, firstPixel());
  EXPECT_EQ(platformNow(rt->platform), rt->app.pacing.frameClock);
}

TEST_F(ImageLoadTest, ADamagedFileFailsWithItsCode) {
  // The length is given because the text holds zero bytes. After the 13-byte header, which
  // announces no colour table, '?' is no known block.
  game.write("bad.gif", std::string("GIF89a\x02\x00\x02\x00\x00\x00\x00?", 14));
  EXPECT_EQ(-1, loadLayerImage(*rt, layer, "bad.gif"));
  EXPECT_EQ(std::vector<uint32_t>{100215}, codes());
  EXPECT_TRUE(rt->app.stop);
}

}  // namespace
}  // namespace tamsel
