// The primitive slots of every level this machine runs, against the per-byte model:
// byte-wise slots over all 256 x 256 byte pairs, pixel slots on random rows.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "graphics/blend_tables.h"
#include "graphics/pixel_primitives.h"
#include "pixel_model.h"

namespace tamsel::test {
namespace {

// Ties one slot to a formula for a single byte. The slots differ in their parameters, so run wraps
// each call in one common shape, and a slot without a weight ignores w.
struct BytewiseCase {
  const char* name;
  std::vector<int> weights;  // opacities tried; {0} for the slots without one
  std::function<int(int s, int d, int w)> model;
  std::function<void(const PrimitiveTable&, uint8_t* dst, const uint8_t* src, int w, size_t count)> run;
};

// The lambdas copy lerp by value because they outlive this function. For lerpRows, d is both the
// destination and the first source row, and s is the second; its weights go up to 256, where the
// result must equal s exactly.
std::vector<BytewiseCase> bytewiseCases() {
  const std::vector<int> none{0};
  const std::vector<int> opacities{0, 1, 127, 128, 129, 255};
  // The division rounds down, not toward zero, which matters when f is below d: d 10, f 9, w 128
  // gives 10 + floor(-0.5) = 9, where truncation would give 10.
  auto lerp = [](int d, int f, int w) { return d + floorDiv((f - d) * w, 256); };
  return {
      {"lerpBytes", opacities, [=](int s, int d, int a) { return lerp(d, s, a); },
       [](const PrimitiveTable& p, uint8_t* d, const uint8_t* s, int a, size_t n) { p.lerpBytes(d, s, a, n); }},
      {"lerpRows", {0, 1, 128, 255, 256}, [=](int b, int a, int w) { return lerp(a, b, w); },
       [](const PrimitiveTable& p, uint8_t* d, const uint8_t* s, int w, size_t n) { p.lerpRows(d, d, s, w, n); }},
      {"addBytes", none, [](int s, int d, int) { return modelMode(1, s, d); },
       [](const PrimitiveTable& p, uint8_t* d, const uint8_t* s, int, size_t n) { p.addBytes(d, s, n); }},
      {"addBytesScaled", opacities, [=](int s, int d, int o) { return lerp(d, modelMode(1, s, d), o); },
       [](const PrimitiveTable& p, uint8_t* d, const uint8_t* s, int o, size_t n) { p.addBytesScaled(d, s, o, n); }},
      {"subtractBytes", none, [](int s, int d, int) { return modelMode(2, s, d); },
       [](const PrimitiveTable& p, uint8_t* d, const uint8_t* s, int, size_t n) { p.subtractBytes(d, s, n); }},
      {"multiplyBytes", none, [](int s, int d, int) { return modelMode(3, s, d); },
       [](const PrimitiveTable& p, uint8_t* d, const uint8_t* s, int, size_t n) { p.multiplyBytes(d, s, n); }},
      {"screenBytes", none, [](int s, int d, int) { return modelMode(5, s, d); },
       [](const PrimitiveTable& p, uint8_t* d, const uint8_t* s, int, size_t n) { p.screenBytes(d, s, n); }},
      {"screenBytesScaled", opacities, [=](int s, int d, int o) { return lerp(d, modelMode(5, s, d), o); },
       [](const PrimitiveTable& p, uint8_t* d, const uint8_t* s, int o, size_t n) { p.screenBytesScaled(d, s, o, n); }},
      {"maxBytes", none, [](int s, int d, int) { return std::max(s, d); },
       [](const PrimitiveTable& p, uint8_t* d, const uint8_t* s, int, size_t n) { p.maxBytes(d, s, n); }},
      {"minBytes", none, [](int s, int d, int) { return std::min(s, d); },
       [](const PrimitiveTable& p, uint8_t* d, const uint8_t* s, int, size_t n) { p.minBytes(d, s, n); }},
      {"linearBurnBytes", none, [](int s, int d, int) { return modelMode(13, s, d); },
       [](const PrimitiveTable& p, uint8_t* d, const uint8_t* s, int, size_t n) { p.linearBurnBytes(d, s, n); }},
      {"linearLightBytes", none, [](int s, int d, int) { return modelMode(17, s, d); },
       [](const PrimitiveTable& p, uint8_t* d, const uint8_t* s, int, size_t n) { p.linearLightBytes(d, s, n); }},
  };
}

// Every (s, d) pair in one unaligned row, then random short rows for the tails.
TEST(Primitives, BytewiseSlotsMatchTheModelForEveryPair) {
  for (PrimitiveLevel level : availableLevels()) {
    PrimitiveTable table;
    bindPrimitiveTable(table, level);
    for (const BytewiseCase& c : bytewiseCases()) {
      for (int w : c.weights) {
        SCOPED_TRACE(std::string(levelName(level)) + " " + c.name + " weight " + std::to_string(w));
        // The different offsets normally leave source and destination misaligned by different
        // amounts.
        TestRow dst(65536, 1), src(65536, 3);
        // The index encodes the pair: byte 0x1234 has s 0x12 and d 0x34. The check below can thus
        // recover both inputs from i after the slot has overwritten the destination.
        for (int i = 0; i < 65536; ++i) {
          src.data()[i] = static_cast<uint8_t>(i >> 8);
          dst.data()[i] = static_cast<uint8_t>(i);
        }
        c.run(table, dst.data(), src.data(), w, 65536);
        // Reporting stops after five wrong bytes, so a broken slot does not print thousands of
        // lines; the random rows still run afterwards.
        int wrong = 0;
        for (int i = 0; i < 65536 && wrong < 5; ++i) {
          const int expected = c.model(i >> 8, i & 255, w);
          if (dst.data()[i] != expected) {
            ADD_FAILURE() << "s " << (i >> 8) << " d " << (i & 255) << ": " << int(dst.data()[i]) << " expected "
                          << expected;
            ++wrong;
          }
        }
        for (uint32_t seed = 1; seed <= 40; ++seed) {
          RowRandom random(seed);
          // Lengths run from 0 to 69, which covers the empty row, rows shorter than a 16-byte
          // block, and whole blocks with a few bytes left over.
          const size_t count = static_cast<size_t>(random.below(70));
          TestRow d(count, static_cast<size_t>(random.below(8))), s(count, static_cast<size_t>(random.below(8)));
          random.fill(d.data(), count);
          random.fill(s.data(), count);
          // Taken before the slot runs, because the slot works in place. The loop below reads each
          // old destination byte from this copy and replaces it with the modelled result.
          std::vector<uint8_t> expected = d.bytes();
          for (size_t i = 0; i < count; ++i) expected[i] = static_cast<uint8_t>(c.model(s.data()[i], expected[i], w));
          c.run(table, d.data(), s.data(), w, count);
          ASSERT_EQ(d.bytes(), expected) << "seed " << seed << " length " << count;
        }
      }
    }
  }
}

// Ties one slot to a model of a whole four-byte pixel. The model changes d in place, since the
// colour bytes depend on the alpha in byte 3. Here o is the opacity given to the blend and od a
// factor applied to the destination alpha first; a case ignores whichever it does not need.
struct PixelCase {
  const char* name;
  // Applies the model to one pixel.
  std::function<void(uint8_t* d, const uint8_t* s, const uint8_t* m, const MaskWeights& w, int o, int od)> model;
  // The count is in bytes, four per pixel, whereas the model handles one pixel per call.
  std::function<void(const PrimitiveTable&, uint8_t* d, const uint8_t* s, const uint8_t* m, const MaskWeights& w,
                     int o, int od, size_t count)>
      run;
};

// The source's share of the resulting alpha, in 256ths. Over an opaque destination, sa 128 gives
// na 255 and a share of 128; over an empty one na is 128 and the share 256, a full copy. The zero
// test prevents a division by zero: at partial opacity na can round down to 0 although sa is not
// 0.
int alphaRatio(int sa, int na) { return sa == 0 || na == 0 ? 0 : floorDiv(256 * sa, na); }

// The destination alpha comes in as da rather than from d[3], so that the scaled slots can pass a
// reduced one. With da and sa both 128, na is 256 - 64 = 192 and w is 170, so a channel going from
// 0 toward 255 ends at 169.
void modelOverFull(uint8_t* d, const uint8_t* s, int da) {
  const int sa = s[3];
  const int na = da + sa - da * sa / 255;
  const int w = alphaRatio(sa, na);
  for (int c = 0; c < 3; ++c) d[c] = static_cast<uint8_t>(d[c] + floorDiv((s[c] - d[c]) * w, 256));
  d[3] = static_cast<uint8_t>(na);
}

// Opacity scales both the alpha gained and the colour weight, which is therefore in 65536ths. With
// da 0, sa 200 and o 128, na is 100, the ratio 512 and the weight 65536, so the source colour is
// taken whole. The clamp is needed because na is rounded down: sa 3 at the same opacity gives na 1
// and a weight of 98304, which would carry a channel from 0 toward 200 up to 300.
void modelOverPartial(uint8_t* d, const uint8_t* s, int da, int o) {
  const int sa = s[3];
  const int na = da + floorDiv(o * (sa - da * sa / 255), 256);
  const int64_t w = static_cast<int64_t>(alphaRatio(sa, na)) * o;
  for (int c = 0; c < 3; ++c) d[c] = static_cast<uint8_t>(std::clamp(d[c] + floorDiv((s[c] - d[c]) * w, 65536), 0, 255));
  d[3] = static_cast<uint8_t>(na);
}

// The level matters to blendAlphaFull alone, whose expected bytes differ between the reference and
// the vector levels. The other models are the same at each level.
std::vector<PixelCase> pixelCases(PrimitiveLevel level) {
  return {
      {"blendAlphaFull",
       [level](uint8_t* d, const uint8_t* s, const uint8_t*, const MaskWeights&, int, int) {
         modelAlphaFull(d, s, level);
       },
       [](const PrimitiveTable& p, uint8_t* d, const uint8_t* s, const uint8_t*, const MaskWeights&, int, int,
          size_t n) { p.blendAlphaFull(d, s, n); }},
      {"blendAlphaPartial",
       [](uint8_t* d, const uint8_t* s, const uint8_t*, const MaskWeights&, int o, int) {
         // The added 1 makes alpha 255 at opacity 256 a full copy. It also means that alpha 0
         // still has weight 1: a channel of 10 over a source of 0 becomes 10 + floor(-10 / 256) =
         // 9. The destination alpha is left as it was.
         const int w = floorDiv(s[3] * o, 256) + 1;
         for (int c = 0; c < 3; ++c) d[c] = static_cast<uint8_t>(d[c] + floorDiv((s[c] - d[c]) * w, 256));
       },
       [](const PrimitiveTable& p, uint8_t* d, const uint8_t* s, const uint8_t*, const MaskWeights&, int o, int,
          size_t n) { p.blendAlphaPartial(d, s, o, n); }},
      {"blendMaskedFull",
       [](uint8_t* d, const uint8_t* s, const uint8_t* m, const MaskWeights& w, int, int) {
         // The mask row has four bytes per pixel like the others, but only the first of them
         // selects the weight.
         const int t = w.weight[m[0]];
         // Weight 1 must be skipped as well as 0. The formula below would otherwise move a channel
         // of 10 under a source of 20 to 11.
         if (t <= 1) return;
         // Subtracting a floored value rounds the result up, unlike the additive forms: d 10, s 11
         // and t 128 gives 11, where adding would leave 10.
         for (int c = 0; c < 3; ++c) d[c] = static_cast<uint8_t>(d[c] - floorDiv((d[c] - s[c]) * t, 256));
       },
       [](const PrimitiveTable& p, uint8_t* d, const uint8_t* s, const uint8_t* m, const MaskWeights& w, int, int,
          size_t n) { p.blendMaskedFull(d, s, m, w, n); }},
      {"overFull", [](uint8_t* d, const uint8_t* s, const uint8_t*, const MaskWeights&, int, int) { modelOverFull(d, s, d[3]); },
       [](const PrimitiveTable& p, uint8_t* d, const uint8_t* s, const uint8_t*, const MaskWeights&, int, int,
          size_t n) { p.overFull(d, s, n); }},
      {"overPartial",
       [](uint8_t* d, const uint8_t* s, const uint8_t*, const MaskWeights&, int o, int) { modelOverPartial(d, s, d[3], o); },
       [](const PrimitiveTable& p, uint8_t* d, const uint8_t* s, const uint8_t*, const MaskWeights&, int o, int,
          size_t n) { p.overPartial(d, s, o, n); }},
      {"overScaledPartial",
       [](uint8_t* d, const uint8_t* s, const uint8_t*, const MaskWeights&, int o, int od) {
         // The destination alpha is scaled before the blend, so 255 with od 128 enters as 127. The
         // slot itself takes od ahead of o.
         modelOverPartial(d, s, floorDiv(d[3] * od, 256), o);
       },
       [](const PrimitiveTable& p, uint8_t* d, const uint8_t* s, const uint8_t*, const MaskWeights&, int o, int od,
          size_t n) { p.overScaledPartial(d, s, od, o, n); }},
      {"overScaledFull",
       [](uint8_t* d, const uint8_t* s, const uint8_t*, const MaskWeights&, int, int od) {
         // With od 0 the destination counts as empty: a source pixel with some alpha replaces it,
         // and one with alpha 0 leaves the colours but sets the alpha to 0.
         modelOverFull(d, s, floorDiv(d[3] * od, 256));
       },
       [](const PrimitiveTable& p, uint8_t* d, const uint8_t* s, const uint8_t*, const MaskWeights&, int, int od,
          size_t n) { p.overScaledFull(d, s, od, n); }},
  };
}

// The seed determines the length, opacities, weights, offsets and bytes of a row, so the values in
// a failure message lead back to one case. The same seeds are used for each slot and level.
TEST(Primitives, PixelSlotsMatchTheModelOnRandomRows) {
  for (PrimitiveLevel level : availableLevels()) {
    PrimitiveTable table;
    bindPrimitiveTable(table, level);
    for (const PixelCase& c : pixelCases(level)) {
      for (uint32_t seed = 1; seed <= 300; ++seed) {
        RowRandom random(seed);
        const std::vector<size_t>& lengths = rowLengths();
        const size_t pixels = lengths[seed % lengths.size()];
        const size_t count = pixels * 4;
        static const int kOpacities[] = {0, 1, 128, 255, 256};
        const int o = kOpacities[random.below(5)];
        const int od = kOpacities[random.below(5)];
        MaskWeights weights;
        // The softness argument is exactly 256 in about a third of the rows and otherwise 0 to
        // 299, so values on both sides of 256 occur as well.
        buildMaskWeights(weights, 1 + random.below(255), random.below(3) == 0 ? 256 : random.below(300), o);
        TestRow d(count, static_cast<size_t>(random.below(8))), s(count, static_cast<size_t>(random.below(8))),
            m(count, static_cast<size_t>(random.below(8)));
        random.fill(d.data(), count);
        random.fill(s.data(), count);
        random.fill(m.data(), count);
        // Every other row has its source alpha in runs of 0 and 255, as in sprites and
        // text, so whole blocks are transparent or opaque.
        if (seed % 2 == 0) {
          // The inner loop moves i on by 1 to 12 pixels and changes only alpha bytes. Its end is
          // capped at count, so the last run may be cut short.
          for (size_t i = 0; i < count;) {
            const uint8_t alpha = random.below(2) ? 0xFF : 0x00;
            for (size_t end = std::min(count, i + 4 * (1 + random.below(12))); i < end; i += 4) s.data()[i + 3] = alpha;
          }
        }
        std::vector<uint8_t> expected = d.bytes();
        for (size_t i = 0; i < count; i += 4) c.model(&expected[i], s.data() + i, m.data() + i, weights, o, od);
        c.run(table, d.data(), s.data(), m.data(), weights, o, od, count);
        ASSERT_EQ(d.bytes(), expected) << levelName(level) << " " << c.name << " seed " << seed << " pixels "
                                       << pixels << " o " << o << " od " << od;
      }
    }
  }
}

// Reduces two source lines to one, with the expected bytes worked out from the four neighbours of
// each channel.
TEST(Primitives, HalveRowsAveragesEachBlockRoundingDown) {
  for (PrimitiveLevel level : availableLevels()) {
    PrimitiveTable table;
    bindPrimitiveTable(table, level);
    for (uint32_t seed = 1; seed <= 200; ++seed) {
      RowRandom random(seed);
      const size_t pixels = rowLengths()[seed % rowLengths().size()];
      // The stride is in pixels and 0 to 2 larger than the row needs, so code that took the lines
      // to be packed would read the wrong second line. The buffer ends with the last pixel used
      // from that line, not with a full stride.
      const size_t stride = pixels * 2 + static_cast<size_t>(random.below(3));
      TestRow src(stride * 4 + pixels * 8, static_cast<size_t>(random.below(8)));
      TestRow dst(pixels * 4, static_cast<size_t>(random.below(8)));
      random.fill(src.data(), src.storage.size() - src.offset);
      std::vector<uint8_t> expected(pixels * 4);
      const uint8_t* top = src.data();
      const uint8_t* below = top + stride * 4;
      for (size_t i = 0; i < pixels * 4; ++i) {
        // Each output pixel covers 8 source bytes: output byte 5, channel 1 of pixel 1, starts
        // from source byte 9, with its right neighbour at 13.
        const size_t k = (i / 4) * 8 + i % 4;
        expected[i] = static_cast<uint8_t>(floorDiv(top[k] + top[k + 4] + below[k] + below[k + 4], 4));
      }
      table.halveRows(dst.data(), src.data(), stride, pixels);
      ASSERT_EQ(dst.bytes(), expected) << levelName(level) << " seed " << seed << " pixels " << pixels;
    }
    // The 2 x 2 block (0, 1, 0, 1) averages to 0, not to a rounded 1.
    const uint8_t block[] = {0, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0, 1, 1, 1, 1};
    // Preset to 9 so that a slot which writes nothing cannot pass.
    uint8_t out[4] = {9, 9, 9, 9};
    table.halveRows(out, block, 2, 1);
    EXPECT_EQ(out[0], 0) << levelName(level);
  }
}

// The slots run in sequence on the same two rows, so each check starts from what the call before
// it left behind.
TEST(Primitives, MemorySlotsHandleEveryLength) {
  for (PrimitiveLevel level : availableLevels()) {
    PrimitiveTable table;
    bindPrimitiveTable(table, level);
    for (size_t count : rowLengths()) {
      SCOPED_TRACE(std::string(levelName(level)) + " length " + std::to_string(count));
      RowRandom random(static_cast<uint32_t>(count));
      TestRow a(count, 3), b(count, 1);
      random.fill(a.data(), count);
      random.fill(b.data(), count);
      table.copyBytes(a.data(), b.data(), count);
      EXPECT_EQ(a.bytes(), b.bytes());
      table.fillBytes(a.data(), count, 0xA5);
      EXPECT_EQ(a.bytes(), std::vector<uint8_t>(count, 0xA5));
      // The row holds 0xA5 at this point, so the zeros can only come from this call.
      table.zeroBytes(a.data(), count);
      EXPECT_EQ(a.bytes(), std::vector<uint8_t>(count, 0));
      // Whole 32-bit values only; a partial one at the end is left alone.
      table.fillWords(b.data(), count, 0x11223344u);
      // The word lies in memory low byte first, as 44 33 22 11, so each step within a word lowers
      // the expected byte by 0x11.
      for (size_t i = 0; i < count; ++i) {
        const uint8_t expected = i < count / 4 * 4 ? static_cast<uint8_t>(0x44 - (i % 4) * 0x11) : b.data()[i];
        ASSERT_EQ(b.data()[i], expected) << "byte " << i;
      }
    }
  }
}

// With alpha 255 over 40, na is 40 + 255 - 40 = 255 and the ratio 256, which copies the source
// exactly. With alpha 0 the ratio is 0 and na stays 40.
TEST(Primitives, OverFullOpaqueSourceCopiesAndTransparentSourceKeeps) {
  PrimitiveTable table;
  bindPrimitiveTable(table, PrimitiveLevel::Reference);
  uint8_t dst[8] = {10, 20, 30, 40, 10, 20, 30, 40};
  const uint8_t src[8] = {200, 100, 50, 255, 200, 100, 50, 0};
  table.overFull(dst, src, 8);
  const uint8_t expected[8] = {200, 100, 50, 255, 10, 20, 30, 40};
  EXPECT_TRUE(std::equal(dst, dst + 8, expected));
}

}  // namespace
}  // namespace tamsel::test
