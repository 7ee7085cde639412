// The reference routines of the primitive table, one per slot, written straight
// from the formulas in pixel_primitives.h. Shifts of negative values are
// arithmetic, which is the floor the formulas ask for.

#include <cstring>

#include "graphics/blend_tables.h"
#include "graphics/pixel_primitives.h"

namespace tamsel {
namespace {

// Computes the table's operations one byte or pixel at a time, in place on dst except where a
// routine has separate sources. Weights count in 256ths, and the shift rounds down even for a
// negative difference: d = 10, s = 9, w = 1 gives 9. The pixel loops take alpha from byte 3 and
// leave an incomplete last pixel untouched. The four over routines fetch the blend tables once per
// call and share two pixel helpers, which receive the destination alpha already scaled. The vector
// forms pass the ends of their rows to these routines, so a change in rounding here must be
// matched there.
inline uint8_t lerpByte(int d, int s, int w) { return static_cast<uint8_t>(d + (((s - d) * w) >> 8)); }

// The truncated quotient keeps the result within 255: 128 with 128 gives 256 - 64 = 192, and 255
// with 255 gives 255.
inline int screen(int s, int d) { return s + d - s * d / 255; }

// The common part of the "over" slots: da is the destination alpha already scaled.
inline void overPixelFull(const BlendTables& t, uint8_t* d, const uint8_t* s, int da) {
  const int sa = s[3];
  // Combined coverage of both alphas: 128 over 128 gives 128 + 128 - 64 = 192. It is never below
  // sa, nor above 255.
  const int na = da + sa - da * sa / 255;
  // A source alpha of 0 skips the lookup and leaves the colours alone. Otherwise na is at least 1,
  // and the index selects row na, column sa.
  const int w = sa == 0 ? 0 : t.alphaDivide[na * 256 + sa];
  for (int c = 0; c < 3; ++c) d[c] = lerpByte(d[c], s[c], w);
  // Stored even when sa is 0, so a scaled destination alpha takes effect under transparent source
  // pixels too.
  d[3] = static_cast<uint8_t>(na);
}

// With a low opacity and a nearly transparent destination the weight may exceed
// 65536 (na is rounded down below sa); the result is held to 0..255.
inline void overPixelPartial(const BlendTables& t, uint8_t* d, const uint8_t* s, int da, int o) {
  const int sa = s[3];
  // Opacity scales only the coverage the source adds: da = 0, sa = 1, o = 128 gives na = 0, the
  // case where na falls below sa.
  const int na = da + ((o * (sa - da * sa / 255)) >> 8);
  // The table value and the opacity each carry 8 fraction bits, hence the shift by 16 below.
  const int64_t w = static_cast<int64_t>(t.alphaDivide[na * 256 + sa]) * o;
  for (int c = 0; c < 3; ++c) {
    const int64_t v = d[c] + (((s[c] - d[c]) * w) >> 16);
    d[c] = static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
  }
  d[3] = static_cast<uint8_t>(na);
}

}  // namespace

namespace reference {

void zeroBytes(uint8_t* buffer, size_t count) {
  // An empty row skips the library call, so its pointer is never handed to memset.
  if (count) std::memset(buffer, 0, count);
}

void fillBytes(uint8_t* buffer, size_t count, uint8_t value) {
  if (count) std::memset(buffer, value, count);
}

void fillWords(uint8_t* buffer, size_t count, uint32_t value) {
  uint8_t bytes[4];
  // Taking the bytes by shifts fixes their order in memory on any processor: 0x11223344 is written
  // as 44 33 22 11.
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
  for (size_t i = 0; i + 4 <= count; i += 4) std::memcpy(buffer + i, bytes, 4);
}

void copyBytes(uint8_t* dst, const uint8_t* src, size_t count) {
  if (count) std::memcpy(dst, src, count);
}

void lerpBytes(uint8_t* dst, const uint8_t* src, int a, size_t count) {
  for (size_t i = 0; i < count; ++i) dst[i] = lerpByte(dst[i], src[i], a);
}

void blendAlphaFull(uint8_t* dst, const uint8_t* src, size_t count) {
  for (size_t i = 0; i + 4 <= count; i += 4) {
    // Adding 1 makes alpha 255 a weight of 256, which copies the source colour exactly. The
    // destination alpha is not written.
    const int w = src[i + 3] + 1;
    for (int c = 0; c < 3; ++c) dst[i + c] = lerpByte(dst[i + c], src[i + c], w);
  }
}

void blendAlphaPartial(uint8_t* dst, const uint8_t* src, int o, size_t count) {
  for (size_t i = 0; i + 4 <= count; i += 4) {
    // With o in 0..256 the weight stays in 1..256; alpha 255 at o = 128 gives 127 + 1 = 128, one
    // half.
    const int w = ((src[i + 3] * o) >> 8) + 1;
    for (int c = 0; c < 3; ++c) dst[i + c] = lerpByte(dst[i + c], src[i + c], w);
  }
}

void blendMaskedFull(uint8_t* dst, const uint8_t* src, const uint8_t* mask, const MaskWeights& weights,
                     size_t count) {
  for (size_t i = 0; i + 4 <= count; i += 4) {
    // The mask has four bytes per pixel like the rows, and only the first of them is read.
    const int t = weights.weight[mask[i]];
    if (t <= 1) continue;
    // Floors the decrease, so the result rounds up, unlike lerpByte: d = 10, s = 9, t = 2 stays 10
    // here, where lerpByte gives 9.
    for (int c = 0; c < 3; ++c) dst[i + c] = static_cast<uint8_t>(dst[i + c] - (((dst[i + c] - src[i + c]) * t) >> 8));
  }
}

void lerpRows(uint8_t* dst, const uint8_t* a, const uint8_t* b, int w, size_t count) {
  for (size_t i = 0; i < count; ++i) dst[i] = lerpByte(a[i], b[i], w);
}

void addBytes(uint8_t* dst, const uint8_t* src, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const int v = dst[i] + src[i];
    dst[i] = static_cast<uint8_t>(v > 255 ? 255 : v);
  }
}

void addBytesScaled(uint8_t* dst, const uint8_t* src, int o, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const int v = dst[i] + src[i];
    // The sum is limited before it is weighted: d = 200, s = 100, o = 128 moves halfway to 255 and
    // gives 227, not 250.
    dst[i] = lerpByte(dst[i], v > 255 ? 255 : v, o);
  }
}

