// Layer scaling filters on small images with known answers, and every vector form
// of the drawing kernels against the plain kernels on random images.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "graphics/draw_operations.h"
#include "graphics/layer.h"
#include "graphics/layer_scale.h"
#include "graphics/scale_filters.h"
#include "pixel_model.h"

namespace tamsel::test {
namespace {

// An image with exactly the layer format's spare row and bytes, so that a read past
// them fails under the address sanitizer.
struct Image {
  // Both sizes count pixels, and each pixel takes four bytes. The vector starts zeroed, so a fresh
  // Image is transparent black until something draws into it.
  int32_t width, height;
  std::vector<uint8_t> bytes;
  Image(int32_t w, int32_t h) : width(w), height(h), bytes(pixelBufferBytes(w, h)) {}
  // Copies the bytes out instead of casting the pointer, which keeps alignment and aliasing out of
  // question. There is no bounds check, so x and y must lie inside the image.
  uint32_t at(int x, int y) const {
    uint32_t v;
    std::memcpy(&v, bytes.data() + (static_cast<size_t>(y) * width + x) * 4, 4);
    return v;
  }
  void set(int x, int y, uint32_t v) { std::memcpy(bytes.data() + (static_cast<size_t>(y) * width + x) * 4, &v, 4); }
  uint8_t* data() { return bytes.data(); }
};

// Everything a drawing call needs, bound to one primitive level. The context holds pointers to its
// sibling members, so a copied Kernels would still point into the one it was copied from; pass it
// by reference, as scaled() does. A worker pool is not set here: tests that want one assign
// context.pool themselves.
struct Kernels {
  DrawKernels kernels{};
  PrimitiveTable primitives{};
  ScaleTables tables;
  DrawContext context;
  explicit Kernels(PrimitiveLevel level, bool vector = false) {
    bindDrawKernels(kernels, level);
    bindPrimitiveTable(primitives, level);
    context.kernels = &kernels;
    context.primitives = &primitives;
    context.tables = &tables;
    context.vectorAllowed = vector;
  }
};

// Fills the spare tail as well as the visible pixels, so a filter that lets bytes beyond the image
// into its result picks up noise, not zeros. Each call advances the generator, so the order of
// calls decides which image a seed gives.
Image randomImage(RowRandom& random, int32_t w, int32_t h) {
  Image image(w, h);
  random.fill(image.data(), image.bytes.size());
  return image;
}

// Takes corners in whole source pixels, with right and bottom inclusive: 0 to 3 is four columns
// wide. The request carries hundredths, so left = -2 becomes -200 and w = 4 becomes 400. The
// result starts zeroed, so this helper cannot tell a cleared image from an untouched one.
Image scaled(Kernels& k, Image& src, int64_t left, int64_t top, int64_t right, int64_t bottom, int32_t w, int32_t h,
             int mode) {
  Image out(w, h);
  ScaleRequest r{left * 100, top * 100, right * 100, bottom * 100, int64_t{w} * 100, int64_t{h} * 100, mode};
  scalePixels(k.context, out.data(), src.data(), src.width, src.height, r);
  return out;
}

// Channel 0 is the lowest byte, and the cast drops the bits above the chosen one: 0x11223344 with
// ch = 1 gives 0x33.
uint8_t byteOf(uint32_t pixel, int ch) { return static_cast<uint8_t>(pixel >> (8 * ch)); }

TEST(LayerScale, FourPointReductionAveragesBlocksAndOnlyTheUpperPairInTheLastRow) {
  Image src(4, 4);
  for (int y = 0; y < 4; ++y) {
    // The largest value is 15 * 9 = 135, so the multiplication repeats it in all four bytes
    // without a carry from one into the next.
    for (int x = 0; x < 4; ++x) src.set(x, y, static_cast<uint32_t>((y * 4 + x) * 9) * 0x01010101u);
  }
  // The level stays at Reference in both passes; the flag reaches only context.vectorAllowed,
  // which alone switches between the two roundings expected below.
  for (bool byteAverage : {false, true}) {
    Kernels k(PrimitiveLevel::Reference, byteAverage);
    // The 4 x 4 rectangle shrinks to 2 x 2, so each result pixel stands for a block of two by two
    // source pixels.
    const Image out = scaled(k, src, 0, 0, 3, 3, 2, 2, 43);
    for (int c = 0; c < 2; ++c) {
      const int p00 = (2 * c) * 9, p01 = (2 * c + 1) * 9, p10 = (4 + 2 * c) * 9, p11 = (5 + 2 * c) * 9;
      const int average = (p00 + p01 + p10 + p11) / 4;
      // Chained averages, each rounded up, weigh the later pixels more. For c = 0 the values are
      // 0, 9, 36 and 45: the plain mean is 90 / 4 = 22, while the chain goes 5, then 21, then 67
      // >> 1 = 33.
      const int rounded = ((((p00 + p01 + 1) >> 1) + p10 + 1) >> 1) + p11 + 1;
      EXPECT_EQ(byteAverage ? rounded >> 1 : average, byteOf(out.at(c, 0), 0)) << c;
      // The last row: the upper two pixels of the blocks of rows 2 and 3.
      EXPECT_EQ(((8 + 2 * c) * 9 + (9 + 2 * c) * 9) / 2, byteOf(out.at(c, 1), 1)) << c;
    }
  }
}

TEST(LayerScale, BicubicAndLanczosReproducePowerOfTwoSizesAndSampleWidthThreeAt255) {
  RowRandom random(11);
  for (int mode : {31, 51}) {
    for (auto [w, h] : {std::pair{4, 4}, std::pair{8, 2}, std::pair{16, 1}}) {
      Image src = randomImage(random, w, h);
      Kernels k(PrimitiveLevel::Reference);
      // Source and result have the same size here, so each result pixel must come back equal to
      // the source pixel at its own position.
      const Image out = scaled(k, src, 0, 0, w - 1, h - 1, w, h, mode);
      for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) ASSERT_EQ(src.at(x, y), out.at(x, y)) << mode << " " << x << "," << y;
      }
    }
    // Width 3: the second column samples 255/256 of the way from column 0 to column 1.
    Image src = randomImage(random, 3, 1);
    Kernels k(PrimitiveLevel::Reference);
    const Image out = scaled(k, src, 0, 0, 2, 0, 3, 1, mode);
    // The expected pixel comes from the single-pixel filter itself, so this part checks which
    // position and fraction scalePixels passes on, not the filter's weights.
    uint8_t expected[4];
    (mode == 31 ? bicubicPixel : lanczosPixel)(expected, src.data(), 3, 1, 0, 0, 0, 255);
    uint32_t value;
    std::memcpy(&value, expected, 4);
    EXPECT_EQ(value, out.at(1, 0)) << mode;
  }
}

