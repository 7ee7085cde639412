// The plain forms of the drawing kernels, written from their formulas, and the
// binding of the kernel table.

#include <algorithm>

#include "graphics/draw_kernels.h"
#include "graphics/scale_filters.h"

#ifndef TAMSEL_X86_VECTOR
// Without a value from the build the macro becomes 0, and bindDrawKernels then binds nothing but
// the plain forms.
#define TAMSEL_X86_VECTOR 0
#endif

namespace tamsel {
namespace draw_reference {

// Columns are absolute: dst, columnSource and columnFraction are all indexed by c itself, so dst
// must point at column 0 of the row even when firstColumn is larger. Each pixel depends on its own
// column alone, so a row can be worked in separate pieces.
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

// Each byte becomes the truncated mean of a window that is cut off at the ends of the row, with
// the divisor shrinking to match. With radius 2 and 10 pixels, x = 0 averages columns 0..2 and
// divides by 3, while x = 5 divides by 5. The window reads src on both sides of x, so dst must not
// overlap src.
void blurRow(uint8_t* dst, const uint8_t* src, int32_t count, int32_t radius) {
  for (int32_t x = 0; x < count; ++x) {
    const int32_t first = std::max(x - radius, 0);
    // The sum is taken in 64 bits because x + radius can pass the int32 range with a large radius;
    // the minimum brings it back to a valid column.
    const int32_t last = std::min(static_cast<int64_t>(x) + radius, static_cast<int64_t>(count) - 1);
    for (int ch = 0; ch < 4; ++ch) {
      int64_t sum = 0;
      for (int32_t i = first; i <= last; ++i) sum += src[static_cast<size_t>(i) * 4 + ch];
      dst[static_cast<size_t>(x) * 4 + ch] = static_cast<uint8_t>(sum / (last - first + 1));
    }
  }
}

// The vertical counterpart of blurRow: the window runs over rows and is cut off at the first and
// last one. Rows above y are read again after they have been output, so the two images must be
// separate.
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

// A p of 128 leaves the colours alone, smaller values darken and larger ones brighten: with p =
// 148 a byte of 250 would reach 270 and is held at 255. The loop stops before channel 3, so alpha
// is kept.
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

// Walks the source in 16.16 fixed point, one (dsx, dsy) step per output pixel. Each position is
// computed from the start value, not from the previous pixel, and 64-bit arithmetic leaves room
// for positions far outside the image.
void rotateRow(uint32_t* dst, const uint32_t* src, int32_t width, int32_t height, int64_t sx0, int64_t sy0,
               int64_t dsx, int64_t dsy, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    // The arithmetic shift is the floor of the division by 65536.
    const int64_t x = (sx0 + dsx * i) >> 16;
    const int64_t y = (sy0 + dsy * i) >> 16;
    // The bounds are tested before the read; a position outside the source gives transparent
    // black.
    dst[i] = x >= 0 && x < width && y >= 0 && y < height ? src[y * width + x] : 0u;
  }
}

namespace {

// 2^32 / d rounded up, d = 1..256: for 0 <= n < 2^23, (n * m) >> 32 is n / d exactly.
struct Reciprocals {
  // Entry 0 stays 0 and is no valid divisor.
  uint64_t of[257] = {};
  constexpr Reciprocals() {
    for (uint64_t d = 1; d <= 256; ++d) of[d] = ((uint64_t{1} << 32) + d - 1) / d;
  }
};
constexpr Reciprocals kReciprocals;

// n / d truncating toward zero, |n| < 2^23.
inline int32_t divideTowardZero(int32_t n, uint32_t d) {
  // The sign is taken off first because a right shift of a negative product would round down. For
  // -7 / 2 the magnitude gives 3 and the result is -3, not -4.
  const uint64_t magnitude = static_cast<uint64_t>(n < 0 ? -n : n);
  const auto q = static_cast<int32_t>((magnitude * kReciprocals.of[d]) >> 32);
  return n < 0 ? -q : q;
}

// Blends colour into one pixel with weight r = coverage + 1, in 1..256. The new alpha s satisfies
// s + 1 = r + d - (r * d >> 8), which stays in 1..256 and so fits the reciprocal table. With
// coverage 127 over alpha 128, s is 128 + 128 - 64 - 1 = 191, and a channel going from 0 towards
// 255 becomes 255 * 128 / 192 = 170.
inline uint32_t glyphOver(uint32_t pixel, uint32_t colour, uint32_t coverage) {
  const uint32_t r = coverage + 1;
  const uint32_t d = pixel >> 24;
  const uint32_t s = r + d - ((r * d) >> 8) - 1;
  uint32_t result = s << 24;
  for (int shift = 0; shift <= 16; shift += 8) {
    const int32_t c = static_cast<int32_t>((pixel >> shift) & 0xFF);
    const int32_t target = static_cast<int32_t>((colour >> shift) & 0xFF);
    // r is never above s + 1, so value lies between c and target and needs no clamp before it is
    // shifted into place.
    const int32_t value = c + divideTowardZero((target - c) * static_cast<int32_t>(r), s + 1);
    result |= static_cast<uint32_t>(value) << shift;
  }
  return result;
}

}  // namespace

void glyphOverRow(uint32_t* row, const uint8_t* coverage, int32_t count, uint32_t colour) {
  // Most cell pixels are either full ink or none over a clear or opaque pixel,
  // where the formula reduces to a store or to nothing; those skip it.
  for (int32_t j = 0; j < count; ++j) {
    const uint32_t a = coverage[j];
    const uint32_t d = row[j] >> 24;
    // Full coverage makes r and s + 1 both 256, so the formula would give the target colour with
    // alpha 255.
    if (a == 255) row[j] = colour | 0xFF000000u;
    else if (a == 0 && d == 255) continue;
    else if (a == 0 && d == 0) row[j] = colour;
    else row[j] = glyphOver(row[j], colour, a);
  }
}

}  // namespace draw_reference

// The plain forms fill the whole table first, so an entry that a vector binder does not replace
// still has a working kernel. The initialiser is positional and must follow the member order of
// DrawKernels.
void bindDrawKernels(DrawKernels& kernels, PrimitiveLevel level) {
  using namespace draw_reference;
  kernels = DrawKernels{bicubicRow,    lanczosRow,  blurRow,   blurColumns,
                        brightnessRow, negativeRow, rotateRow, glyphOverRow};
#if TAMSEL_X86_VECTOR
  if (level == PrimitiveLevel::Sse2 || level == PrimitiveLevel::Ssse3) bindSse2DrawKernels(kernels);
  if (level == PrimitiveLevel::Avx2) bindAvx2DrawKernels(kernels);
#endif
}

}  // namespace tamsel
