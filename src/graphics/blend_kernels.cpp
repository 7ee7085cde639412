#include "graphics/blend_kernels.h"

#include <utility>

namespace tamsel {
namespace {

// F(s, d) of mode M as one table look-up (Normal needs none).
template <int M>
struct ModeFunction {
  const BlendTables& t = blendTables();
  const uint8_t* table = M >= kFirstTableMode ? t.mode(M) : nullptr;

  int operator()(int s, int d) const {
    if constexpr (M == static_cast<int>(BlendMode::Normal)) return s;
    else if constexpr (M == static_cast<int>(BlendMode::Add)) return t.addClamp[d + s];
    else if constexpr (M == static_cast<int>(BlendMode::Subtract)) return t.subClamp[s - d + 255];
    else return table[s * 256 + d];
  }
};

constexpr int kNormal = static_cast<int>(BlendMode::Normal);
constexpr int kDifference = static_cast<int>(BlendMode::Difference);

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
    const int v = src[i + 3] + 1;
    for (int c = 0; c < 3; ++c) dst[i + c] = weighted(dst[i + c], f(src[i + c], dst[i + c]), v);
  }
}

// Channels 0..2: d := d + floor((F - d) * floor((o * a + o) / 256) / 256).
template <int M>
void alphaPartial(const PrimitiveTable&, uint8_t* dst, const uint8_t* src, int o, size_t count) {
  const ModeFunction<M> f;
  for (size_t i = 0; i + 4 <= count; i += 4) {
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
    const int v = t * (M == kNormal ? src[i + 3] : src[i + 3] + 1);
    for (int c = 0; c < 3; ++c) {
      const int d = dst[i + c];
      dst[i + c] = static_cast<uint8_t>(d + (((f(src[i + c], d) - d) * v) >> 16));
    }
  }
}

// The kernels that are primitives of the bound table.
void plainNormalFull(const PrimitiveTable& p, uint8_t* dst, const uint8_t* src, int, size_t count) {
  p.copyBytes(dst, src, count);
}
void plainNormalPartial(const PrimitiveTable& p, uint8_t* dst, const uint8_t* src, int o, size_t count) {
  p.lerpBytes(dst, src, o, count);
}
void plainAddFull(const PrimitiveTable& p, uint8_t* dst, const uint8_t* src, int, size_t count) {
  p.addBytes(dst, src, count);
}
void plainAddPartial(const PrimitiveTable& p, uint8_t* dst, const uint8_t* src, int o, size_t count) {
  p.addBytesScaled(dst, src, o, count);
}
void plainSubtractFull(const PrimitiveTable& p, uint8_t* dst, const uint8_t* src, int, size_t count) {
  p.subtractBytes(dst, src, count);
}
void plainMultiplyFull(const PrimitiveTable& p, uint8_t* dst, const uint8_t* src, int, size_t count) {
  p.multiplyBytes(dst, src, count);
}
void plainScreenFull(const PrimitiveTable& p, uint8_t* dst, const uint8_t* src, int, size_t count) {
  p.screenBytes(dst, src, count);
}
void plainScreenPartial(const PrimitiveTable& p, uint8_t* dst, const uint8_t* src, int o, size_t count) {
  p.screenBytesScaled(dst, src, o, count);
}
void plainLightenFull(const PrimitiveTable& p, uint8_t* dst, const uint8_t* src, int, size_t count) {
  p.maxBytes(dst, src, count);
}
void plainDarkenFull(const PrimitiveTable& p, uint8_t* dst, const uint8_t* src, int, size_t count) {
  p.minBytes(dst, src, count);
}
void plainLinearBurnFull(const PrimitiveTable& p, uint8_t* dst, const uint8_t* src, int, size_t count) {
  p.linearBurnBytes(dst, src, count);
}
void plainLinearLightFull(const PrimitiveTable& p, uint8_t* dst, const uint8_t* src, int, size_t count) {
  p.linearLightBytes(dst, src, count);
}
void alphaNormalFull(const PrimitiveTable& p, uint8_t* dst, const uint8_t* src, int, size_t count) {
  p.blendAlphaFull(dst, src, count);
}
void alphaNormalPartial(const PrimitiveTable& p, uint8_t* dst, const uint8_t* src, int o, size_t count) {
  p.blendAlphaPartial(dst, src, o, count);
}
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
  auto mode = [](BlendMode m) { return static_cast<int>(m); };
  k.plain[mode(BlendMode::Normal)][0] = plainNormalPartial;
  k.plain[mode(BlendMode::Normal)][1] = plainNormalFull;
  k.plain[mode(BlendMode::Add)][0] = plainAddPartial;
  k.plain[mode(BlendMode::Add)][1] = plainAddFull;
  k.plain[mode(BlendMode::Subtract)][1] = plainSubtractFull;
  k.plain[mode(BlendMode::Multiply)][1] = plainMultiplyFull;
  k.plain[mode(BlendMode::Screen)][0] = plainScreenPartial;
  k.plain[mode(BlendMode::Screen)][1] = plainScreenFull;
  k.plain[mode(BlendMode::Lighten)][1] = plainLightenFull;
  k.plain[mode(BlendMode::Darken)][1] = plainDarkenFull;
  k.plain[mode(BlendMode::LinearBurn)][1] = plainLinearBurnFull;
  k.plain[mode(BlendMode::LinearLight)][1] = plainLinearLightFull;
  k.alpha[mode(BlendMode::Normal)][0] = alphaNormalPartial;
  k.alpha[mode(BlendMode::Normal)][1] = alphaNormalFull;
  k.masked[mode(BlendMode::Normal)][1] = maskedNormalFull;
  return k;
}

}  // namespace

const BlendKernelTables& blendKernels() {
  static const BlendKernelTables tables = buildKernelTables(std::make_index_sequence<kBlendModeCount>());
  return tables;
}

RowKernel selectPlainKernel(int mode, int opacity) {
  return blendKernels().plain[clampBlendMode(mode)][clampOpacity(opacity) >> 8];
}

RowKernel selectAlphaKernel(int mode, int opacity) {
  return blendKernels().alpha[clampBlendMode(mode)][clampOpacity(opacity) >> 8];
}

MaskedRowKernel selectMaskedKernel(int mode, int opacity) {
  return blendKernels().masked[clampBlendMode(mode)][clampOpacity(opacity) >> 8];
}

MaskedRowKernel selectAlphaMaskedKernel(int mode) { return blendKernels().alphaMasked[clampBlendMode(mode)]; }

}  // namespace tamsel
