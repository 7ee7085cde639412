// The layer drawing operations on small layers: the filters' fixed points, crops,
// rotations, canvas margins, masks, transfers, swaps, every error code, and input
// that reaches outside the layers.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "graphics/draw_operations.h"
#include "graphics/layer_draw.h"
#include "layer_fixture.h"

namespace tamsel::test {
namespace {

// SetUp gives each test a 4 x 3 layer "W0/a", which draw() takes as its source unless told
// otherwise. The tests hold layer pointers across draws, so they rely on an operation changing a
// layer's pixels and size while its record stays in place.
class LayerDraw : public LayerFixture {
 protected:
  void SetUp() override {
    LayerFixture::SetUp();
    a = image("W0/a", 0, 0, 4, 3, 0xFF000000u);
    for (int y = 0; y < 3; ++y) {
      // The product stays below the modulus, at most 220 * 0x010203 = 14531220, so the colours
      // differ from pixel to pixel and the alpha stays FF. Pixel (1, 1) gets 80 * 0x010203 =
      // 0x50A0F0.
      for (int x = 0; x < 4; ++x) setPixel(*a, x, y, 0xFF000000u | static_cast<uint32_t>(x * 60 + y * 20) * 0x010203u % 0xFFFFFFu);
    }
  }

  // One command: the source path, the numeric arguments, and optionally destinations.
  int draw(std::initializer_list<std::pair<int, int64_t>> values, const std::string& source = "a",
           const std::string& destination = "", const std::string& second = "") {
    LayerDrawRequest r;
    r.commandName = "LAYERDRAW";
    for (int id = 0; id < kDrawArgumentCount; ++id) r.names[static_cast<size_t>(id)] = "arg" + std::to_string(id);
    r.present[kDrawSource] = true;
    r.paths[0] = source;
    if (!destination.empty()) r.present[kDrawDestination] = true, r.paths[1] = destination;
    if (!second.empty()) r.present[kDrawSecondDestination] = true, r.paths[2] = second;
    for (auto [id, value] : values) {
      // Giving an id marks it present even with the value 0, so {kDrawLeft, 0} is not the same as
      // leaving the argument out.
      r.present[static_cast<size_t>(id)] = true;
      r.values[static_cast<size_t>(id)] = value;
    }
    return layerDraw(*rt, r);
  }

  std::vector<uint32_t> pixels(const Layer& layer) {
    std::vector<uint32_t> v(static_cast<size_t>(layer.width) * layer.height);
    std::memcpy(v.data(), layer.pixels, v.size() * 4);
    return v;
  }

  Layer* layer(const std::string& name) { return layerOf(node("W0/" + name)); }