TEST(LayerScale, ColumnsLeftOfTheSourceAreTransparentBlack) {
  RowRandom random(12);
  Image src = randomImage(random, 4, 4);
  for (int mode : {31, 41, 42, 43, 51}) {
    Kernels k(PrimitiveLevel::Reference);
    // x0 = -2 with the rectangle four wide: the first two columns start left of the source.
    const bool convolution = mode == 31 || mode == 51;
    const Image out = scaled(k, src, -2, 0, 1, 3, convolution ? 4 : 2, convolution ? 4 : 2, mode);
    EXPECT_EQ(0u, out.at(0, 0)) << mode;
    if (convolution) {
      EXPECT_EQ(0u, out.at(1, 1)) << mode;
      EXPECT_EQ(src.at(0, 1), out.at(2, 1)) << mode;  // whole positions: only the centre tap
    }
  }
}

TEST(LayerScale, UndrawnResultsAreCleared) {
  RowRandom random(13);
  Image src = randomImage(random, 8, 8);
  struct Case {
    const char* name;
    int64_t left, top, right, bottom;
    int32_t w, h;
    int mode;
  };
  // The empty rectangle has its right edge, 2, left of its left edge, 5. The reduction case asks
  // for 8 x 8 out of a 4 x 4 rectangle. The absurd right edge still fits 64 bits after the
  // multiplication by 100.
  const Case cases[] = {
      {"unknown mode", 0, 0, 7, 7, 4, 4, 22},          {"reduction asked to enlarge", 0, 0, 3, 3, 8, 8, 42},
      {"empty rectangle", 5, 0, 2, 7, 4, 4, 31},       {"rectangle right of the source", 20, 0, 27, 7, 4, 4, 51},
      {"absurd rectangle", 0, 0, int64_t{1} << 40, 7, 4, 4, 31},
  };
  for (const Case& c : cases) {
    Kernels k(PrimitiveLevel::Reference);
    Image out(c.w, c.h);
    // A non-zero fill proves that the zeros are written by scalePixels. That is why this test
    // calls it directly and not through scaled(), whose image is zero from the start.
    std::memset(out.data(), 0xAB, out.bytes.size());
    ScaleRequest r{c.left * 100, c.top * 100, c.right * 100, c.bottom * 100, int64_t{c.w} * 100, int64_t{c.h} * 100,
                   c.mode};
    scalePixels(k.context, out.data(), src.data(), 8, 8, r);
    for (int y = 0; y < c.h; ++y) {
      for (int x = 0; x < c.w; ++x) ASSERT_EQ(0u, out.at(x, y)) << c.name;
    }
  }
}

