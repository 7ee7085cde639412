#pragma once
// The blend kernels: one row of a child layer's pixels (source) combined with a
// row of its parent's buffer (destination) by the child's blend mode, weighted by
// its opacity, by the source alpha byte and by a mask layer.
//
// Four families, chosen by two facts about the child:
//   Plain        no alpha, no mask   [mode][opacity >> 8]: opacity < 256 and = 256
//   Alpha        useAlpha, no mask   [mode][opacity >> 8]
//   Masked       no alpha, mask      [mode][opacity >> 8]: only Normal differs
//   AlphaMasked  useAlpha, mask      [mode]
// With F(s, d) the mode function of a source and a destination byte (blend_tables.h):
//   Plain, o = 256:  every byte, alpha included: d := F(s, d)
//   Plain, o < 256:  every byte: d := d + floor((F - d) * o / 256)
//                    (Difference: trunc instead of floor)
//   Alpha:           channels 0..2, destination alpha kept: d := d + floor((F - d) * v / 256)
//                    with v = a + 1 at o = 256, else floor((o * a + o) / 256) (Normal:
//                    floor(a * o / 256) + 1); a is the source alpha byte
//   Masked:          t = weights[m] (m the mask pixel's blue byte); t <= 1: pixel kept;
//                    channels 0..2: d := d + floor((F - d) * t / 256) (Normal at o = 256:
//                    d := d - floor((d - s) * t / 256))
//   AlphaMasked:     t as above; v = t * (a + 1) (Normal: t * a);
//                    channels 0..2: d := d + floor((F - d) * v / 65536)
// The mask weights already carry the opacity, so the masked kernels take none.
// Several kernels are primitives of the bound table (copy, add, the Normal alpha
// blends, ...), which is why every kernel receives it; all give the same bytes.
//
// Opacity 0 never reaches a kernel: the compositor skips such a layer.

#include <cstddef>
#include <cstdint>

#include "graphics/blend_tables.h"
#include "graphics/pixel_primitives.h"

namespace tamsel {

using RowKernel = void (*)(const PrimitiveTable& primitives, uint8_t* dst, const uint8_t* src, int opacity,
                           size_t count);
using MaskedRowKernel = void (*)(const PrimitiveTable& primitives, uint8_t* dst, const uint8_t* src,
                                 const uint8_t* mask, const MaskWeights& weights, size_t count);

struct BlendKernelTables {
  RowKernel plain[kBlendModeCount][2];
  RowKernel alpha[kBlendModeCount][2];
  MaskedRowKernel masked[kBlendModeCount][2];
  MaskedRowKernel alphaMasked[kBlendModeCount];
};

// The shared kernel tables (built on the first call, read-only afterwards).
const BlendKernelTables& blendKernels();

// A layer's attributes as the kernels may index by them. The record can hold values
// outside these ranges (a script sets them freely); they are held to the nearest
// bound here.
inline int clampOpacity(int opacity) { return opacity < 0 ? 0 : opacity > 256 ? 256 : opacity; }
inline int clampBlendMode(int mode) { return mode < 0 ? 0 : mode >= kBlendModeCount ? kBlendModeCount - 1 : mode; }

// The kernel of one family for a (clamped) mode and opacity.
RowKernel selectPlainKernel(int mode, int opacity);
RowKernel selectAlphaKernel(int mode, int opacity);
MaskedRowKernel selectMaskedKernel(int mode, int opacity);
MaskedRowKernel selectAlphaMaskedKernel(int mode);

}  // namespace tamsel