  Layer* a = nullptr;
};

TEST_F(LayerDraw, FiltersAtTheirFixedPoints) {
  struct Case {
    const char* name;
    int selector;
    int64_t p;
    uint32_t in, out;
  };
  // The alpha byte passes through unchanged, as the rows with alpha 80, 40 and 7F show. For
  // brightness 0, F0 - 80 = 70 while 10 - 80 stops at 00. For saturation 256, 40 and 80 lie 20
  // away from the middle 60 and move to 20 and A0.
  const Case cases[] = {
      {"brightness 128 keeps", kDrawBrightness, 128, 0x80102030u, 0x80102030u},
      {"brightness 0 subtracts 128", kDrawBrightness, 0, 0x80F01090u, 0x80700010u},
      {"threshold 0 whitens", kDrawThreshold, 0, 0x40000000u, 0x40FFFFFFu},
      {"threshold 256 blackens", kDrawThreshold, 256, 0x40FFFFFFu, 0x40000000u},
      {"tone 808080 keeps", kDrawTone, 0x808080, 0xFF123456u, 0xFF123456u},
      {"tone FF0000 raises red, lowers the others", kDrawTone, 0xFF0000, 0xFF808080u, 0xFFFE0000u},
      {"saturation 128 keeps", kDrawSaturation, 128, 0xFF205080u, 0xFF205080u},
      {"saturation 0 greys", kDrawSaturation, 0, 0xFF205080u, 0xFF505050u},
      {"saturation 256 doubles the distance", kDrawSaturation, 256, 0xFF406080u, 0xFF2060A0u},
      {"negative", kDrawNegative, 0, 0x7F00FF10u, 0x7FFF00EFu},
      {"sepia of white", kDrawSepia, 0, 0xFFFFFFFFu, 0xFFFFFED2u},
  };
  for (const Case& c : cases) {
    // 16 is the row length in bytes, 4 pixels of 4 bytes. Refilling for each case keeps the
    // results from building on each other.
    fillPixels(a->pixels, 16, 4, 3, c.in);
    ASSERT_EQ(0, draw({{c.selector, 1}, {kDrawParameter, c.p}})) << c.name;
    ASSERT_EQ(4, a->width) << c.name;
    for (uint32_t v : pixels(*a)) ASSERT_EQ(c.out, v) << c.name << std::hex << " got " << v;
  }
  EXPECT_TRUE(codes().empty());
}

TEST_F(LayerDraw, AFilterOnARectangleCropsTheLayerOrFillsTheDestination) {
  const uint32_t corner = pixel(*a, 1, 1);
  // Both ends of the rectangle belong to it: columns 1 to 2 and rows 1 to 2 make 2 x 2.
  ASSERT_EQ(0, draw({{kDrawNegative, 1}, {kDrawLeft, 1}, {kDrawTop, 1}, {kDrawRight, 2}, {kDrawBottom, 2}}));
  EXPECT_EQ(2, a->width);
  EXPECT_EQ(2, a->height);
  // The XOR inverts the three colour bytes and keeps the alpha: 0xFF50A0F0 becomes 0xFFAF5F0F.
  EXPECT_EQ(corner ^ 0x00FFFFFFu, pixel(*a, 0, 0));

  // Threshold keeps the layer's size; with a destination the source stays as it was.
  const std::vector<uint32_t> before = pixels(*a);
  // Right 0 limits the filter to column 0, so in "t" column 0 is white and column 1 is a plain
  // copy. The draw itself creates "t".
  ASSERT_EQ(0, draw({{kDrawThreshold, 1}, {kDrawParameter, 0}, {kDrawRight, 0}}, "a", "t"));
  const Layer* t = layer("t");
  ASSERT_NE(nullptr, t);
  EXPECT_EQ(2, t->width);
  EXPECT_EQ(0xFF000000u | 0xFFFFFFu, pixel(*t, 0, 1));
  EXPECT_EQ(before[1], pixel(*t, 1, 0));
  EXPECT_EQ(before, pixels(*a));
}

TEST_F(LayerDraw, RotationsByWholeTurnsQuarterTurnsAndFortyFive) {
  Layer* r = image("W0/r", 0, 0, 9, 5, 0xFF000000u);
  const std::vector<uint32_t> original = pixels(*r);
  ASSERT_EQ(0, draw({{kDrawRotate, 1}, {kDrawParameter, 360}}, "r"));
  EXPECT_EQ(original, pixels(*r));
  EXPECT_EQ(0, r->useAlpha);

  // A mark right of the centre (4, 2) moves above it; the corners are outside the
  // turned image.
  fillPixels(r->pixels, 36, 9, 5, 0xFF000000u);
  setPixel(*r, 5, 2, 0xFFFF0000u);
  ASSERT_EQ(0, draw({{kDrawRotate, 2}, {kDrawParameter, 90}}, "r"));
  EXPECT_EQ(1, r->useAlpha);
  std::vector<std::pair<int, int>> marks;
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 9; ++x) {
      if (pixel(*r, x, y) == 0xFFFF0000u) marks.emplace_back(x, y);
    }
  }
  ASSERT_EQ(1u, marks.size());
  EXPECT_EQ(4, marks[0].first);
  EXPECT_LT(marks[0].second, 2);
  // The canvas stays 9 x 5 while the turned image is only 5 wide, so the outer columns on both
  // sides are left empty.
  EXPECT_EQ(0u, pixel(*r, 0, 0));
  EXPECT_EQ(0u, pixel(*r, 8, 4));

