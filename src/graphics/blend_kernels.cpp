/*
 * Blends rows of bytes, with one kernel per blend mode and kind of weighting: plain opacity,
 * source alpha, mask, or alpha and mask together. Templates generate a generic kernel for each
 * mode, and a table built on first use holds them, with some slots replaced by calls into the
 * PrimitiveTable passed at run time. The select functions clamp the mode and, where opacity
 * matters, choose between a partial and a full slot. Counts are in bytes, and the alpha and masked
 * templates leave the destination's fourth byte alone.
 */
#include "graphics/blend_kernels.h"

#include <utility>

namespace tamsel {
namespace {

// F(s, d) of mode M as one table look-up (Normal needs none).
template <int M>
struct ModeFunction {
  const BlendTables& t = blendTables();
  const uint8_t* table = M >= kFirstTableMode ? t.mode(M) : nullptr;

  // The sum d + s runs from 0 to 510. s - d can be negative, so 255 is added to bring it into the
  // same range: s = 10, d = 200 reads entry 65. The other modes use one row of 256 entries per
  // source value.
  int operator()(int s, int d) const {
    if constexpr (M == static_cast<int>(BlendMode::Normal)) return s;
    else if constexpr (M == static_cast<int>(BlendMode::Add)) return t.addClamp[d + s];
    else if constexpr (M == static_cast<int>(BlendMode::Subtract)) return t.subClamp[s - d + 255];
    else return table[s * 256 + d];
  }
};

constexpr int kNormal = static_cast<int>(BlendMode::Normal);
constexpr int kDifference = static_cast<int>(BlendMode::Difference);

// The shift rounds down, also for negative differences: at w = 128, going from 10 to 11 stays 10,
// but from 10 to 9 gives 9. With w from 0 to 256 the result lies between d and f, so the cast
// loses nothing, and 256 gives exactly f.
inline uint8_t weighted(int d, int f, int w) { return static_cast<uint8_t>(d + (((f - d) * w) >> 8)); }

// d := F(s, d) for every byte.
template <int M>
void plainFull(const PrimitiveTable&, uint8_t* dst, const uint8_t* src, int, size_t count) {
  const ModeFunction<M> f;
  for (size_t i = 0; i < count; ++i) dst[i] = static_cast<uint8_t>(f(src[i], dst[i]));
}

// d := d + floor((F - d) * o / 256) for every byte; Difference rounds toward zero.
template <int M>
void plainPartial(const PrimitiveTable&, uint8_t* dst, const uint8_t* src, int o, size_t count) {
  const ModeFunction<M> f;
  if constexpr (M == kDifference) {
    // Each opacity has a row of 512 entries; the pointer is set at entry 255 of it, so that
    // differences from -255 to 255 can index it directly.
    const int16_t* row = f.t.mulDiv256 + o * 512 + 255;
    for (size_t i = 0; i < count; ++i) dst[i] = static_cast<uint8_t>(dst[i] + row[f(src[i], dst[i]) - dst[i]]);
  } else {
    for (size_t i = 0; i < count; ++i) dst[i] = weighted(dst[i], f(src[i], dst[i]), o);
  }
}

// Channels 0..2: d := d + floor((F - d) * (a + 1) / 256).
template <int M>
void alphaFull(const PrimitiveTable&, uint8_t* dst, const uint8_t* src, int, size_t count) {
  const ModeFunction<M> f;
  for (size_t i = 0; i + 4 <= count; i += 4) {
    // Adding 1 makes an alpha of 255 the weight 256, which replaces the channel completely.
    const int v = src[i + 3] + 1;
    for (int c = 0; c < 3; ++c) dst[i + c] = weighted(dst[i + c], f(src[i + c], dst[i + c]), v);
  }
}

// Channels 0..2: d := d + floor((F - d) * floor((o * a + o) / 256) / 256).
template <int M>
void alphaPartial(const PrimitiveTable&, uint8_t* dst, const uint8_t* src, int o, size_t count) {
  const ModeFunction<M> f;
  for (size_t i = 0; i + 4 <= count; i += 4) {
    // Equals o * (a + 1) / 256 rounded down: o = 128 with a = 127 gives 64, and with a = 255 gives
    // the full 128.
    const int v = (o * src[i + 3] + o) >> 8;
    for (int c = 0; c < 3; ++c) dst[i + c] = weighted(dst[i + c], f(src[i + c], dst[i + c]), v);
  }
}

// t = weights[m]; t > 1: channels 0..2: d := d + floor((F - d) * t / 256).
template <int M>
void masked(const PrimitiveTable&, uint8_t* dst, const uint8_t* src, const uint8_t* mask, const MaskWeights& weights,
            size_t count) {
  const ModeFunction<M> f;
  for (size_t i = 0; i + 4 <= count; i += 4) {
    const int t = weights.weight[mask[i]];
    // A weight of 1 would still lower a channel by one wherever F is below d, because of the
    // rounding down, so such pixels are skipped. The mask advances four bytes per pixel and only
    // the first of them is read.
    if (t <= 1) continue;
    for (int c = 0; c < 3; ++c) dst[i + c] = weighted(dst[i + c], f(src[i + c], dst[i + c]), t);
  }
}

// t as for masked; v = t * (a + 1) (Normal: t * a);
// channels 0..2: d := d + floor((F - d) * v / 65536).
template <int M>
void alphaMasked(const PrimitiveTable&, uint8_t* dst, const uint8_t* src, const uint8_t* mask,
                 const MaskWeights& weights, size_t count) {
  const ModeFunction<M> f;
  for (size_t i = 0; i + 4 <= count; i += 4) {
    const int t = weights.weight[mask[i]];
    if (t <= 1) continue;
    // For t = 128, a = 255, d = 0 and F = 200, other modes get v = 32768 and the result 100;
    // Normal gets 32640 and 99. In Normal an alpha of 0 makes v zero, which leaves the pixel
    // unchanged.
    const int v = t * (M == kNormal ? src[i + 3] : src[i + 3] + 1);
    for (int c = 0; c < 3; ++c) {
      const int d = dst[i + c];
      dst[i + c] = static_cast<uint8_t>(d + (((f(src[i + c], d) - d) * v) >> 16));
    }
  }
}

// The kernels that are primitives of the bound table: slots taking (dst, src,
// count), (dst, src, opacity, count) or, for the masked one, the mask and weights.
using FullSlot = void (*PrimitiveTable::*)(uint8_t*, const uint8_t*, size_t);
using PartialSlot = void (*PrimitiveTable::*)(uint8_t*, const uint8_t*, int, size_t);

// The template argument names a member, not a function: the pointer is read from `p` at each call,
// so the kernel table does not depend on which PrimitiveTable is bound. The opacity is dropped.
template <FullSlot slot>
void viaFullSlot(const PrimitiveTable& p, uint8_t* dst, const uint8_t* src, int, size_t count) {
  (p.*slot)(dst, src, count);
}

template <PartialSlot slot>
void viaPartialSlot(const PrimitiveTable& p, uint8_t* dst, const uint8_t* src, int o, size_t count) {
  (p.*slot)(dst, src, o, count);
}

// Takes no opacity, like every masked kernel; the strength comes in through `weights`.
void maskedNormalFull(const PrimitiveTable& p, uint8_t* dst, const uint8_t* src, const uint8_t* mask,
                      const MaskWeights& weights, size_t count) {
  p.blendMaskedFull(dst, src, mask, weights, count);
}

// In the Alpha family Normal's partial weight is floor(a * o / 256) + 1, which is
// the primitive; the generic form above serves modes 1..18.
template <size_t... M>
BlendKernelTables buildKernelTables(std::index_sequence<M...>) {
  BlendKernelTables k{};
  ((k.plain[M][0] = plainPartial<M>, k.plain[M][1] = plainFull<M>, k.alpha[M][0] = alphaPartial<M>,
    k.alpha[M][1] = alphaFull<M>, k.masked[M][0] = masked<M>, k.masked[M][1] = masked<M>,
    k.alphaMasked[M] = alphaMasked<M>),
   ...);
  // These assignments must follow the expansion above, which would otherwise overwrite them. Slots
  // not named here keep the generic kernel: Multiply, for instance, uses its primitive at full
  // opacity and plainPartial below it.
  auto mode = [](BlendMode m) { return static_cast<int>(m); };
  k.plain[mode(BlendMode::Normal)][0] = viaPartialSlot<&PrimitiveTable::lerpBytes>;
  k.plain[mode(BlendMode::Normal)][1] = viaFullSlot<&PrimitiveTable::copyBytes>;
  k.plain[mode(BlendMode::Add)][0] = viaPartialSlot<&PrimitiveTable::addBytesScaled>;
  k.plain[mode(BlendMode::Add)][1] = viaFullSlot<&PrimitiveTable::addBytes>;
  k.plain[mode(BlendMode::Subtract)][1] = viaFullSlot<&PrimitiveTable::subtractBytes>;
  k.plain[mode(BlendMode::Multiply)][1] = viaFullSlot<&PrimitiveTable::multiplyBytes>;
  k.plain[mode(BlendMode::Screen)][0] = viaPartialSlot<&PrimitiveTable::screenBytesScaled>;
  k.plain[mode(BlendMode::Screen)][1] = viaFullSlot<&PrimitiveTable::screenBytes>;
  k.plain[mode(BlendMode::Lighten)][1] = viaFullSlot<&PrimitiveTable::maxBytes>;
  k.plain[mode(BlendMode::Darken)][1] = viaFullSlot<&PrimitiveTable::minBytes>;
  k.plain[mode(BlendMode::LinearBurn)][1] = viaFullSlot<&PrimitiveTable::linearBurnBytes>;
  k.plain[mode(BlendMode::LinearLight)][1] = viaFullSlot<&PrimitiveTable::linearLightBytes>;
  k.alpha[mode(BlendMode::Normal)][0] = viaPartialSlot<&PrimitiveTable::blendAlphaPartial>;
  k.alpha[mode(BlendMode::Normal)][1] = viaFullSlot<&PrimitiveTable::blendAlphaFull>;
  k.masked[mode(BlendMode::Normal)][1] = maskedNormalFull;
  return k;
}

}  // namespace

// The local static is filled once, on the first call, and the returned reference stays valid
// afterwards.
const BlendKernelTables& blendKernels() {
  static const BlendKernelTables tables = buildKernelTables(std::make_index_sequence<kBlendModeCount>());
  return tables;
}

// The shift makes the slot number: 255 gives 0, the partial kernel, and 256 gives 1, the full one.
// Only the choice uses the clamped opacity; the kernel takes the caller's value as it is, and
// Difference uses it as a table index, so it must be in range there too.
RowKernel selectPlainKernel(int mode, int opacity) {
  return blendKernels().plain[clampBlendMode(mode)][clampOpacity(opacity) >> 8];
}

RowKernel selectAlphaKernel(int mode, int opacity) {
  return blendKernels().alpha[clampBlendMode(mode)][clampOpacity(opacity) >> 8];
}

MaskedRowKernel selectMaskedKernel(int mode, int opacity) {
  return blendKernels().masked[clampBlendMode(mode)][clampOpacity(opacity) >> 8];
}

// There is no opacity to choose by: one kernel per mode serves all strengths, which `weights`
// carries.
MaskedRowKernel selectAlphaMaskedKernel(int mode) { return blendKernels().alphaMasked[clampBlendMode(mode)]; }

}  // namespace tamsel
