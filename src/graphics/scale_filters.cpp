/*
 * Computes destination pixels of 4-byte-per-pixel images, either by weighted resampling or by
 * averaging a fixed number of samples. The bicubic and Lanczos routines look up tap weights in
 * tables built on first use and hand them to a shared loop that divides by the sum of the weights
 * it used. The reductions walk a job's rows and columns and turn positions from the caller's
 * tables into linear source indices. Source reads share one bounds check with two outcomes: a
 * weighted tap drops out together with its weight, while a reduction sample counts as 0 under an
 * unchanged divisor.
 */
#include "graphics/scale_filters.h"

#include <cmath>
#include <cstring>

namespace tamsel {
namespace {

constexpr double kPi = 3.1415926535;

// Indexed by distance in 1/256 pixel. Entry 512 is needed: tap 2 with fraction 0 lies exactly 512
// away. Entries beyond 256 can be negative: k = 384 gives x = 1.5, v = -0.125 and the value -32.
struct BicubicTable {
  int16_t values[513];
  BicubicTable() {
    for (int k = 0; k <= 512; ++k) {
      const double x = k / 256.0;
      const double v = x <= 1.0 ? 1 - 2 * x * x + x * x * x : 4 - 8 * x + 5 * x * x - x * x * x;
      values[k] = static_cast<int16_t>(std::trunc(256.0 * v));
    }
  }
};

// Zero is handled apart because the quotient would be 0 / 0 there; 1 is the limit.
double sinc(double t) { return t == 0.0 ? 1.0 : std::sin(kPi * t) / (kPi * t); }

// The largest index is 767, reached by tap -2 with fraction 255.
struct LanczosTable {
  int16_t values[768];
  LanczosTable() {
    for (int k = 0; k < 768; ++k) {
      const double x = k / 256.0;
      const double v = std::fabs(std::trunc(x)) > 2 ? 0.0 : sinc(x) * sinc(x / 2);
      values[k] = static_cast<int16_t>(std::trunc(256.0 * v));
    }
  }
};

// Negative weights can push a weighted mean below 0 or above 255, so the quotient is limited
// before it is narrowed to a byte.
int clampByte(int64_t v) { return v < 0 ? 0 : v > 255 ? 255 : static_cast<int>(v); }

// The pixel at linear index `index`, or null outside the image.
const uint8_t* pixelAt(const uint8_t* src, int64_t index, int64_t count) {
  return index >= 0 && index < count ? src + index * 4 : nullptr;
}

// Per byte: the weighted sums of the taps, then trunc(sum / weight), clamped.
template <int kTaps, class Factor>
void weightedPixel(uint8_t* out, const uint8_t* src, int32_t width, int32_t height, int64_t row, int64_t column,
                   int first, Factor weight) {
  const int64_t count = static_cast<int64_t>(width) * height;
  int64_t sums[4] = {};
  int64_t total = 0;
  for (int dy = first; dy < first + kTaps; ++dy) {
    for (int dx = first; dx < first + kTaps; ++dx) {
      const uint8_t* p = pixelAt(src, (row + dy) * width + column + dx, count);
      if (!p) continue;
      const int64_t w = weight(dy, dx);
      total += w;
      for (int ch = 0; ch < 4; ++ch) sums[ch] += w * p[ch];
    }
  }
  // With no tap inside the image the sums are 0 too, so dividing by 1 yields a zero pixel.
  if (total == 0) total = 1;
  for (int ch = 0; ch < 4; ++ch) out[ch] = static_cast<uint8_t>(clampByte(sums[ch] / total));
}

int64_t readChannel(const uint8_t* src, int64_t index, int64_t count, int ch) {
  const uint8_t* p = pixelAt(src, index, count);
  return p ? p[ch] : 0;
}

// Rounds toward negative infinity where C++ division truncates: -128 / 256 has quotient 0 and a
// remainder, so the result is -1. b must not be 0.
int64_t floorDivide(int64_t a, int64_t b) {
  const int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// The guard also keeps a reversed range from becoming a huge unsigned length.
void clearRow(uint8_t* row, int32_t first, int32_t end) {
  if (end > first) std::memset(row + static_cast<size_t>(first) * 4, 0, static_cast<size_t>(end - first) * 4);
}

uint8_t* destinationPixel(const ReductionJob& job, int32_t k, int32_t c) {
  return job.dst + (static_cast<size_t>(k) * job.dstWidth + c) * 4;
}

// y and x are relative to the source rectangle. The result may lie outside the image; readChannel
// does the check.
int64_t indexOf(const ReductionJob& job, int64_t y, int64_t x) {
  return (job.y0 + y) * job.srcWidth + job.x0 + x;
}

}  // namespace

// The table is built once, on the first call, under the language's thread-safe static
// initialisation, so concurrent callers may share the pointer.
const int16_t* bicubicFactors() {
  static const BicubicTable table;
  return table.values;
}

const int16_t* lanczosFactors() {
  static const LanczosTable table;
  return table.values;
}

void bicubicPixel(uint8_t* out, const uint8_t* src, int32_t width, int32_t height, int64_t row, int64_t column,
                  int fy, int fx) {
  const int16_t* b = bicubicFactors();
  weightedPixel<4>(out, src, width, height, row, column, -1, [&](int dy, int dx) {
    // Fraction 64 puts the four taps at distances 320, 64, 192 and 448. Fractions outside 0..255
    // could index past the table. Dividing by 256 keeps the product at the table's scale.
    return static_cast<int64_t>(b[std::abs(256 * dy - fy)]) * b[std::abs(256 * dx - fx)] / 256;
  });
}

void lanczosPixel(uint8_t* out, const uint8_t* src, int32_t width, int32_t height, int64_t row, int64_t column,
                  int fy, int fx) {
  const int16_t* l = lanczosFactors();
  weightedPixel<5>(out, src, width, height, row, column, -2, [&](int dy, int dx) {
    // The product stays at scale 65536; the division by the total weight cancels it.
    return static_cast<int64_t>(l[std::abs(256 * dy - fy)]) * l[std::abs(256 * dx - fx)];
  });
}

// top = p(y, x) + floor((p(y, x + 1) - p(y, x)) * fx / 256), bottom the same on row
// y + 1, sample = top + floor((bottom - top) * fy / 256); the result is the floor of
// the mean of the four samples.
void reduceBilinearFour(const ReductionJob& job) {
  const int64_t count = static_cast<int64_t>(job.srcWidth) * job.srcHeight;
  // Both limits come from the job's own end, so splitting one reduction into several jobs would
  // clear pixels at the end of each part.
  const int32_t drawnRows = job.endRow - 2;
  const int32_t drawnColumns = job.endColumn - 1;
  for (int32_t k = job.firstRow; k < job.endRow; ++k) {
    uint8_t* row = job.dst + static_cast<size_t>(k) * job.dstWidth * 4;
    if (k >= drawnRows) {
      clearRow(row, job.firstColumn, job.endColumn);
      continue;
    }
    for (int32_t c = job.firstColumn; c < job.endColumn; ++c) {
      uint8_t* out = destinationPixel(job, k, c);
      if (c >= drawnColumns) {
        std::memset(out, 0, 4);
        continue;
      }
      for (int ch = 0; ch < 4; ++ch) {
        int64_t sum = 0;
        for (int a = 0; a < 2; ++a) {
          const int64_t y = job.rowPositions[2 * k + a];
          for (int b = 0; b < 2; ++b) {
            const int64_t x = job.columnPositions[2 * c + b];
            // Position 600 is pixel 2 with fraction 88; position -1 is pixel -1 with fraction 255,
            // so the fraction is never negative.
            const int64_t fx = x & 255, fy = y & 255;
            const int64_t i = indexOf(job, y >> 8, x >> 8);
            const int64_t p00 = readChannel(job.src, i, count, ch), p01 = readChannel(job.src, i + 1, count, ch);
            const int64_t p10 = readChannel(job.src, i + job.srcWidth, count, ch);
            const int64_t p11 = readChannel(job.src, i + job.srcWidth + 1, count, ch);
            // Flooring matters on falling edges: 10 to 9 at fx = 128 gives 10 - 1 = 9, where
            // truncation would leave 10.
            const int64_t top = p00 + floorDivide((p01 - p00) * fx, 256);
            const int64_t bottom = p10 + floorDivide((p11 - p10) * fx, 256);
            sum += top + floorDivide((bottom - top) * fy, 256);
          }
        }
        // Each sample stays between the pixels it blends, so the mean fits a byte without
        // clamping.
        out[ch] = static_cast<uint8_t>(sum / 4);
      }
    }
  }
}

void reducePointEight(const ReductionJob& job) {
  const int64_t count = static_cast<int64_t>(job.srcWidth) * job.srcHeight;
  for (int32_t k = job.firstRow; k < job.endRow; ++k) {
    const bool last = k == job.endRow - 1;
    for (int32_t c = job.firstColumn; c < job.endColumn; ++c) {
      uint8_t* out = destinationPixel(job, k, c);
      for (int ch = 0; ch < 4; ++ch) {
        int64_t sum = 0;
        const int rows = last ? 1 : 4;
        for (int a = 0; a < rows; ++a) {
          // The column table holds four positions per destination pixel, of which only the first
          // and third are read.
          for (int b = 0; b < 4; b += 2) {
            sum += readChannel(job.src, indexOf(job, job.rowPositions[4 * k + a], job.columnPositions[4 * c + b]),
                               count, ch);
          }
        }
        // The divisor matches the samples taken: 1 row x 2 columns, or 4 rows x 2 columns.
        out[ch] = static_cast<uint8_t>(last ? sum / 2 : sum / 8);
      }
    }
  }
}

void reducePointFour(const ReductionJob& job) {
  const int64_t count = static_cast<int64_t>(job.srcWidth) * job.srcHeight;
  auto average = [](int64_t u, int64_t v) { return (u + v + 1) >> 1; };
  for (int32_t k = job.firstRow; k < job.endRow; ++k) {
    const bool last = k == job.endRow - 1;
    // Both entries are read even for the last row, which uses only y0, so the table needs two
    // entries for that row as well.
    const int64_t y0 = job.rowPositions[2 * k], y1 = job.rowPositions[2 * k + 1];
    for (int32_t c = job.firstColumn; c < job.endColumn; ++c) {
      uint8_t* out = destinationPixel(job, k, c);
      const int64_t x0 = job.columnPositions[2 * c], x1 = job.columnPositions[2 * c + 1];
      for (int ch = 0; ch < 4; ++ch) {
        const int64_t p00 = readChannel(job.src, indexOf(job, y0, x0), count, ch);
        const int64_t p01 = readChannel(job.src, indexOf(job, y0, x1), count, ch);
        if (last) {
          out[ch] = static_cast<uint8_t>((p00 + p01) / 2);
          continue;
        }
        const int64_t p10 = readChannel(job.src, indexOf(job, y1, x0), count, ch);
        const int64_t p11 = readChannel(job.src, indexOf(job, y1, x1), count, ch);
        // The nested average rounds up at each step and weights the samples unequally, about 1/8,
        // 1/8, 1/4 and 1/2. For 0, 0, 0, 255 it gives 128, the plain mean 63, so the order of the
        // arguments matters.
        out[ch] = static_cast<uint8_t>(job.byteAverage ? average(average(average(p00, p01), p10), p11)
                                                       : (p00 + p01 + p10 + p11) / 4);
      }
    }
  }
}

}  // namespace tamsel
