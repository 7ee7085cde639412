#pragma once
// The costly row routines of layer scaling and the drawing operations, in one table
// bound at start-up like the primitives: plain reference routines (namespace
// `draw_reference`), and vector forms that give exactly the same bytes.
//
// Pixels are 32-bit, bytes blue, green, red, alpha. "Index" means the linear pixel
// index row * width + column of a source image; a filter tap is read by index, so
// a tap left or right of a row reads the neighbouring row.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "graphics/pixel_primitives.h"

namespace tamsel {

// The Lanczos-2 weights are products of a row factor and a column factor, so the
// vector form sums each source row horizontally once (per destination column) and
// keeps the sums of the last five source rows here; one cache per worker and
// scaling, empty at first.
struct LanczosRowCache {
  std::vector<int32_t> sums[5];  // slot r % 5: four sums per destination column
  int64_t rows[5] = {-1, -1, -1, -1, -1};
};

// One destination row of the bicubic or Lanczos-2 filter, over the destination
// columns [firstColumn, endColumn) whose taps all lie inside the source (the caller
// computes the others with the per-pixel routine of scale_filters.h).
struct FilterRowJob {
  uint8_t* dst = nullptr;                  // the destination row
  const uint8_t* src = nullptr;
  int32_t srcWidth = 0, srcHeight = 0;
  int32_t firstColumn = 0, endColumn = 0;
  int64_t sourceRow = 0;                   // y0 + integer part of the row position
  int32_t rowFraction = 0;                 // fraction of the row position, 0..255
  const int32_t* columnSource = nullptr;   // per destination column: x0 + integer part
  const uint8_t* columnFraction = nullptr; // per destination column: fraction 0..255
  // Bicubic: per column fraction fx, the 16 tap weights trunc(fy * fx / 256) in row
  // order (dy -1..2, dx -1..2) for this row's fy, and their sum.
  // Lanczos-2: per column fraction fx, the 5 column factors (dx -2..2) and, in
  // rowFactors, this row's 5 factors; sums are of the column factors.
  const int16_t* weights = nullptr;
  const int32_t* weightSums = nullptr;
  const int16_t* rowFactors = nullptr;
  int32_t rowFactorSum = 0;
  // Lanczos-2 vector form: the covered destination columns (the widest range any
  // row of this scaling computes) and this worker's cache.
  int32_t coveredFirst = 0, coveredEnd = 0;
  LanczosRowCache* cache = nullptr;
};

struct DrawKernels {
  // Bicubic: byte := clamp(trunc(sum w * byte / sum w), 0, 255); sum 0 counts as 1.
  void (*bicubicRow)(const FilterRowJob& job);
  // Lanczos-2: the same with weights rowFactor * columnFactor, 25 taps.
  void (*lanczosRow)(const FilterRowJob& job);
  // Box blur of one row of `count` pixels: dst[x] per byte is the truncated mean of
  // src over [x - radius, x + radius] limited to the row. dst and src differ.
  void (*blurRow)(uint8_t* dst, const uint8_t* src, int32_t count, int32_t radius);
  // The same along columns of `rows` x `columns` pixels.
  void (*blurColumns)(uint8_t* dst, size_t dstStride, const uint8_t* src, size_t srcStride, int32_t rows,
                      int32_t columns, int32_t radius);
  // Colour bytes: p < 128: max(c + p - 128, 0); else min(c + p - 128, 255). Alpha kept.
  void (*brightnessRow)(uint8_t* row, size_t pixels, int p);
  // Colour bytes c := 255 - c. Alpha kept.
  void (*negativeRow)(uint8_t* row, size_t pixels);
  // Nearest-neighbour rotation of one output row: pixel i takes the source pixel at
  // (floor(sx / 65536), floor(sy / 65536)) with sx = sx0 + i * dsx, sy = sy0 + i * dsy,
  // or 0 outside the source. The vector forms need every sx and sy of the row within
  // the signed 32-bit range; the caller checks.
  void (*rotateRow)(uint32_t* dst, const uint32_t* src, int32_t width, int32_t height, int64_t sx0, int64_t sy0,
                    int64_t dsx, int64_t dsy, int32_t count);
  // A smooth glyph row written over what is there: with r = coverage + 1 and d the
  // pixel's alpha, alpha s = r + d - (r d >> 8) - 1 and each colour byte
  // c + trunc((colour byte - c) r / (s + 1)). `colour` holds no alpha.
  void (*glyphOverRow)(uint32_t* row, const uint8_t* coverage, int32_t count, uint32_t colour);
};

void bindDrawKernels(DrawKernels& kernels, PrimitiveLevel level);

namespace draw_reference {
void bicubicRow(const FilterRowJob& job);
void lanczosRow(const FilterRowJob& job);
void blurRow(uint8_t* dst, const uint8_t* src, int32_t count, int32_t radius);
void blurColumns(uint8_t* dst, size_t dstStride, const uint8_t* src, size_t srcStride, int32_t rows, int32_t columns,
                 int32_t radius);
void brightnessRow(uint8_t* row, size_t pixels, int p);
void negativeRow(uint8_t* row, size_t pixels);
void rotateRow(uint32_t* dst, const uint32_t* src, int32_t width, int32_t height, int64_t sx0, int64_t sy0,
               int64_t dsx, int64_t dsy, int32_t count);
void glyphOverRow(uint32_t* row, const uint8_t* coverage, int32_t count, uint32_t colour);
}  // namespace draw_reference

void bindSse2DrawKernels(DrawKernels& kernels);
void bindAvx2DrawKernels(DrawKernels& kernels);

}  // namespace tamsel