  // A negative angle turns the other way: -270 is 90.
  Layer* s = image("W0/s", 0, 0, 9, 5, 0xFF000000u);
  setPixel(*s, 5, 2, 0xFFFF0000u);
  ASSERT_EQ(0, draw({{kDrawRotate, 1}, {kDrawParameter, -270}}, "s"));
  EXPECT_EQ(pixels(*r), pixels(*s));

  fillPixels(r->pixels, 36, 9, 5, 0xFF00FF00u);
  ASSERT_EQ(0, draw({{kDrawRotate, 1}, {kDrawParameter, 45}}, "r"));
  // Column 8 is 4 right of the centre. Turned back by 45 degrees, pixel (8, 2) falls about 2.8
  // columns and 2.8 rows from the centre, beyond the 2 rows the image has on either side.
  for (int y = 0; y < 5; ++y) EXPECT_EQ(0u, pixel(*r, 8, y)) << y;
  EXPECT_EQ(0xFF00FF00u, pixel(*r, 4, 2));
}

TEST_F(LayerDraw, CanvasMarginsCropGrowAndRefuseAnEmptyCanvas) {
  Layer* m = image("W0/m", 0, 0, 20, 20, 0xFF112233u);
  const std::vector<uint32_t> original = pixels(*m);
  ASSERT_EQ(0, draw({{kDrawMargins, 1}, {kDrawLeft, 0}, {kDrawTop, 0}, {kDrawRight, 0}, {kDrawBottom, 0}}, "m"));
  EXPECT_EQ(original, pixels(*m));
  EXPECT_EQ(0, m->useAlpha);

  // A positive margin adds and a negative one cuts: 20 + 2 = 22 columns and 20 - 1 = 19 rows. The
  // sides left out keep their edge.
  ASSERT_EQ(0, draw({{kDrawMargins, 1}, {kDrawLeft, 2}, {kDrawTop, -1}}, "m"));
  EXPECT_EQ(22, m->width);
  EXPECT_EQ(19, m->height);
  EXPECT_EQ(kTransparentPixel, pixel(*m, 1, 0));
  EXPECT_EQ(0xFF112233u, pixel(*m, 2, 0));
  EXPECT_EQ(1, m->useAlpha);

  Layer* n = image("W0/n", 0, 0, 20, 20, 0xFF112233u);
  EXPECT_EQ(-1, draw({{kDrawMargins, 1}, {kDrawLeft, -10}, {kDrawTop, -10}, {kDrawRight, -10}, {kDrawBottom, -10}},
                     "n"));
  EXPECT_EQ(20, n->width);
  EXPECT_TRUE(rt->app.stop);
}

