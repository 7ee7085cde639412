// The start-up tables against the formulas, and every kernel family x mode x
// opacity, with the primitives of every level, against the per-byte model.

#include <gtest/gtest.h>

#include "graphics/blend_kernels.h"
#include "graphics/blend_tables.h"
#include "pixel_model.h"

namespace tamsel::test {
namespace {

// Checks the blending code at two depths. The first three tests compare the precomputed tables and
// the mask weights with plain formulas, so a wrong entry is reported by its indexes. The kernel
// test then runs whole rows of random pixels through the selected kernels and compares the bytes
// with a model working on a copy of the same row. The last test pins which kernel out-of-range
// arguments select. A failure in the table tests is worth clearing first, since kernel results may
// rest on those values.
TEST(BlendTables, EveryEntryMatchesItsFormula) {
  const BlendTables& t = blendTables();
  for (int m = kFirstTableMode; m < kBlendModeCount; ++m) {
    for (int s = 0; s < 256; ++s) {
      for (int d = 0; d < 256; ++d) {
        ASSERT_EQ(t.mode(m)[s * 256 + d], modelMode(m, s, d)) << "mode " << m << " s " << s << " d " << d;
      }
    }
  }
  // The second index is biased by 255 so that negative differences fit: k - 255 runs from -255 to
  // 256. Division truncates toward zero, which matters for negative values: r 128 with k 0 gives
  // -32640 / 256 = -127, where a right shift would give -128.
  for (int r = 0; r <= 256; ++r) {
    for (int k = 0; k < 512; ++k) {
      ASSERT_EQ(t.mulDiv255[r * 512 + k], r * (k - 255) / 255) << r << " " << k;
      ASSERT_EQ(t.mulDiv256[r * 512 + k], r * (k - 255) / 256) << r << " " << k;
    }
  }
  // Row c = 0 is left out because the formula divides by c. Entries may exceed a byte: c 1 with k
  // 255 gives 65280.
  for (int c = 1; c < 256; ++c) {
    for (int k = 0; k < 256; ++k) ASSERT_EQ(t.alphaDivide[c * 256 + k], floorDiv(256 * k, c)) << c << " " << k;
  }
  // 511 entries cover both uses: a sum of two bytes reaches 510, and a difference biased by 255
  // runs from 0 to 510.
  for (int i = 0; i < 511; ++i) {
    ASSERT_EQ(t.addClamp[i], std::min(i, 255));
    ASSERT_EQ(t.subClamp[i], i >= 255 ? i - 255 : 0);
  }
}

TEST(BlendTables, ModeValuesAtTheEdges) {
  struct Case {
    BlendMode mode;
    int s, d, expected;
  };
  const Case cases[] = {
      {BlendMode::Subtract, 10, 30, 0},  {BlendMode::Subtract, 30, 10, 20}, {BlendMode::Divide, 1, 0, 255},
      {BlendMode::Divide, 200, 0, 255},  {BlendMode::Divide, 0, 0, 0},      {BlendMode::Divide, 100, 200, 127},
      {BlendMode::Overlay, 0, 255, 253}, {BlendMode::HardLight, 255, 0, 253}, {BlendMode::Overlay, 77, 128, 77},
      {BlendMode::VividLight, 0, 200, 0}, {BlendMode::VividLight, 255, 0, 255},
  };
  const BlendTables& t = blendTables();
  for (const Case& c : cases) {
    const int mode = static_cast<int>(c.mode);
    // Mode 2 is read from subClamp, not from a mode table. The bias keeps the index from going
    // negative: 10 - 30 + 255 = 235 lies below 255 and gives 0, while 30 - 10 + 255 = 275 gives
    // 20.
    const int value = mode == 2 ? t.subClamp[c.s - c.d + 255] : t.mode(mode)[c.s * 256 + c.d];
    EXPECT_EQ(value, c.expected) << "mode " << mode << " s " << c.s << " d " << c.d;
  }
}

TEST(MaskWeights, MatchTheFormulaAndTheHardEdge) {
  MaskWeights weights;
  for (int level : {1, 2, 100, 128, 254, 255}) {
    for (int softness : {-300, -1, 0, 1, 2, 63, 128, 255, 256, 257, 4000}) {
      for (int opacity : {1, 128, 255, 256}) {
        buildMaskWeights(weights, level, softness, opacity);
        const std::vector<int32_t> expected = modelMaskWeights(level, softness, opacity);
        ASSERT_EQ(std::vector<int32_t>(weights.weight, weights.weight + 256), expected)
            << "level " << level << " softness " << softness << " opacity " << opacity;
      }
    }
  }
  // Softness 256: below 256 - level nothing is drawn, from there on full weight.
  buildMaskWeights(weights, 56, 256, 256);
  EXPECT_EQ(weights.weight[199], 0);
  EXPECT_EQ(weights.weight[200], 256);
  EXPECT_EQ(weights.weight[255], 256);
  // Opacity is already part of the weights: the full weight of 256 becomes 128 here. This is why
  // the masked kernels below are called without an opacity.
  buildMaskWeights(weights, 56, 256, 128);
  EXPECT_EQ(weights.weight[200], 128);
}

// Every kernel on random rows, through the primitive tables of every level.
TEST(BlendKernels, EveryFamilyModeAndOpacityMatchesTheModel) {
  const Family families[] = {Family::Plain, Family::Alpha, Family::Masked, Family::AlphaMasked};
  const char* familyNames[] = {"plain", "alpha", "masked", "alphaMasked"};
  for (PrimitiveLevel level : availableLevels()) {
    PrimitiveTable table;
    bindPrimitiveTable(table, level);
    for (int f = 0; f < 4; ++f) {
      const Family family = families[f];
      const bool maskedFamily = family == Family::Masked || family == Family::AlphaMasked;
      for (int mode = 0; mode < kBlendModeCount; ++mode) {
        for (int opacity : {1, 128, 255, 256}) {
          for (uint32_t seed = 1; seed <= 24; ++seed) {
            // Family and level are not part of the seed, so a given mode, opacity and seed start
            // from the same random sequence in each family and at each level, and a failure can be
            // repeated from its message.
            RowRandom random(seed * 7919 + static_cast<uint32_t>(mode * 1000 + opacity));
            const size_t pixels = rowLengths()[seed % rowLengths().size()];
            const size_t count = pixels * 4;
            TestRow d(count, static_cast<size_t>(random.below(8))), s(count, static_cast<size_t>(random.below(8))),
                m(count, static_cast<size_t>(random.below(8)));
            random.fill(d.data(), count);
            random.fill(s.data(), count);
            random.fill(m.data(), count);
            MaskWeights weights;
            const int softness = random.below(3) == 0 ? 256 : random.below(257);
            buildMaskWeights(weights, 1 + random.below(255), softness, opacity);
            // The copy has to be taken before the kernel runs, because the kernel overwrites d in
            // place.
            std::vector<uint8_t> expected = d.bytes();
            modelKernel(family, mode, opacity, expected.data(), s.data(), m.data(), weights.weight, count, level);
            if (family == Family::Plain) selectPlainKernel(mode, opacity)(table, d.data(), s.data(), opacity, count);
            if (family == Family::Alpha) selectAlphaKernel(mode, opacity)(table, d.data(), s.data(), opacity, count);
            if (family == Family::Masked) selectMaskedKernel(mode, opacity)(table, d.data(), s.data(), m.data(), weights, count);
            if (family == Family::AlphaMasked) selectAlphaMaskedKernel(mode)(table, d.data(), s.data(), m.data(), weights, count);
            ASSERT_EQ(d.bytes(), expected) << levelName(level) << " " << familyNames[f] << " mode " << mode
                                           << " opacity " << opacity << " pixels " << pixels << " seed " << seed
                                           << (maskedFamily ? " softness " + std::to_string(softness) : "");
          }
        }
      }
    }
  }
}

// Compares the selected kernels themselves without running them: mode is clamped to 0 to 18, and
// opacity 300 selects the same kernel as 256.
TEST(BlendKernels, OutOfRangeAttributesSelectTheNearestKernel) {
  EXPECT_EQ(selectPlainKernel(200, 300), selectPlainKernel(18, 256));
  EXPECT_EQ(selectAlphaKernel(-5, -1), selectAlphaKernel(0, 0));
  EXPECT_EQ(selectAlphaMaskedKernel(19), selectAlphaMaskedKernel(18));
}

}  // namespace
}  // namespace tamsel::test