void subtractBytes(uint8_t* dst, const uint8_t* src, size_t count) {
  // The destination is taken from the source, not the reverse: src 200 and dst 50 give 150.
  for (size_t i = 0; i < count; ++i) dst[i] = static_cast<uint8_t>(src[i] > dst[i] ? src[i] - dst[i] : 0);
}

void multiplyBytes(uint8_t* dst, const uint8_t* src, size_t count) {
  for (size_t i = 0; i < count; ++i) dst[i] = static_cast<uint8_t>(src[i] * dst[i] / 255);
}

void screenBytes(uint8_t* dst, const uint8_t* src, size_t count) {
  for (size_t i = 0; i < count; ++i) dst[i] = static_cast<uint8_t>(screen(src[i], dst[i]));
}

void screenBytesScaled(uint8_t* dst, const uint8_t* src, int o, size_t count) {
  for (size_t i = 0; i < count; ++i) dst[i] = lerpByte(dst[i], screen(src[i], dst[i]), o);
}

void maxBytes(uint8_t* dst, const uint8_t* src, size_t count) {
  for (size_t i = 0; i < count; ++i) dst[i] = src[i] > dst[i] ? src[i] : dst[i];
}

void minBytes(uint8_t* dst, const uint8_t* src, size_t count) {
  for (size_t i = 0; i < count; ++i) dst[i] = src[i] < dst[i] ? src[i] : dst[i];
}

void linearBurnBytes(uint8_t* dst, const uint8_t* src, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const int v = src[i] + dst[i] - 255;
    dst[i] = static_cast<uint8_t>(v < 0 ? 0 : v);
  }
}

void linearLightBytes(uint8_t* dst, const uint8_t* src, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    // A source of 128 leaves the destination unchanged; 0 lowers it by 256 and 255 raises it by
    // 254 before the limits apply.
    const int v = dst[i] + 2 * src[i] - 256;
    dst[i] = static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
  }
}

void halveRows(uint8_t* dst, const uint8_t* src, size_t sourceStride, size_t pixelCount) {
  // The stride counts pixels, not bytes.
  const uint8_t* below = src + sourceStride * 4;
  for (size_t i = 0; i < pixelCount; ++i) {
    for (int c = 0; c < 4; ++c) {
      const size_t k = i * 8 + c;
      // Truncated mean of a 2 by 2 square for each channel, alpha included: 10, 11, 11, 11 sum to
      // 43 and give 10. Both rows must hold 2 * pixelCount pixels.
      dst[i * 4 + c] = static_cast<uint8_t>((src[k] + src[k + 4] + below[k] + below[k + 4]) >> 2);
    }
  }
}

void overFull(uint8_t* dst, const uint8_t* src, size_t count) {
  const BlendTables& t = blendTables();
  for (size_t i = 0; i + 4 <= count; i += 4) overPixelFull(t, dst + i, src + i, dst[i + 3]);
}

void overPartial(uint8_t* dst, const uint8_t* src, int o, size_t count) {
  const BlendTables& t = blendTables();
  for (size_t i = 0; i + 4 <= count; i += 4) overPixelPartial(t, dst + i, src + i, dst[i + 3], o);
}

void overScaledPartial(uint8_t* dst, const uint8_t* src, int od, int o, size_t count) {
  const BlendTables& t = blendTables();
  // The destination alpha is scaled first: 200 with od = 128 enters the blend as 100.
  for (size_t i = 0; i + 4 <= count; i += 4) overPixelPartial(t, dst + i, src + i, (dst[i + 3] * od) >> 8, o);
}

void overScaledFull(uint8_t* dst, const uint8_t* src, int od, size_t count) {
  const BlendTables& t = blendTables();
  for (size_t i = 0; i + 4 <= count; i += 4) overPixelFull(t, dst + i, src + i, (dst[i + 3] * od) >> 8);
}

}  // namespace reference

void blendAlphaFullGrouped(uint8_t* dst, const uint8_t* src, size_t count) {
  for (size_t i = 0; i + 4 <= count; i += 4) {
    const int sa = src[i + 3];
    for (int c = 0; c < 4; ++c) {
      // The two products are floored separately, so results can differ from
      // reference::blendAlphaFull: s = d = 1 with alpha 128 gives 0 here and 1 there. Alpha is
      // blended as well: 128 over 255 gives 64 + 127 = 191. The sum cannot pass 255, because the
      // weights add up to 257 and 255 * 257 is 65535.
      dst[i + c] = static_cast<uint8_t>(((src[i + c] * (sa + 1)) >> 8) + ((dst[i + c] * (256 - sa)) >> 8));
    }
  }
}

}  // namespace tamsel
