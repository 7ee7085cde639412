// The plain forms of the drawing kernels, written from their formulas, and the
// binding of the kernel table.

#include <algorithm>

#include "graphics/draw_kernels.h"
#include "graphics/scale_filters.h"

#ifndef TAMSEL_X86_VECTOR
#define TAMSEL_X86_VECTOR 0
#endif

namespace tamsel {
namespace draw_reference {

void bicubicRow(const FilterRowJob& job) {
  for (int32_t c = job.firstColumn; c < job.endColumn; ++c) {
    bicubicPixel(job.dst + static_cast<size_t>(c) * 4, job.src, job.srcWidth, job.srcHeight, job.sourceRow,
                 job.columnSource[c], job.rowFraction, job.columnFraction[c]);
  }
}

void lanczosRow(const FilterRowJob& job) {
  for (int32_t c = job.firstColumn; c < job.endColumn; ++c) {
    lanczosPixel(job.dst + static_cast<size_t>(c) * 4, job.src, job.srcWidth, job.srcHeight, job.sourceRow,
                 job.columnSource[c], job.rowFraction, job.columnFraction[c]);
  }
}

void blurRow(uint8_t* dst, const uint8_t* src, int32_t count, int32_t radius) {
  for (int32_t x = 0; x < count; ++x) {
    const int32_t first = std::max(x - radius, 0);
    const int32_t last = std::min(static_cast<int64_t>(x) + radius, static_cast<int64_t>(count) - 1);
    for (int ch = 0; ch < 4; ++ch) {
      int64_t sum = 0;
      for (int32_t i = first; i <= last; ++i) sum += src[static_cast<size_t>(i) * 4 + ch];
      dst[static_cast<size_t>(x) * 4 + ch] = static_cast<uint8_t>(sum / (last - first + 1));
    }
  }
}

void blurColumns(uint8_t* dst, size_t dstStride, const uint8_t* src, size_t srcStride, int32_t rows, int32_t columns,
                 int32_t radius) {
  for (int32_t y = 0; y < rows; ++y) {
    const int32_t first = std::max(y - radius, 0);
    const int32_t last = std::min(static_cast<int64_t>(y) + radius, static_cast<int64_t>(rows) - 1);
    for (int32_t x = 0; x < columns; ++x) {
      for (int ch = 0; ch < 4; ++ch) {
        int64_t sum = 0;
        for (int32_t i = first; i <= last; ++i) sum += src[static_cast<size_t>(i) * srcStride + static_cast<size_t>(x) * 4 + ch];
        dst[static_cast<size_t>(y) * dstStride + static_cast<size_t>(x) * 4 + ch] =
            static_cast<uint8_t>(sum / (last - first + 1));
      }
    }
  }
}

void brightnessRow(uint8_t* row, size_t pixels, int p) {
  for (size_t i = 0; i < pixels; ++i) {
    for (int ch = 0; ch < 3; ++ch) {
      uint8_t& c = row[i * 4 + ch];
      c = static_cast<uint8_t>(std::clamp(c + p - 128, 0, 255));
    }
  }
}

void negativeRow(uint8_t* row, size_t pixels) {
  for (size_t i = 0; i < pixels; ++i) {
    for (int ch = 0; ch < 3; ++ch) row[i * 4 + ch] = static_cast<uint8_t>(255 - row[i * 4 + ch]);
  }
}

void rotateRow(uint32_t* dst, const uint32_t* src, int32_t width, int32_t height, int64_t sx0, int64_t sy0,
               int64_t dsx, int64_t dsy, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    // The arithmetic shift is the floor of the division by 65536.
    const int64_t x = (sx0 + dsx * i) >> 16;
    const int64_t y = (sy0 + dsy * i) >> 16;
    dst[i] = x >= 0 && x < width && y >= 0 && y < height ? src[y * width + x] : 0u;
  }
}

}  // namespace draw_reference

void bindDrawKernels(DrawKernels& kernels, PrimitiveLevel level) {
  using namespace draw_reference;
  kernels = DrawKernels{bicubicRow, lanczosRow, blurRow, blurColumns, brightnessRow, negativeRow, rotateRow};
#if TAMSEL_X86_VECTOR
  if (level == PrimitiveLevel::Sse2) bindSse2DrawKernels(kernels);
  if (level == PrimitiveLevel::Avx2) bindAvx2DrawKernels(kernels);
#endif
}

}  // namespace tamsel
