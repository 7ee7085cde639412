// Sprite paste and capture in software: how a layer is cut into tiles, the two
// overflow messages, and the capture's placement, opacity and seams, reached
// through the drawing and layer definition commands.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/layer_define.h"
#include "graphics/layer_draw.h"
#include "graphics/sprite_tiles.h"
#include "layer_fixture.h"
#include "platform/headless/headless_backend.h"

namespace tamsel::test {
namespace {

// The split is greedy: the largest power of two that fits is taken again and again, and the
// remainder ends in one 16 tile. So 800 gives 512, 256 and 32, while 8193 gives 8192 and then a 16
// for the single pixel left. A side may take at most 32 tiles: 530 at a limit of 16 covers 512
// pixels and returns false with 18 left over.
TEST(SplitIntoTileSides, LargestPowersOfTwoThatFitWithinTheLimit) {
  struct Case {
    int64_t extent;
    int32_t largest;
    bool fits;
    std::vector<int32_t> sides;
    int64_t rest;
  };
  // Parentheses matter here: they make 32 elements of value 16, where braces would make the two
  // elements 32 and 16.
  const std::vector<int32_t> thirtyTwoOf16(32, 16);
  const Case cases[] = {
      {800, 8192, true, {512, 256, 32}, 0},
      {5, 8192, true, {16}, 0},  // a rest below 16 still takes a 16 tile
      {8192, 8192, true, {8192}, 0},
      {8193, 8192, true, {8192, 16}, 0},
      {300, 64, true, {64, 64, 64, 64, 32, 16}, 0},  // the card's limit
      {300, 9000, true, {256, 32, 16}, 0},           // never above 8192 however large the card
      {512, 16, true, thirtyTwoOf16, 0},
      {530, 16, false, thirtyTwoOf16, 18},
      {0, 8192, true, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.extent) + " within " + std::to_string(c.largest));
    std::vector<int32_t> sides;
    // Starts at a value no case expects, so a split that never writes the rest fails even where 0
    // is right.
    int64_t rest = -1;
    EXPECT_EQ(c.fits, splitIntoTileSides(c.extent, c.largest, sides, rest));
    EXPECT_EQ(c.sides, sides);
    EXPECT_EQ(c.rest, rest);
  }
}

class SpriteTiles : public LayerFixture {
 protected:
  void SetUp() override {
    LayerFixture::SetUp();
    // Both settings need the runtime that the base SetUp prepares. The limit of 16 makes even a 20
    // pixel wide source span two tiles, which puts a seam inside a tiny image.
    rt->display.gpuDrawing = true;
    rt->display.gpuLargestTexture = 16;
  }

  // A source whose blue byte tells each pixel's place: x * 8 + y.
  Layer* source(const std::string& path, int32_t width, int32_t height) {
    Layer* layer = image(path, 0, 0, width, height, 0);
    for (int y = 0; y < height; ++y) {
      // Values stay distinct while x is below 32 and y below 8, as in the 20 by 3 sources whose
      // pixels are read back. Larger sources here run past the blue byte, but their pixels are
      // never compared.
      for (int x = 0; x < width; ++x) setPixel(*layer, x, y, 0xFF000000u | static_cast<uint32_t>(x * 8 + y));
    }
    return layer;
  }

  int paste(const std::string& from, const std::string& to) {
    LayerDrawRequest r;
    r.commandName = "LAYERDRAW";
    r.present[kDrawSource] = r.present[kDrawDestination] = r.present[kDrawSpritePaste] = true;
    r.paths[0] = from;
    r.paths[1] = to;
    r.values[kDrawSpritePaste] = 1;
    return layerDraw(*rt, r);
  }

  int capture(const std::string& path, int64_t x, int64_t y, int64_t opacity) {
    LayerDefinition d;
    d.commandName = "LAYERDEF";
    d[kDefinePath].present = true;
    d[kDefinePath].text = path;
    using Value = std::pair<int, int64_t>;
    // The first two GPU parameters carry the position in hundredths of a pixel, and opacity runs
    // up to 256 for full.
    for (auto [id, value] : {Value{kDefineCapture, 1}, Value{kDefineGpuFirst, x}, Value{kDefineGpuFirst + 1, y},
                             Value{kDefineOpacity, opacity}}) {
      d[id].present = true;
      d[id].value = value;
    }
    return defineLayer(*rt, d);
  }