TEST_F(LayerDraw, MasksAndTransfers) {
  // A layer's difference mask with itself is all zero.
  ASSERT_EQ(0, draw({{kDrawDifferenceMask, 1}}, "a", "a"));
  for (uint32_t v : pixels(*a)) EXPECT_EQ(0u, v);
  EXPECT_EQ(1, a->useAlpha);

  Layer* s = image("W0/s", 0, 0, 2, 2, 0xFF0000FFu);
  Layer* d = image("W0/d", 0, 0, 3, 3, 0xFF00FF00u);
  setPixel(*d, 1, 1, 0xFF0000FFu);
  // Left and top place the source in the destination. s (0, 0) meets the equal blue at d (1, 1),
  // which stays; s (1, 1) meets green at d (2, 2), which is cleared; d (0, 0) is not covered.
  ASSERT_EQ(0, draw({{kDrawEqualityMask, 1}, {kDrawLeft, 1}, {kDrawTop, 1}}, "s", "d"));
  EXPECT_EQ(0xFF0000FFu, pixel(*d, 1, 1));
  EXPECT_EQ(0u, pixel(*d, 2, 2));
  EXPECT_EQ(0xFF00FF00u, pixel(*d, 0, 0));

  // Paste over with opacity 0 changes nothing, not even the alpha flag.
  Layer* e = image("W0/e", 0, 0, 3, 3, 0xFF00FF00u);
  s->opacity = 0;
  ASSERT_EQ(0, draw({{kDrawPasteOver, 1}}, "s", "e"));
  EXPECT_EQ(0xFF00FF00u, pixel(*e, 0, 0));
  EXPECT_EQ(0, e->useAlpha);
  s->opacity = 256;
  // At (-1, 2) only s (1, 0) falls inside, on e (0, 2); the rest is cut off at the left and below.
  ASSERT_EQ(0, draw({{kDrawPasteOver, 1}, {kDrawLeft, -1}, {kDrawTop, 2}}, "s", "e"));
  EXPECT_EQ(0xFF0000FFu, pixel(*e, 0, 2));
  EXPECT_EQ(0xFF00FF00u, pixel(*e, 1, 2));
  EXPECT_EQ(1, e->useAlpha);

  // Cross-fade weight 255 + 1 takes destination 1 wholly; outside it, transparent black.
  image("W0/f", 0, 0, 1, 1, 0xFFFFFFFFu);
  Layer* g = image("W0/g", 0, 0, 3, 3, 0x12345678u);
  // "s" and "f" are blended into "g". The 2 x 2 source sets the written area: (1, 0) lies in it
  // but outside the 1 x 1 "f", and (2, 2) lies beyond it and keeps its old value.
  ASSERT_EQ(0, draw({{kDrawCrossFade, 1}, {kDrawParameter, 255}}, "s", "f", "g"));
  EXPECT_EQ(0xFFFFFFFFu, pixel(*g, 0, 0));
  EXPECT_EQ(0u, pixel(*g, 1, 0));
  EXPECT_EQ(0x12345678u, pixel(*g, 2, 2));
  EXPECT_EQ(1, g->useAlpha);
}

TEST_F(LayerDraw, FillsCopiesSwapsAndTrim) {
  // The selector's value is the alpha to write. Left 1 and right 1 cover column 1 alone, over all
  // rows.
  ASSERT_EQ(0, draw({{kDrawFillAlpha, 0x80}, {kDrawLeft, 1}, {kDrawRight, 1}}));
  EXPECT_EQ(4, a->width);
  EXPECT_EQ(0x80u, pixel(*a, 1, 2) >> 24);
  EXPECT_EQ(0xFFu, pixel(*a, 0, 2) >> 24);
  EXPECT_EQ(1, a->useAlpha);
  ASSERT_EQ(0, draw({{kDrawFillPixel, 0xFF123456}}));
  EXPECT_EQ(0xFF123456u, pixel(*a, 3, 2));
  EXPECT_EQ(0, a->useAlpha);
  // Only the lower 24 bits count here: the 7F is dropped and the alpha stays FF. With just a top
  // given, the rectangle runs from row 2 to the last row.
  ASSERT_EQ(0, draw({{kDrawFillColour, 0x7F654321}, {kDrawTop, 2}}));
  EXPECT_EQ(0xFF654321u, pixel(*a, 0, 2));
  EXPECT_EQ(0xFF123456u, pixel(*a, 0, 1));

  // Trim to the visible pixels on the flagged sides only.
  Layer* t = image("W0/t", 0, 0, 6, 5, 0u);
  setPixel(*t, 2, 1, 0xFF000001u);
  setPixel(*t, 3, 3, 0x01000002u);
  // Bits 8, 2 and 1 trim left, right and top here: columns 2 to 3 remain and row 1 becomes the
  // first. The bottom bit 4 is missing, so rows 1 to 4 give a height of 4. Alpha 01 already counts
  // as visible, or the width would be 1.
  ASSERT_EQ(0, draw({{kDrawTrim, 1}, {kDrawParameter, 8 | 2 | 1}}, "t"));
  EXPECT_EQ(2, t->width);
  EXPECT_EQ(4, t->height);
  EXPECT_EQ(0xFF000001u, pixel(*t, 0, 0));
  // Nothing visible: the layer stays as it is.
  Layer* u = image("W0/u", 0, 0, 3, 2, 0u);
  ASSERT_EQ(0, draw({{kDrawTrim, 1}, {kDrawParameter, 15}}, "u"));
  EXPECT_EQ(3, u->width);

  a->opacity = 99;
  a->x = 7;
  // Left 2 takes columns 2 to 3. The position x is copied as 7, without adding that offset.
  ASSERT_EQ(0, draw({{kDrawCopyWithAttributes, 1}, {kDrawLeft, 2}}, "a", "c"));
  const Layer* c = layer("c");
  EXPECT_EQ(2, c->width);
  EXPECT_EQ(99, c->opacity);
  EXPECT_EQ(7, c->x);

  // The nodes are looked up before the swap, because afterwards the same paths lead to the other
  // node.
  TreeNode* an = node("W0/a");
  TreeNode* cn = node("W0/c");
  const int64_t priorityA = an->priority, priorityC = cn->priority;
  ASSERT_EQ(0, draw({{kDrawSwapWithAttributes, 1}}, "a", "c"));
  EXPECT_EQ("c", an->name);
  EXPECT_EQ("a", cn->name);
  EXPECT_EQ(priorityC, an->priority);
  EXPECT_EQ(priorityA, cn->priority);
  EXPECT_EQ(layerOf(cn), layer("a"));
}

