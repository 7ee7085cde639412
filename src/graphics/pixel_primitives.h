#pragma once
// The processor-dispatched memory and pixel-row routines: one table of 24 slots,
// bound once at start-up to the reference routines or to vector routines.
//
// Rows are byte sequences of 32-bit pixels (bytes blue, green, red, alpha). Counts
// are byte counts unless a slot says otherwise; the pixel slots (5, 6, 7, 20..23)
// take whole pixels, count / 4 of them. "floor" of a negative quotient rounds
// toward minus infinity, "trunc" toward zero. Opacities and weights are 0..256.
//
// Every slot has a reference routine written straight from its formula (namespace
// `reference` below). The vector routines give exactly the reference results, so a
// frame drawn with either table is byte-for-byte the same; the user settings that
// forbid the vector level (allowSse and allowSse2 both off) bind the reference
// routines.

#include <cstddef>
#include <cstdint>

namespace tamsel {

struct MaskWeights;
struct ProcessorFeatures;

struct PrimitiveTable {
  // 0: all bytes 0.
  void (*zeroBytes)(uint8_t* buffer, size_t count);
  // 1: all bytes := value.
  void (*fillBytes)(uint8_t* buffer, size_t count, uint8_t value);
  // 2: count / 4 32-bit values := value (little-endian, so 0xAARRGGBB is a pixel).
  void (*fillWords)(uint8_t* buffer, size_t count, uint32_t value);
  // 3: non-overlapping copy.
  void (*copyBytes)(uint8_t* dst, const uint8_t* src, size_t count);
  // 4: d := d + floor((s - d) * a / 256), a in 0..255.
  void (*lerpBytes)(uint8_t* dst, const uint8_t* src, int a, size_t count);
  // 5: per pixel, channels 0..2: d := d + floor((s - d) * (sa + 1) / 256); alpha kept.
  //    The vector routines give the grouped form instead (blendAlphaFullGrouped),
  //    which may differ by 1 per byte and in the alpha byte.
  void (*blendAlphaFull)(uint8_t* dst, const uint8_t* src, size_t count);
  // 6: w = floor(sa * o / 256) + 1; channels 0..2: d := d + floor((s - d) * w / 256).
  void (*blendAlphaPartial)(uint8_t* dst, const uint8_t* src, int o, size_t count);
  // 7: t = weights[mask blue byte]; if t > 1, channels 0..2: d := d - floor((d - s) * t / 256).
  void (*blendMaskedFull)(uint8_t* dst, const uint8_t* src, const uint8_t* mask, const MaskWeights& weights,
                          size_t count);
  // 8: dst := a + floor((b - a) * w / 256) per byte, w in 0..256.
  void (*lerpRows)(uint8_t* dst, const uint8_t* a, const uint8_t* b, int w, size_t count);
  // 9: d := min(d + s, 255).
  void (*addBytes)(uint8_t* dst, const uint8_t* src, size_t count);
  // 10: d := d + floor((min(d + s, 255) - d) * o / 256).
  void (*addBytesScaled)(uint8_t* dst, const uint8_t* src, int o, size_t count);
  // 11: d := max(s - d, 0).
  void (*subtractBytes)(uint8_t* dst, const uint8_t* src, size_t count);
  // 12: d := floor(s * d / 255).
  void (*multiplyBytes)(uint8_t* dst, const uint8_t* src, size_t count);
  // 13: d := s + d - floor(s * d / 255).
  void (*screenBytes)(uint8_t* dst, const uint8_t* src, size_t count);
  // 14: d := d + floor((screen(s, d) - d) * o / 256).
  void (*screenBytesScaled)(uint8_t* dst, const uint8_t* src, int o, size_t count);
  // 15: d := max(s, d).
  void (*maxBytes)(uint8_t* dst, const uint8_t* src, size_t count);
  // 16: d := min(s, d).
  void (*minBytes)(uint8_t* dst, const uint8_t* src, size_t count);
  // 17: d := max(s + d - 255, 0).
  void (*linearBurnBytes)(uint8_t* dst, const uint8_t* src, size_t count);
  // 18: d := min(max(d + 2s - 256, 0), 255).
  void (*linearLightBytes)(uint8_t* dst, const uint8_t* src, size_t count);
  // 19: `pixelCount` destination pixels, each per byte floor((p00 + p01 + p10 + p11) / 4)
  // of the 2 x 2 source block at source pixel 2i of this row and of the row
  // `sourceStride` pixels below.
  void (*halveRows)(uint8_t* dst, const uint8_t* src, size_t sourceStride, size_t pixelCount);
  // 20: onto a destination with alpha: na = da + sa - trunc(da * sa / 255);
  // w = AlphaDivide[na][sa] (0 when sa = 0); channels: d := d + floor((s - d) * w / 256);
  // alpha := na.
  void (*overFull)(uint8_t* dst, const uint8_t* src, size_t count);
  // 21: na = da + floor(o * (sa - trunc(da * sa / 255)) / 256); w = AlphaDivide[na][sa] * o;
  // channels: d := d + floor((s - d) * w / 65536), limited to 0..255; alpha := na.
  void (*overPartial)(uint8_t* dst, const uint8_t* src, int o, size_t count);
  // 22: da := floor(da * od / 256) first, then as slot 21 with the source opacity o.
  void (*overScaledPartial)(uint8_t* dst, const uint8_t* src, int od, int o, size_t count);
  // 23: da := floor(da * od / 256) first, then as slot 20.
  void (*overScaledFull)(uint8_t* dst, const uint8_t* src, int od, size_t count);
};

// Which routines a table holds.
enum class PrimitiveLevel : uint8_t {
  Reference = 0,  // the plain routines
  Sse2 = 1,       // 128-bit vector routines
  Avx2 = 2,       // 256-bit vector routines
  Ssse3 = 3,      // the 128-bit routines, the weighted blends with SSSE3's byte multiply-add
};

// Fills `table` for `level`. A vector level that this build or processor lacks is
// not checked here: the caller asks primitiveLevelAvailable first.
void bindPrimitiveTable(PrimitiveTable& table, PrimitiveLevel level);

// True when this build has the routines of `level` and a processor with `features`
// runs them.
bool primitiveLevelAvailable(const ProcessorFeatures& features, PrimitiveLevel level);

// The plain routines. The vector routines finish their rows with these.
namespace reference {
void zeroBytes(uint8_t* buffer, size_t count);
void fillBytes(uint8_t* buffer, size_t count, uint8_t value);
void fillWords(uint8_t* buffer, size_t count, uint32_t value);
void copyBytes(uint8_t* dst, const uint8_t* src, size_t count);
void lerpBytes(uint8_t* dst, const uint8_t* src, int a, size_t count);
void blendAlphaFull(uint8_t* dst, const uint8_t* src, size_t count);
void blendAlphaPartial(uint8_t* dst, const uint8_t* src, int o, size_t count);
void blendMaskedFull(uint8_t* dst, const uint8_t* src, const uint8_t* mask, const MaskWeights& weights, size_t count);
void lerpRows(uint8_t* dst, const uint8_t* a, const uint8_t* b, int w, size_t count);
void addBytes(uint8_t* dst, const uint8_t* src, size_t count);
void addBytesScaled(uint8_t* dst, const uint8_t* src, int o, size_t count);
void subtractBytes(uint8_t* dst, const uint8_t* src, size_t count);
void multiplyBytes(uint8_t* dst, const uint8_t* src, size_t count);
void screenBytes(uint8_t* dst, const uint8_t* src, size_t count);
void screenBytesScaled(uint8_t* dst, const uint8_t* src, int o, size_t count);
void maxBytes(uint8_t* dst, const uint8_t* src, size_t count);
void minBytes(uint8_t* dst, const uint8_t* src, size_t count);
void linearBurnBytes(uint8_t* dst, const uint8_t* src, size_t count);
void linearLightBytes(uint8_t* dst, const uint8_t* src, size_t count);
void halveRows(uint8_t* dst, const uint8_t* src, size_t sourceStride, size_t pixelCount);
void overFull(uint8_t* dst, const uint8_t* src, size_t count);
void overPartial(uint8_t* dst, const uint8_t* src, int o, size_t count);
void overScaledPartial(uint8_t* dst, const uint8_t* src, int od, int o, size_t count);
void overScaledFull(uint8_t* dst, const uint8_t* src, int od, size_t count);
}  // namespace reference

// The grouped form of slot 5, which the vector routines give for whole rows: every
// byte, alpha included, becomes floor(s * (sa + 1) / 256) + floor(d * (256 - sa) / 256)
// (at most 255: the weights add up to 257). A transparent source pixel leaves the
// destination as it is and an opaque one replaces it, so whole blocks of either
// need no arithmetic and the transparent ones not even the destination's bytes.
void blendAlphaFullGrouped(uint8_t* dst, const uint8_t* src, size_t count);

// The vector routines of one level fill the slots they speed up; the others keep
// what the table held (the reference routines).
void bindSse2Primitives(PrimitiveTable& table);
void bindAvx2Primitives(PrimitiveTable& table);
void bindSsse3Primitives(PrimitiveTable& table);

}  // namespace tamsel