  std::vector<std::string> messages() {
    std::vector<std::string> texts;
    for (const MessageBoxRequest& box : headlessMessageBoxes(rt->platform)) texts.push_back(box.textUtf8);
    return texts;
  }
};

TEST_F(SpriteTiles, TooManyTilesSayWhichSideAndKeepTheEarlierTiles) {
  source("W0/s", 20, 3);
  Layer* target = image("W0/t", 0, 0, 2, 2, 0);
  ASSERT_EQ(0, paste("s", "t"));
  // 20 pixels become a full 16 tile and a second tile that uses only the remaining 4.
  ASSERT_EQ(2u, target->spriteTiles.size());
  EXPECT_EQ(16, target->spriteTiles[1].x);
  EXPECT_EQ(4, target->spriteTiles[1].width);

  // 33 * 16 is 528 pixels, one tile more than the 32 allowed across. The tall source is 4 wide, so
  // it passes the width and is refused for its height.
  source("W0/wide", 33 * 16, 2);
  source("W0/tall", 4, 530);
  EXPECT_EQ(0, paste("wide", "t"));
  EXPECT_EQ(0, paste("tall", "t"));
  EXPECT_EQ(messages(), (std::vector<std::string>{"TXNUM Overflow Error.",
                                                  "TYNUM Overflow Error. SX = 4, SY = 530, mRest = 18"}));
  EXPECT_EQ(2u, target->spriteTiles.size());
  EXPECT_TRUE(codes().empty()) << "a message, not an error that stops the script";
}

TEST_F(SpriteTiles, CaptureDrawsTheTilesAtHundredthsOfAPixelOnOpaqueBlack) {
  source("W0/s", 20, 3);
  image("W0/t", 5, 6, 2, 2, 0);
  ASSERT_EQ(0, paste("s", "t"));
  // Cleared first so that the flag checked below can only come from the capture.
  screen().needsCompose = 0;
  // 2.5 rounds to 3, -1.5 to -1: source row 1 lands on row 0.
  ASSERT_EQ(0, capture("t", 250, -150, 256));
  // The layer is looked up after the capture, which has turned the 2 by 2 target into one of
  // screen size.
  const Layer& t = *layerOf(node("W0/t"));
  ASSERT_EQ(kScreenWidth, t.width);
  ASSERT_EQ(kScreenHeight, t.height);
  // With the offset (3, -1), source pixel (sx, sy) lands on (sx + 3, sy - 1), so (18, 1) shows
  // source (15, 2) and (19, 0) shows (16, 1).
  EXPECT_EQ(0xFF000000u | (0 * 8 + 1), pixel(t, 3, 0));
  EXPECT_EQ(0xFF000000u | (15 * 8 + 2), pixel(t, 18, 1)) << "last column of the first tile";
  EXPECT_EQ(0xFF000000u | (16 * 8 + 1), pixel(t, 19, 0)) << "first column of the second tile";
  EXPECT_EQ(0xFF000000u | (19 * 8 + 1), pixel(t, 22, 0));
  // The 20 columns cover x 3 to 22 and the two visible rows y 0 and 1. These points lie just left,
  // right and below that area, and one far from it.
  for (auto [x, y] : {std::pair{2, 0}, std::pair{23, 0}, std::pair{3, 2}, std::pair{39, 29}}) {
    EXPECT_EQ(0xFF000000u, pixel(t, x, y)) << x << ", " << y;
  }
  EXPECT_EQ(1, screen().needsCompose) << "the new size is marked in the parent";

  // Half opacity over the black: every channel halves, the alpha stays opaque.
  ASSERT_EQ(0, capture("t", 0, 0, 128));
  // Source pixel (19, 2) holds 154, which becomes 77.
  EXPECT_EQ(0xFF000000u | (19 * 8 + 2) / 2, pixel(*layerOf(node("W0/t")), 19, 2));

  // A source with alpha: its transparent pixels leave the black as it is.
  Layer& s = *layerOf(node("W0/s"));
  s.useAlpha = 1;
  // White with zero alpha: if the alpha were ignored, white would show instead of black.
  setPixel(s, 0, 0, 0x00FFFFFFu);
  ASSERT_EQ(0, paste("s", "t"));
  ASSERT_EQ(0, capture("t", 0, 0, 256));
  EXPECT_EQ(0xFF000000u, pixel(*layerOf(node("W0/t")), 0, 0));
  EXPECT_EQ(0xFF000000u | 8, pixel(*layerOf(node("W0/t")), 1, 0));
}

TEST_F(SpriteTiles, WithoutGpuDrawingNeitherDoesAnything) {
  source("W0/s", 20, 3);
  Layer* target = image("W0/t", 0, 0, 2, 2, 0x11223344u);
  rt->display.gpuDrawing = false;
  ASSERT_EQ(0, paste("s", "t"));
  EXPECT_TRUE(target->spriteTiles.empty());
  // Drawing is switched on for one paste so that tiles exist when the capture is tried without it.
  // Otherwise an empty tile list could explain why the target keeps its size and fill.
  rt->display.gpuDrawing = true;
  ASSERT_EQ(0, paste("s", "t"));
  rt->display.gpuDrawing = false;
  ASSERT_EQ(0, capture("t", 0, 0, 256));
  EXPECT_EQ(2, target->width);
  EXPECT_EQ(0x11223344u, pixel(*target, 1, 1));
}

}  // namespace
}  // namespace tamsel::test
