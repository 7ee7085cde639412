#pragma once
// The arithmetic tables of the blend kernels and the alpha-compositing primitives,
// and the per-layer mask weight table.
//
// The blend tables are built once per process, on the first call of blendTables()
// (start-up calls it before the first frame), and are read-only afterwards, so every
// runtime and every worker thread shares them.

#include <cstdint>
#include <memory>

namespace tamsel {

// The nineteen modes of a layer's `blendMode` byte.
enum class BlendMode : uint8_t {
  Normal = 0,
  Add = 1,
  Subtract = 2,
  Multiply = 3,
  Divide = 4,
  Screen = 5,
  Lighten = 6,
  Darken = 7,
  Difference = 8,
  Exclusion = 9,
  Overlay = 10,
  ColorDodge = 11,
  ColorBurn = 12,
  LinearBurn = 13,
  HardLight = 14,
  SoftLight = 15,
  VividLight = 16,
  LinearLight = 17,
  PinLight = 18,
};
constexpr int kBlendModeCount = 19;
// Modes Multiply..PinLight have a 256 x 256 table of their own.
constexpr int kFirstTableMode = 3;

struct BlendTables {
  // mulDiv255[r * 512 + k] = trunc(r * (k - 255) / 255), r 0..256, k 0..511: the
  // signed product r * j / 255 for j = k - 255 in -255..256.
  int16_t mulDiv255[257 * 512];
  // The same with division by 256.
  int16_t mulDiv256[257 * 512];
  // alphaDivide[c * 256 + k] = floor(256 * k / c) for c 1..255; row 0 is all 0.
  uint16_t alphaDivide[256 * 256];
  // addClamp[i] = min(i, 255): Add looks up d + s.
  uint8_t addClamp[511];
  // subClamp[i] = i >= 255 ? i - 255 : 0: Subtract looks up s - d + 255.
  uint8_t subClamp[511];
  // modeTable[mode - kFirstTableMode][s * 256 + d] = F(s, d) for Multiply..PinLight.
  uint8_t modeTable[kBlendModeCount - kFirstTableMode][256 * 256];

  const uint8_t* mode(int m) const { return modeTable[m - kFirstTableMode]; }
};

// The shared tables, built on the first call.
const BlendTables& blendTables();

// Weights of a masked layer for each mask value (the blue byte of the mask pixel),
// rebuilt by the compositor before each masked layer is drawn. A weight of 1 or
// less leaves the destination pixel unchanged; the largest weight is 256.
struct MaskWeights {
  int32_t weight[256];
};

// For mask level c (1..255), softness w and opacity o (0..256), each mask value m:
//   w = 256: weight = 0 for m < 256 - c, 256 from m = 256 - c on;
//   else:    base = c * floor(w / 2) + c - 128 * w;
//            weight = min(base + floor(m * w / 2), 255) + 1 (no lower limit);
//   then     weight = floor(o * weight / 256).
void buildMaskWeights(MaskWeights& weights, int level, int softness, int opacity);

}  // namespace tamsel