// Every mode on random rectangles (partly outside the source too) and sizes: each
// vector level, split across workers, gives the plain result byte for byte.
TEST(DrawKernels, ScalingModesMatchTheReferenceOnRandomImages) {
  WorkerPool pool;
  startWorkers(pool, 3);
  // With no minimum size for splitting, even these small images go through the workers, so seams
  // between their shares are tested too. The pool is declared outside the loops because each
  // vector context keeps a pointer to it.
  pool.splitThreshold = 0;
  for (PrimitiveLevel level : availableLevels()) {
    for (uint32_t seed = 1; seed <= 40; ++seed) {
      RowRandom random(seed);
      const int32_t sw = 1 + random.below(40), sh = 1 + random.below(30);
      Image src = randomImage(random, sw, sh);
      // The shift by 2 lets the rectangle begin up to two pixels left of or above the source, and
      // the larger range lets it begin beyond the far edges.
      const int64_t left = random.below(sw + 4) - 2, top = random.below(sh + 4) - 2;
      const int64_t right = left + random.below(sw + 3), bottom = top + random.below(sh + 3);
      const int32_t w = 1 + random.below(50), h = 1 + random.below(40);
      for (int mode : {10, 21, 31, 41, 42, 43, 44, 51}) {
        // New Kernels for each mode, so nothing that one mode leaves in the scale tables can carry
        // over into the next.
        Kernels reference(PrimitiveLevel::Reference);
        Kernels vector(level);
        vector.context.pool = &pool;
        const Image expected = scaled(reference, src, left, top, right, bottom, w, h, mode);
        const Image actual = scaled(vector, src, left, top, right, bottom, w, h, mode);
        // Compares the visible pixels and leaves out the spare bytes behind them.
        ASSERT_EQ(0, std::memcmp(expected.bytes.data(), actual.bytes.data(), static_cast<size_t>(w) * h * 4))
            << levelName(level) << " mode " << mode << " seed " << seed;
      }
    }
  }
}

TEST(DrawKernels, BlurMatchesTheReferenceOnRandomImages) {
  WorkerPool pool;
  startWorkers(pool, 2);
  pool.splitThreshold = 0;
  for (PrimitiveLevel level : availableLevels()) {
    for (uint32_t seed = 1; seed <= 30; ++seed) {
      RowRandom random(seed);
      const int32_t w = 1 + random.below(37), h = 1 + random.below(23);
      // Every fifth seed takes a radius far beyond any image drawn here. Since useAlpha follows
      // even seeds, seeds 10, 20 and 30 combine it with alpha, while 5, 15 and 25 go without.
      const int32_t radius = seed % 5 == 0 ? 100000 : 1 + random.below(12);
      const bool useAlpha = seed % 2 == 0;
      Image expected = randomImage(random, w, h);
      // The blur works in place, so both runs need their own copy of the same pixels. Comparing
      // whole vectors then covers the spare bytes as well.
      Image actual = expected;
      Kernels reference(PrimitiveLevel::Reference);
      Kernels vector(level);
      vector.context.pool = &pool;
      blurPixels(reference.context, expected.data(), static_cast<size_t>(w) * 4, w, h, radius, useAlpha);
      blurPixels(vector.context, actual.data(), static_cast<size_t>(w) * 4, w, h, radius, useAlpha);
      ASSERT_EQ(expected.bytes, actual.bytes) << levelName(level) << " seed " << seed;
    }
  }
}

TEST(DrawKernels, ColourRowsMatchTheReferenceForEveryLengthAndStart) {
  for (PrimitiveLevel level : availableLevels()) {
    Kernels reference(PrimitiveLevel::Reference);
    Kernels vector(level);
    for (uint32_t seed = 1; seed <= 60; ++seed) {
      RowRandom random(seed);
      const size_t pixels = static_cast<size_t>(random.below(40));
      const size_t start = static_cast<size_t>(random.below(4));
      // The row begins start bytes into the buffer, often off a four-byte boundary, and ends
      // exactly at the buffer's end. The leading bytes are compared too, so a write before the row
      // shows up.
      std::vector<uint8_t> expected(pixels * 4 + start);
      random.fill(expected.data(), expected.size());
      std::vector<uint8_t> actual = expected;
      // Brightness runs on odd seeds only, so seeds 3, 9 and so on test p = 0, seeds 1, 7 and so
      // on test 256, and seeds 5, 11 and so on a random value.
      const int p = seed % 3 == 0 ? 0 : seed % 3 == 1 ? 256 : random.below(257);
      if (seed % 2) {
        reference.kernels.brightnessRow(expected.data() + start, pixels, p);
        vector.kernels.brightnessRow(actual.data() + start, pixels, p);
      } else {
        reference.kernels.negativeRow(expected.data() + start, pixels);
        vector.kernels.negativeRow(actual.data() + start, pixels);
      }
      ASSERT_EQ(expected, actual) << levelName(level) << " seed " << seed;
    }
  }
}

