/*
 * Builds the shared lookup tables once, and fills a caller's weight table for a masked layer.
 * buildTables writes the product tables before the mode tables because modeFunction, through
 * product255, reads mulDiv255 for Screen, Exclusion, Overlay and HardLight. buildMaskWeights uses
 * none of these tables and depends on its arguments alone.
 */
#include "graphics/blend_tables.h"

#include <algorithm>
#include <cmath>

namespace tamsel {
namespace {

// trunc(r * j / 255) for j in -255..256.
int product255(const BlendTables& t, int r, int j) { return t.mulDiv255[r * 512 + j + 255]; }

// Overlay with d as the deciding byte; HardLight is the same with s and d exchanged.
int overlay(const BlendTables& t, int s, int d) {
  if (d < 128) return product255(t, s, 2 * d);
  // The formula above would give 256 here for s = 255, which does not fit a byte.
  if (d == 128) return s;
  return product255(t, s, 512 - 2 * d) + 2 * d - 257;
}

// With s = 128 the product is zero and d comes back unchanged. The shift rounds negative products
// down: s = 0, d = 100 gives e = 16371, a product of -2095488, a step of -64 and a result of 36.
int softLight(int s, int d) {
  constexpr double k = 16384.0;
  int f;
  if (s < 128) {
    const int e = static_cast<int>(k - std::sqrt(256.0 - d));
    f = d + ((e * (s - 128)) >> 15);
  } else if (d <= 32) {
    const int e = static_cast<int>(k - (768 - 8 * d) * std::sqrt(256.0 - d));
    f = d + ((e * (s - 128)) >> 15);
  } else {
    const int e = static_cast<int>(k - std::sqrt(256.0 - d));
    f = d + ((e * (s - 128)) >> 16);
  }
  return std::clamp(f, 0, 255);
}

int vividLight(int s, int d) {
  // Returning early for 0 and 255 keeps both divisors below from being zero.
  if (s == 0) return 0;
  if (s < 128) return std::max(0, (510 * s - 65025 + 255 * d) / (2 * s));  // '/' truncates
  if (s < 255) return std::min(255 * d / (510 - 2 * s), 255);
  return 255;
}

int modeFunction(const BlendTables& t, BlendMode mode, int s, int d) {
  switch (mode) {
    case BlendMode::Multiply: return s * d / 255;
    case BlendMode::Divide:
      // d is the divisor, so zero needs its own answer.
      if (d == 0) return s == 0 ? 0 : 255;
      return std::min(255 * s / d, 255);
    case BlendMode::Screen: return s + d - product255(t, s, d);
    case BlendMode::Lighten: return std::max(s, d);
    case BlendMode::Darken: return std::min(s, d);
    case BlendMode::Difference: return std::abs(s - d);
    case BlendMode::Exclusion: return s + d - 2 * product255(t, s, d);
    case BlendMode::Overlay: return overlay(t, s, d);
    case BlendMode::ColorDodge: return std::min(256 * d / (256 - s), 255);
    case BlendMode::ColorBurn: return std::max(255 - 256 * (255 - d) / (s + 1), 0);
    case BlendMode::LinearBurn: return std::max(s + d - 255, 0);
    case BlendMode::HardLight: return overlay(t, d, s);
    case BlendMode::SoftLight: return softLight(s, d);
    case BlendMode::VividLight: return vividLight(s, d);
    case BlendMode::LinearLight: return std::clamp(d + 2 * s - 256, 0, 255);
    case BlendMode::PinLight: return s < 128 ? std::min(d, 2 * s) : std::max(d, 2 * s - 255);
    default: return s;
  }
}

std::unique_ptr<BlendTables> buildTables() {
  auto t = std::make_unique<BlendTables>();
  for (int r = 0; r <= 256; ++r) {
    for (int k = 0; k < 512; ++k) {
      const int j = k - 255;
      // Division truncates toward zero: r = 100, k = 155 gives j = -100 and stores -39, not -40.
      t->mulDiv255[r * 512 + k] = static_cast<int16_t>(r * j / 255);
      t->mulDiv256[r * 512 + k] = static_cast<int16_t>(r * j / 256);
    }
  }
  std::fill(t->alphaDivide, t->alphaDivide + 256, uint16_t{0});
  for (int c = 1; c < 256; ++c) {
    for (int k = 0; k < 256; ++k) t->alphaDivide[c * 256 + k] = static_cast<uint16_t>(256 * k / c);
  }
  for (int i = 0; i < 511; ++i) {
    t->addClamp[i] = static_cast<uint8_t>(std::min(i, 255));
    t->subClamp[i] = static_cast<uint8_t>(i >= 255 ? i - 255 : 0);
  }
  for (int m = kFirstTableMode; m < kBlendModeCount; ++m) {
    uint8_t* table = t->modeTable[m - kFirstTableMode];
    for (int s = 0; s < 256; ++s) {
      for (int d = 0; d < 256; ++d) {
        table[s * 256 + d] = static_cast<uint8_t>(modeFunction(*t, static_cast<BlendMode>(m), s, d));
      }
    }
  }
  return t;
}

}  // namespace

const BlendTables& blendTables() {
  // A static local is initialised once even when several threads make the first call.
  static const std::unique_ptr<BlendTables> tables = buildTables();
  return *tables;
}

// Level 128, softness 128, opacity 256: base is -8064, so m = 126 gives 1 (pixel kept), m = 128
// gives 129 and m = 255 is capped at 256.
void buildMaskWeights(MaskWeights& weights, int level, int softness, int opacity) {
  const int64_t c = level;
  const int64_t w = softness;
  // floor of a halved, possibly negative value is an arithmetic shift.
  const int64_t base = c * (w >> 1) + c - 128 * w;
  for (int m = 0; m < 256; ++m) {
    int64_t weight;
    if (w == 256) weight = m < 256 - c ? 0 : 256;
    else weight = std::min<int64_t>(base + ((m * w) >> 1), 255) + 1;
    weight = (opacity * weight) >> 8;
    // A large softness can push the weight below the 32-bit range, so it is computed in 64 bits
    // and limited before it is stored.
    weights.weight[m] = static_cast<int32_t>(std::max<int64_t>(weight, INT32_MIN));
  }
}

}  // namespace tamsel