TEST_F(LayerDraw, MosaicShuffleAndBlur) {
  Layer* m = image("W0/m", 0, 0, 5, 1, 0u);
  for (int x = 0; x < 5; ++x) setPixel(*m, x, 0, 0x10000000u * static_cast<uint32_t>(x) + static_cast<uint32_t>(x * 10));
  // Blocks of 2 meet at column (4 + 1) / 2 = 2: [0, 2), [2, 4), [4, 5); alpha stays.
  ASSERT_EQ(0, draw({{kDrawMosaic, 1}, {kDrawParameter, 2}}, "m"));
  // The colour averages are (0 + 10) / 2 = 5, (20 + 30) / 2 = 25 = 0x19, and 40 = 0x28 for the
  // last column on its own.
  const uint32_t expected[5] = {5, 0x10000005u, 0x20000019u, 0x30000019u, 0x40000028u};
  for (int x = 0; x < 5; ++x) EXPECT_EQ(expected[x], pixel(*m, x, 0)) << x;

  // The generator's first outputs from state 0, as every such generator gives them.
  uint32_t state = 0;
  EXPECT_EQ(38u, nextPixelRandom(state));
  EXPECT_EQ(7719u, nextPixelRandom(state));

  // Shuffling moves colours between pixels but keeps every alpha byte and the
  // colours themselves, and the same seed shuffles the same way.
  Layer* s = image("W0/s", 0, 0, 7, 6, 0u);
  for (int i = 0; i < 42; ++i) setPixel(*s, i % 7, i / 7, static_cast<uint32_t>(i) << 24 | static_cast<uint32_t>(i));
  rt->graphics.pixelRandomState = 5;
  ASSERT_EQ(0, draw({{kDrawShuffle, 1}, {kDrawParameter, 6}}, "s", "s1"));
  // The first shuffle may have moved the state on, so it is set again to start the second from the
  // same point.
  rt->graphics.pixelRandomState = 5;
  ASSERT_EQ(0, draw({{kDrawShuffle, 1}, {kDrawParameter, 6}}, "s", "s2"));
  EXPECT_EQ(pixels(*layer("s1")), pixels(*layer("s2")));
  std::vector<uint32_t> colours;
  for (uint32_t v : pixels(*layer("s1"))) colours.push_back(v & 0xFFFFFFu);
  std::sort(colours.begin(), colours.end());
  for (int i = 0; i < 42; ++i) {
    // After sorting, the colours must be 0 to 41 again, so none is lost or doubled.
    EXPECT_EQ(static_cast<uint32_t>(i), colours[static_cast<size_t>(i)]);
    EXPECT_EQ(static_cast<uint32_t>(i), pixel(*layer("s1"), i % 7, i / 7) >> 24);
  }
  EXPECT_NE(pixels(*s), pixels(*layer("s1")));

  // A radius far beyond the layer averages the whole layer.
  Layer* b = image("W0/b", 0, 0, 3, 1, 0xFF000000u);
  setPixel(*b, 0, 0, 0xFF000030u);
  ASSERT_EQ(0, draw({{kDrawBlur, 1}, {kDrawParameter, 256}}, "b"));
  // 0x30 = 48 spread over 3 pixels gives 16 = 0x10.
  for (int x = 0; x < 3; ++x) EXPECT_EQ(0xFF000010u, pixel(*b, x, 0));
}