// Glyph rows over random pixels, with the coverages and alphas the formula treats
// specially (0 and 255) mixed in, at every length around the vector widths.
TEST(DrawKernels, GlyphRowsOverPixelsMatchTheReference) {
  for (PrimitiveLevel level : availableLevels()) {
    Kernels reference(PrimitiveLevel::Reference);
    Kernels vector(level);
    for (uint32_t seed = 1; seed <= 200; ++seed) {
      RowRandom random(seed);
      const int32_t count = static_cast<int32_t>(random.below(41));
      std::vector<uint32_t> expected(static_cast<size_t>(count));
      std::vector<uint8_t> coverage(static_cast<size_t>(count));
      random.fill(reinterpret_cast<uint8_t*>(expected.data()), expected.size() * 4);
      random.fill(coverage.data(), coverage.size());
      for (int32_t j = 0; j < count; ++j) {
        // Two of the six choices force the coverage, two force the pixel's alpha in the top byte,
        // and the remaining two leave both random.
        const int choice = random.below(6);
        if (choice == 0) coverage[j] = 0;
        if (choice == 1) coverage[j] = 255;
        if (choice == 2) expected[j] &= 0x00FFFFFFu;
        if (choice == 3) expected[j] |= 0xFF000000u;
      }
      std::vector<uint32_t> actual = expected;
      const auto colour = static_cast<uint32_t>(random.below(1 << 24));
      reference.kernels.glyphOverRow(expected.data(), coverage.data(), count, colour);
      vector.kernels.glyphOverRow(actual.data(), coverage.data(), count, colour);
      ASSERT_EQ(expected, actual) << levelName(level) << " seed " << seed;
    }
    // Every coverage, alpha and colour byte, toward six different colour bytes.
    std::vector<uint8_t> coverage(256);
    std::vector<uint32_t> expected(256), actual(256);
    for (const uint32_t colour : {0xFF8000u, 0x01FE7Fu}) {
      for (uint32_t a = 0; a < 256; ++a) {
        std::fill(coverage.begin(), coverage.end(), static_cast<uint8_t>(a));
        for (uint32_t d = 0; d < 256; ++d) {
          // The product puts c into all three colour bytes and leaves the top byte for alpha: d =
          // 0x80 with c = 0x12 gives 0x80121212. The row is rebuilt for each alpha because the
          // kernels overwrite it.
          for (uint32_t c = 0; c < 256; ++c) expected[c] = d << 24 | c * 0x010101u;
          actual = expected;
          reference.kernels.glyphOverRow(expected.data(), coverage.data(), 256, colour);
          vector.kernels.glyphOverRow(actual.data(), coverage.data(), 256, colour);
          ASSERT_EQ(expected, actual) << levelName(level) << " coverage " << a << " alpha " << d;
        }
      }
    }
  }
}

TEST(DrawKernels, RotationMatchesTheReferenceAtEveryAngle) {
  WorkerPool pool;
  startWorkers(pool, 2);
  pool.splitThreshold = 0;
  for (PrimitiveLevel level : availableLevels()) {
    for (uint32_t seed = 1; seed <= 40; ++seed) {
      RowRandom random(seed);
      const int32_t w = 1 + random.below(45), h = 1 + random.below(33);
      Image src = randomImage(random, w, h);
      const int64_t angle = random.below(1440) - 720;
      // Both results start as zeros, so pixels that neither run writes compare equal.
      Image expected(w, h), actual(w, h);
      Kernels reference(PrimitiveLevel::Reference);
      Kernels vector(level);
      vector.context.pool = &pool;
      rotatePixels(reference.context, reinterpret_cast<uint32_t*>(expected.data()),
                   reinterpret_cast<const uint32_t*>(src.data()), w, h, angle);
      rotatePixels(vector.context, reinterpret_cast<uint32_t*>(actual.data()),
                   reinterpret_cast<const uint32_t*>(src.data()), w, h, angle);
      ASSERT_EQ(0, std::memcmp(expected.data(), actual.data(), static_cast<size_t>(w) * h * 4))
          << levelName(level) << " seed " << seed << " angle " << angle;
    }
  }
}

}  // namespace
}  // namespace tamsel::test
