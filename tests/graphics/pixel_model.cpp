/*
 * Computes pixel blends one byte at a time in plain arithmetic, as expected values for the drawing
 * primitives, and supplies test helpers for processor levels, random bytes and row lengths. For a
 * masked blend, modelMaskWeights first turns level, softness and opacity into a table, which
 * modelKernel then looks up by mask byte. For each colour byte modelKernel takes the full-strength
 * result from modelMode and moves the destination toward it by a weight. Rounding direction is
 * part of the result, so most divisions go through floorDiv, and the ones that truncate do so on
 * purpose.
 */
#include "pixel_model.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "graphics/processor_features.h"

namespace tamsel::test {

// Rounds down where the language rounds toward zero: -1 / 256 gives -1, not 0. The divisor must be
// positive, because the correction looks only at the sign of a.
int floorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  if (a % b != 0 && a < 0) --q;
  return static_cast<int>(q);
}

namespace {

// A source of 128 leaves d as it is, since the factor s - 128 is then 0. The clamp is needed at
// both ends: s = 0 with d = 0 gives -64, and s = 255 with d = 255 gives 286.
int softLight(int s, int d) {
  const double k = 16384.0;
  int f;
  if (s < 128) {
    const int e = static_cast<int>(std::trunc(k - std::sqrt(256.0 - d)));
    f = d + floorDiv(static_cast<int64_t>(e) * (s - 128), 32768);
  } else if (d <= 32) {
    const int e = static_cast<int>(std::trunc(k - (768 - 8 * d) * std::sqrt(256.0 - d)));
    f = d + floorDiv(static_cast<int64_t>(e) * (s - 128), 32768);
  } else {
    const int e = static_cast<int>(std::trunc(k - std::sqrt(256.0 - d)));
    f = d + floorDiv(static_cast<int64_t>(e) * (s - 128), 65536);
  }
  return std::clamp(f, 0, 255);
}

}  // namespace

int modelMode(int mode, int s, int d) {
  switch (mode) {
    case 0: return s;
    case 1: return std::min(d + s, 255);
    case 2: return std::max(s - d, 0);
    case 3: return floorDiv(s * d, 255);
    // Zero d is taken out first because it is the divisor. Otherwise s = 10 over d = 20 gives 2550
    // / 20 = 127.
    case 4: return d == 0 ? (s == 0 ? 0 : 255) : std::min(floorDiv(255 * s, d), 255);
    case 5: return s + d - floorDiv(s * d, 255);
    case 6: return std::max(s, d);
    case 7: return std::min(s, d);
    case 8: return std::abs(s - d);
    case 9: return s + d - 2 * floorDiv(s * d, 255);
    // The formula of mode 14 with s and d exchanged; a change to one belongs in the other.
    case 10:
      if (d < 128) return floorDiv(2 * s * d, 255);
      if (d == 128) return s;
      return floorDiv(s * (512 - 2 * d), 255) + 2 * d - 257;
    // The divisors here and in mode 12 are at least 1 for any byte. With s = 128 and d = 100 this
    // gives 25600 / 128 = 200.
    case 11: return std::min(floorDiv(256 * d, 256 - s), 255);
    case 12: return std::max(255 - floorDiv(256 * (255 - d), s + 1), 0);
    case 13: return std::max(s + d - 255, 0);
    case 14:
      if (s < 128) return floorDiv(2 * s * d, 255);
      if (s == 128) return d;
      return floorDiv(d * (512 - 2 * s), 255) + 2 * s - 257;
    case 15: return softLight(s, d);
    // The ends are separate because s = 0 and s = 255 would each divide by zero. In between, s =
    // 100 and d = 200 give 36975 / 200, cut to 184.
    case 16:
      if (s == 0) return 0;
      if (s < 128) return std::max(0, static_cast<int>(std::trunc((510.0 * s - 65025 + 255.0 * d) / (2.0 * s))));
      if (s < 255) return std::min(floorDiv(255 * d, 510 - 2 * s), 255);
      return 255;
    case 17: return std::min(std::max(d + 2 * s - 256, 0), 255);
    case 18: return s < 128 ? std::min(d, 2 * s) : std::max(d, 2 * s - 255);
  }
  std::abort();
}

// The reference form leaves the destination's alpha alone, while the vector form writes all four
// bytes and cuts each product separately. With s = d = 1 and a = 128 the reference keeps 1, but
// the vector form gives 0 + 0 = 0.
void modelAlphaFull(uint8_t* d, const uint8_t* s, PrimitiveLevel level) {
  const int a = s[3];
  if (level == PrimitiveLevel::Reference) {
    for (int c = 0; c < 3; ++c) d[c] = static_cast<uint8_t>(d[c] + floorDiv((s[c] - d[c]) * (a + 1), 256));
    return;
  }
  for (int c = 0; c < 4; ++c) d[c] = static_cast<uint8_t>(s[c] * (a + 1) / 256 + d[c] * (256 - a) / 256);
}