TEST_F(LayerDraw, ScalingIntoDestinationsAndKeptBuffers) {
  ASSERT_EQ(0, draw({{kDrawScaleBicubic, 1}, {kDrawScaleWidth, 8}, {kDrawScaleHeight, 6}}, "a", "big"));
  Layer* big = layer("big");
  EXPECT_EQ(8, big->width);
  EXPECT_EQ(6, big->height);
  EXPECT_EQ(4, a->width);

  // A larger destination with keepBuffer keeps its allocation.
  big->keepBuffer = 1;
  // The address is compared after the draw: 2 x 3 pixels fit in the buffer made for 8 x 6.
  uint8_t* buffer = big->pixels;
  ASSERT_EQ(0, draw({{kDrawScaleNearest, 1}, {kDrawScaleWidth, 2}, {kDrawScaleHeight, 3}}, "a", "big"));
  EXPECT_EQ(buffer, big->pixels);
  EXPECT_EQ(2, big->width);
  EXPECT_EQ(pixel(*a, 0, 0), pixel(*big, 0, 0));

  // Without a destination the source takes the result; a layer scaled into itself.
  ASSERT_EQ(0, draw({{kDrawScaleReduce, 3}, {kDrawScaleWidth, 2}, {kDrawScaleHeight, 1}}, "a", "a"));
  EXPECT_EQ(2, a->width);
  // The sizes are hundredths of a pixel, not percentages of the layer: 700 gives 7 columns from a
  // layer 2 wide.
  ASSERT_EQ(0, draw({{kDrawScaleLanczos, 1}, {kDrawScaleWidthHundredths, 700}, {kDrawScaleHeightHundredths, 300}}));
  EXPECT_EQ(7, a->width);
  EXPECT_EQ(3, a->height);
  EXPECT_TRUE(codes().empty());
}

TEST_F(LayerDraw, EveryErrorCodeOnce) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, int64_t>> values;
    std::string destination;
    uint32_t code;
  };
  // The zeros in the rectangle rows matter: presence alone makes the combination an error. This
  // test never creates "b" or "g/", and their errors are expected all the same.
  const std::vector<Case> cases = {
      {"P above its range", {{kDrawSaturation, 1}, {kDrawParameter, 257}}, "", 101000},
      {"scaling size 8193", {{kDrawScaleNearest, 1}, {kDrawScaleWidth, 8193}, {kDrawScaleHeight, 1}}, "", 101000},
      {"swap with a rectangle", {{kDrawSwap, 1}, {kDrawLeft, 0}}, "b", 101281},
      {"rotate with a rectangle", {{kDrawRotate, 1}, {kDrawBottom, 0}}, "", 101282},
      {"mosaic with a rectangle", {{kDrawMosaic, 1}, {kDrawTop, 0}}, "", 101283},
      {"shuffle with a rectangle", {{kDrawShuffle, 1}, {kDrawRight, 0}}, "", 101284},
      {"group destination", {{kDrawCopy, 1}}, "g/", 101291},
      {"copy without destination", {{kDrawCopy, 1}}, "", 101296},
      {"swap without destination", {{kDrawSwapWithAttributes, 1}}, "", 101297},
      {"paste without destination", {{kDrawPasteOverScaled, 1}}, "", 101298},
  };
  for (const Case& c : cases) {
    rt->errors.reported.clear();
    rt->app.stop = false;
    // The request is built here, because the initializer_list that draw() takes cannot be made
    // from the vector in the table.
    LayerDrawRequest r;
    r.commandName = "LAYERDRAW";
    r.present[kDrawSource] = true;
    r.paths[0] = "a";
    if (!c.destination.empty()) r.present[kDrawDestination] = true, r.paths[1] = c.destination;
    for (auto [id, value] : c.values) r.present[static_cast<size_t>(id)] = true, r.values[static_cast<size_t>(id)] = value;
    EXPECT_EQ(-1, layerDraw(*rt, r)) << c.name;
    EXPECT_EQ(std::vector<uint32_t>{c.code}, codes()) << c.name;
  }
}

