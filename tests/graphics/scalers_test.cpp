/*
 * Checks the nearest, bilinear and box scalers against plain per-pixel calculations on random
 * images, and the weight curve and column positions against fixed values. A test fills a
 * ScaleContext with tables and, where wanted, a worker pool, runs the scaler and compares the
 * output pixels. One ScaleTables object serves all the iterations of a test, so data left over
 * from an earlier size would show up as wrong pixels.
 */
#include "graphics/scalers.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "graphics/pixel_primitives.h"

namespace tamsel {
namespace {

// A pixel buffer with exactly the spare row and spare bytes of the layer format, so
// that a read beyond them fails under the address sanitizer.
std::vector<uint8_t> randomImage(std::mt19937& rng, int width, int height) {
  // A bilinear sample at the bottom right pixel also reads the pixel one to the right and one
  // down. That lies at index (height + 1) * width, which is exactly the 4 spare bytes.
  std::vector<uint8_t> image(static_cast<size_t>(width) * 4 * (height + 1) + 4);
  for (uint8_t& b : image) {
    const uint32_t r = rng();
    // The low three bits choose between 0, 255 and a random byte, and the byte comes from higher
    // bits, so the choice does not skew its value.
    b = (r & 7) == 0 ? 0 : (r & 7) == 1 ? 255 : static_cast<uint8_t>(r >> 8);
  }
  return image;
}

// Packs the bytes with the first one lowest. The last is widened to unsigned before the shift, as
// 128 or more would not fit a signed int.
uint32_t pixelAt(const std::vector<uint8_t>& image, int width, int x, int y) {
  const uint8_t* p = image.data() + (static_cast<size_t>(y) * width + x) * 4;
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// The sharpened bilinear filter written straight from its definition, one pixel at a
// time; 0 where the sample's top-left source pixel lies outside the image.
struct BilinearModel {
  // Gives the sample position in 256ths of a source pixel, counted from origin / 100; the
  // arguments are in hundredths. Dividing by one pixel less than the target size puts the last
  // column on far: span 79900, dst 144000 and i 1439 give 204544, which is 799 * 256. A target of
  // one pixel would divide by zero, so it uses 100.
  static int64_t position(int64_t origin, int64_t far, int64_t dst, int64_t i) {
    const int64_t span = far - origin;
    const int64_t divisor = dst - 100 == 0 ? 100 : dst - 100;
    const int64_t fraction = (origin % 100) * 256 / 100;
    // The fractional part of the origin is added before the division when shrinking, and after it
    // otherwise.
    const int64_t f = span > dst ? fraction : 0, g = span > dst ? 0 : fraction;
    return span * (256 * i + f) / divisor + g;
  }
  // Steepens the weight by a quarter around 128, rounds halves up and clamps: 130 gives 130.5 and
  // so 131, while 230 gives 255.5 and is cut to 255.
  static uint8_t curve(int v) {
    const double c = std::floor(1.25 * (v - 128) + 128 + 0.5);
    return static_cast<uint8_t>(c < 0 ? 0 : c > 255 ? 255 : c);
  }
  static std::vector<uint8_t> scale(const std::vector<uint8_t>& src, int sw, int sh, int64_t x0, int64_t y0,
                                    int64_t x1, int64_t y1, int64_t dw100, int64_t dh100) {
    const int dw = static_cast<int>(dw100 / 100), dh = static_cast<int>(dh100 / 100);
    std::vector<uint8_t> out(static_cast<size_t>(dw) * dh * 4);
    for (int r = 0; r < dh; ++r) {
      const int64_t py = position(y0, y1, dh100, r);
      // Negative positions work out because the shift rounds down. When enlarging from origin
      // -150, row 0 has y0 / 100 = -1 and py = -128; the shift gives another -1 and the mask 128,
      // so the sample lies halfway between rows -2 and -1.
      const int64_t sy = y0 / 100 + (py >> 8);
      const unsigned fy = curve(static_cast<int>(py & 255));
      for (int c = 0; c < dw; ++c) {
        const int64_t px = position(x0, x1, dw100, c);
        const int64_t sx = x0 / 100 + (px >> 8);
        const unsigned fx = curve(static_cast<int>(px & 255));
        // Skipped pixels keep the 0 that out was created with. Only the top-left pixel is tested:
        // at the right edge, sx + 1 falls on the first pixel of the next line in memory.
        if (sx < 0 || sy < 0 || sx >= sw || sy >= sh) continue;
        for (int ch = 0; ch < 4; ++ch) {
          auto at = [&](int64_t x, int64_t y) { return src[(static_cast<size_t>(y) * sw + x) * 4 + ch]; };
          const unsigned top = at(sx, sy) * (256 - fx) + at(sx + 1, sy) * fx;
          const unsigned bottom = at(sx, sy + 1) * (256 - fx) + at(sx + 1, sy + 1) * fx;
          // The horizontal results are cut to whole bytes before the vertical blend, and that
          // double rounding is part of the expected output.
          out[(static_cast<size_t>(r) * dw + c) * 4 + ch] =
              static_cast<uint8_t>(std::min(255u, ((top >> 8) * (256 - fy) + (bottom >> 8) * fy) >> 8));
        }
      }
    }
    return out;
  }
};

// Pools of 2 and 3 workers that split even the smallest images.
struct Pools {
  WorkerPool two, three;
  Pools() {
    startWorkers(two, 2);
    startWorkers(three, 3);
    two.splitThreshold = three.splitThreshold = 0;
  }
  // Index 0 stands for no pool at all, so callers can step through the three set-ups with a plain
  // counter.
  WorkerPool* byIndex(int i) { return i == 0 ? nullptr : i == 1 ? &two : &three; }
};

TEST(WeightCurve, SharpensAroundTheMiddleAndClamps) {
  const uint8_t* curve = bilinearWeightCurve();
  EXPECT_EQ(curve[128], 128);
  EXPECT_EQ(curve[230], 255);
  EXPECT_EQ(curve[20], 0);
  EXPECT_EQ(curve[0], 0);
  EXPECT_EQ(curve[130], 131);
  EXPECT_EQ(curve[126], 126);
}

TEST(BilinearPositions, FirstAndLastColumnsLandOnTheSourceEdges) {
  std::vector<int32_t> whole(1440);
  std::vector<uint8_t> fraction(1440);
  bilinearPositions(0, 799 * 100, 1440 * 100, 1440, whole.data(), fraction.data());
  EXPECT_EQ(whole[0], 0);
  EXPECT_EQ(fraction[0], 0);
  EXPECT_EQ(whole[1439], 799);
  // A fraction of 0 here means that the last column takes nothing from the pixel beyond the edge.
  EXPECT_EQ(fraction[1439], 0);
  for (int i = 1; i < 1440; ++i) ASSERT_LE(whole[i - 1], whole[i]);
}

TEST(ScaleNearest, MatchesTheReferenceIncludingRectanglesReachingOutside) {
  std::mt19937 rng(11);
  ScaleTables tables;
  Pools pools;
  for (int iteration = 0; iteration < 60; ++iteration) {
    SCOPED_TRACE("iteration " + std::to_string(iteration));
    const int sw = 1 + rng() % 40, sh = 1 + rng() % 40;
    const int dw = 1 + rng() % 70, dh = 1 + rng() % 70;
    // The rectangle can start up to 5 pixels before the image or beyond its far edge, and its end
    // is never before its start.
    const int x0 = static_cast<int>(rng() % (sw + 10)) - 5, y0 = static_cast<int>(rng() % (sh + 10)) - 5;
    const int x1 = x0 + static_cast<int>(rng() % (sw + 5)), y1 = y0 + static_cast<int>(rng() % (sh + 5));
    const std::vector<uint8_t> src = randomImage(rng, sw, sh);
    // Prefilled with 0xAB, so pixels outside the source must really be written as 0 and not just
    // left alone.
    std::vector<uint8_t> dst(static_cast<size_t>(dw) * dh * 4, 0xAB);
    ScaleContext context;
    context.tables = &tables;
    context.pool = pools.byIndex(iteration % 3);
    scaleNearest(context, dst.data(), src.data(), x0, y0, x1, y1, sw, sh, dw, dh);
    // The far corner is inclusive, hence the + 1, and the step is in 65536ths: 4 source pixels
    // over 8 columns give 32768, so column 3 reads source pixel 1. The step is rounded down, so
    // the last column cannot pass x1.
    const int64_t stepX = (static_cast<int64_t>(x1) - x0 + 1) * 65536 / dw;
    const int64_t stepY = (static_cast<int64_t>(y1) - y0 + 1) * 65536 / dh;
    for (int r = 0; r < dh; ++r) {
      for (int c = 0; c < dw; ++c) {
        const int64_t sx = x0 + ((c * stepX) >> 16), sy = y0 + ((r * stepY) >> 16);
        const bool inside = sx >= 0 && sy >= 0 && sx < sw && sy < sh;
        ASSERT_EQ(pixelAt(dst, dw, c, r), inside ? pixelAt(src, sw, static_cast<int>(sx), static_cast<int>(sy)) : 0u)
            << "pixel " << c << "," << r;
      }
    }
  }
}

TEST(ScaleBilinear, BothVariantsMatchTheDefinition) {
  std::mt19937 rng(21);
  ScaleTables tables;
  Pools pools;
  for (int iteration = 0; iteration < 80; ++iteration) {
    SCOPED_TRACE("iteration " + std::to_string(iteration));
    const int sw = 1 + rng() % 30, sh = 1 + rng() % 30;
    const int dw = 1 + rng() % 60, dh = 1 + rng() % 60;
    // Even iterations scale the whole image, whose far corner is the position of the last pixel,
    // not the width; a one-pixel image thus has a span of 0.
    int64_t x0 = 0, y0 = 0, x1 = (sw - 1) * 100, y1 = (sh - 1) * 100;
    if (iteration % 2) {
      // A rectangle in hundredths that may start left of or above the image.
      x0 = static_cast<int64_t>(rng() % (sw * 100 + 400)) - 300;
      y0 = static_cast<int64_t>(rng() % (sh * 100 + 400)) - 300;
      x1 = x0 + rng() % (sw * 100 + 1);
      y1 = y0 + rng() % (sh * 100 + 1);
    }
    const std::vector<uint8_t> src = randomImage(rng, sw, sh);
    const std::vector<uint8_t> expected = BilinearModel::scale(src, sw, sh, x0, y0, x1, y1, dw * 100, dh * 100);
    // The single-threaded filter, then the row jobs here, on 2 and on 3 workers.
    for (int variant = 0; variant < 4; ++variant) {
      SCOPED_TRACE("variant " + std::to_string(variant));
      std::vector<uint8_t> dst(static_cast<size_t>(dw) * dh * 4, 0xAB);
      ScaleContext context;
      context.tables = &tables;
      if (variant > 0) context.pool = pools.byIndex(variant - 1);
      if (variant == 0) scaleBilinear(context, dst.data(), src.data(), x0, y0, x1, y1, sw, sh, dw * 100, dh * 100);
      else scaleBilinearThreaded(context, dst.data(), src.data(), x0, y0, x1, y1, sw, sh, dw * 100, dh * 100);
      ASSERT_EQ(dst, expected);
    }
  }
}

TEST(ScaleBilinear, PresenterGeometryScalesAFullScreenImage) {
  // 800 x 600 into 1440 x 1080, as a full-screen Fit presents it: the corners of the
  // result are the corners of the source.
  std::mt19937 rng(5);
  const std::vector<uint8_t> src = randomImage(rng, 800, 600);
  std::vector<uint8_t> dst(1440 * 1080 * 4);
  ScaleTables tables;
  Pools pools;
  ScaleContext context;
  context.tables = &tables;
  context.pool = &pools.two;
  // The corners can be compared exactly because their fractions are 0, which gives the source
  // pixel the full weight of 256.
  scaleBilinearThreaded(context, dst.data(), src.data(), 0, 0, 799 * 100, 599 * 100, 800, 600, 144000, 108000);
  EXPECT_EQ(pixelAt(dst, 1440, 0, 0), pixelAt(src, 800, 0, 0));
  EXPECT_EQ(pixelAt(dst, 1440, 1439, 0), pixelAt(src, 800, 799, 0));
  EXPECT_EQ(pixelAt(dst, 1440, 0, 1079), pixelAt(src, 800, 0, 599));
  EXPECT_EQ(pixelAt(dst, 1440, 1439, 1079), pixelAt(src, 800, 799, 599));
}

TEST(ScaleBoxDown, AveragesBlocksRoundingDown) {
  std::mt19937 rng(41);
  ScaleTables tables;
  Pools pools;
  PrimitiveTable reference{};
  bindPrimitiveTable(reference, PrimitiveLevel::Reference);
  for (int factor : {2, 3}) {
    // The source is one column wider than the blocks cover, so stepping lines by dw * factor
    // instead of sw would read the wrong pixels.
    const int dw = 5, dh = 4, sw = dw * factor + 1, sh = dh * factor;
    const std::vector<uint8_t> src = randomImage(rng, sw, sh);
    std::vector<uint8_t> dst(static_cast<size_t>(dw) * dh * 4);
    ScaleContext context;
    context.tables = &tables;
    context.pool = &pools.two;
    context.primitives = &reference;
    scaleBoxDown(context, dst.data(), src.data(), sw, sh, dw, dh);
    for (int y = 0; y < dh; ++y) {
      for (int x = 0; x < dw; ++x) {
        for (int ch = 0; ch < 4; ++ch) {
          unsigned sum = 0;
          for (int dy = 0; dy < factor; ++dy) {
            for (int dx = 0; dx < factor; ++dx) sum += src[((y * factor + dy) * sw + x * factor + dx) * 4 + ch];
          }
          // Integer division drops the remainder, so four bytes that add up to 7 average to 1.
          ASSERT_EQ(dst[(y * dw + x) * 4 + ch], sum / (factor * factor)) << factor << ": " << x << "," << y;
        }
      }
    }
  }
}

}  // namespace
}  // namespace tamsel