void modelKernel(Family family, int mode, int opacity, uint8_t* dst, const uint8_t* src, const uint8_t* mask,
                 const int32_t* weights, size_t count, PrimitiveLevel level) {
  const bool normal = mode == 0;
  // count is in bytes, and a tail shorter than a pixel is left untouched. The mask also has four
  // bytes per pixel, of which the first is read.
  for (size_t p = 0; p + 4 <= count; p += 4) {
    uint8_t* d = dst + p;
    const uint8_t* s = src + p;
    const int a = s[3];
    switch (family) {
      case Family::Plain:
        for (int c = 0; c < 4; ++c) {
          const int f = modelMode(mode, s[c], d[c]);
          // Mode 8 truncates and the others round down: a difference of -3 at opacity 128 is -1.5,
          // which becomes -1 in mode 8 and -2 elsewhere.
          if (opacity == 256) d[c] = static_cast<uint8_t>(f);
          else if (mode == 8) d[c] = static_cast<uint8_t>(d[c] + (f - d[c]) * opacity / 256);  // trunc
          else d[c] = static_cast<uint8_t>(d[c] + floorDiv((f - d[c]) * opacity, 256));
        }
        break;
      case Family::Alpha: {
        // The one case in which the level changes the result.
        if (normal && opacity == 256) {
          modelAlphaFull(d, s, level);
          break;
        }
        // The added 1 lets alpha 255 reach full weight. Where it is added matters: at opacity 128,
        // alpha 0 gives 1 in mode 0 but 0 in the other modes.
        int v;
        if (opacity == 256) v = a + 1;
        else if (normal) v = floorDiv(a * opacity, 256) + 1;
        else v = floorDiv(opacity * a + opacity, 256);
        for (int c = 0; c < 3; ++c) d[c] = static_cast<uint8_t>(d[c] + floorDiv((modelMode(mode, s[c], d[c]) - d[c]) * v, 256));
        break;
      }
      case Family::Masked: {
        const int t = weights[mask[p]];
        // A weight of 1 has to be skipped too, since rounding down would still lower d by one
        // wherever the target is darker.
        if (t <= 1) break;
        for (int c = 0; c < 3; ++c) {
          // Subtracting the rounded amount rounds the other way: d = 100, s = 99 and t = 128 stay
          // at 100 here, while the line below would give 99.
          if (normal && opacity == 256) d[c] = static_cast<uint8_t>(d[c] - floorDiv((d[c] - s[c]) * t, 256));
          else d[c] = static_cast<uint8_t>(d[c] + floorDiv((modelMode(mode, s[c], d[c]) - d[c]) * t, 256));
        }
        break;
      }
      case Family::AlphaMasked: {
        const int t = weights[mask[p]];
        if (t <= 1) break;
        // Only the other modes reach the full 65536. In mode 0, alpha 255 with t = 256 gives
        // 65280, so 255 over 0 ends at 254.
        const int64_t v = static_cast<int64_t>(t) * (normal ? a : a + 1);
        for (int c = 0; c < 3; ++c) d[c] = static_cast<uint8_t>(d[c] + floorDiv((modelMode(mode, s[c], d[c]) - d[c]) * v, 65536));
        break;
      }
    }
  }
}

std::vector<int32_t> modelMaskWeights(int level, int softness, int opacity) {
  std::vector<int32_t> w(256);
  for (int m = 0; m < 256; ++m) {
    int64_t weight;
    if (softness == 256) {
      // A hard edge: at level 100, mask bytes from 156 up get full weight and the rest none.
      weight = m < 256 - level ? 0 : 256;
    } else {
      // With softness 2 and level 128 the base is 128 + 128 - 256 = 0, so the weight is m + 1,
      // from 1 to 256. At low levels it can be negative, which modelKernel skips along with 0 and
      // 1.
      const int64_t base = static_cast<int64_t>(level) * floorDiv(softness, 2) + level - 128 * softness;
      weight = std::min<int64_t>(base + floorDiv(static_cast<int64_t>(m) * softness, 2), 255) + 1;
    }
    w[m] = floorDiv(opacity * weight, 256);
  }
  return w;
}

std::vector<PrimitiveLevel> availableLevels() {
  const ProcessorFeatures features = detectProcessor();
  std::vector<PrimitiveLevel> levels;
  // Keep the order from weakest to strongest, because callers take back() as the best level.
  for (PrimitiveLevel l : {PrimitiveLevel::Reference, PrimitiveLevel::Sse2, PrimitiveLevel::Ssse3, PrimitiveLevel::Avx2}) {
    if (primitiveLevelAvailable(features, l)) levels.push_back(l);
  }
  return levels;
}

const char* levelName(PrimitiveLevel level) {
  switch (level) {
    case PrimitiveLevel::Reference: return "reference";
    case PrimitiveLevel::Sse2: return "sse2";
    case PrimitiveLevel::Ssse3: return "ssse3";
    case PrimitiveLevel::Avx2: return "avx2";
  }
  return "?";
}

// Forces 0x00 and 0xFF for an eighth of the draws each, as blends tend to go wrong at the
// extremes. A call uses one or two engine values, so a change here alters the data behind every
// seed.
uint8_t RowRandom::byte() {
  switch (engine() % 8) {
    case 0: return 0x00;
    case 1: return 0xFF;
    default: return static_cast<uint8_t>(engine());
  }
}

const std::vector<size_t>& rowLengths() {
  // Covers the empty row and the lengths on either side of 4, 8, 16 and 32, where a vector loop
  // hands over to its remainder.
  static const std::vector<size_t> lengths{0, 1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 33, 63, 101};
  return lengths;
}

}  // namespace tamsel::test