TEST_F(LayerDraw, InputOutsideTheLayersGivesDefinedResults) {
  // A rectangle wholly outside is limited to the last pixel.
  ASSERT_EQ(0, draw({{kDrawNegative, 1}, {kDrawLeft, 50}, {kDrawTop, -9}, {kDrawRight, 90}, {kDrawBottom, -1}}));
  EXPECT_EQ(1, a->width);
  EXPECT_EQ(1, a->height);
  // A rectangle ending before it starts does nothing.
  Layer* b = image("W0/b", 0, 0, 4, 4, 0xFF000000u);
  ASSERT_EQ(0, draw({{kDrawBlur, 1}, {kDrawParameter, 3}, {kDrawLeft, 3}, {kDrawRight, 1}}, "b"));
  EXPECT_EQ(4, b->width);
  // Transfers far outside the destination change nothing.
  ASSERT_EQ(0, draw({{kDrawPasteOver, 1}, {kDrawLeft, int64_t{1} << 40}}, "b", "c"));
  // 2^40 cut down to 32 bits would be 0, and the mask of "b" with itself would then clear it; the
  // black pixel below shows that this does not happen.
  ASSERT_EQ(0, draw({{kDrawDifferenceMask, 1}, {kDrawLeft, -(int64_t{1} << 40)}}, "b", "b"));
  EXPECT_EQ(0xFF000000u, pixel(*b, 0, 0));
  // Rotating 1 x 1 layers, and a layer without pixels, a missing layer.
  Layer* one = image("W0/one", 0, 0, 1, 1, 0xFF00FF00u);
  ASSERT_EQ(0, draw({{kDrawRotate, 1}, {kDrawParameter, 180}}, "one"));
  EXPECT_EQ(0xFF00FF00u, pixel(*one, 0, 0));
  ASSERT_EQ(0, draw({{kDrawRotate, 1}, {kDrawParameter, 30}}, "one"));
  EXPECT_EQ(0u, pixel(*one, 0, 0));
  // The node and record are made by hand, because image() would allocate pixels.
  TreeNode* emptyNode = createNode(*rt, rt->graphics.layerRoot, "W0/empty", kMatchNonGroup, 1);
  Layer* empty = createLayerRecord(*rt, emptyNode);
  empty->width = 0;
  empty->height = 0;
  ASSERT_EQ(0, draw({{kDrawRotate, 1}, {kDrawParameter, 30}}, "empty"));
  ASSERT_EQ(0, draw({{kDrawBlur, 1}, {kDrawParameter, 3}}, "empty"));
  ASSERT_EQ(0, draw({{kDrawMosaic, 1}, {kDrawParameter, 256}}, "missing"));
  // A missing source is accepted without an error, and the draw must not create it.
  EXPECT_EQ(nullptr, node("W0/missing"));
  // A huge mosaic block averages the whole layer as one block, per half.
  ASSERT_EQ(0, draw({{kDrawMosaic, 1}, {kDrawParameter, 256}}, "b"));
  EXPECT_TRUE(codes().empty());
}

TEST_F(LayerDraw, AGroupPathComposesTheGroup) {
  group("W0/g", 0, 0, 4, 4);
  image("W0/g/i", 0, 0, 4, 4, 0xFF336699u);
  // With no operation given, a group source is composed from its children, here one image covering
  // all of it.
  ASSERT_EQ(0, draw({}, "g/"));
  const Layer* g = layerOf(node("W0/g", kMatchGroup));
  EXPECT_EQ(0xFF336699u, pixel(*g, 3, 3));
}

}  // namespace
}  // namespace tamsel::test
