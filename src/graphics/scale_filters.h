#pragma once
// The filters of layer scaling that are not presentation scalers: bicubic and
// Lanczos-2 (positions in 1/256 pixel), and the three reductions that take four
// bilinear samples, eight point samples or four point samples per destination
// pixel.
//
// Every routine reads the source by linear pixel index (row * width + column) and
// skips or zeroes what lies outside 0 .. width * height - 1, so a position left or
// right of a row reads the neighbouring row and nothing reads outside the image.

#include <cstdint>

namespace tamsel {

// trunc(256 * K(k / 256)) for k = 0..512, K the cubic convolution kernel with a = -1.
const int16_t* bicubicFactors();
// trunc(256 * L(k / 256)) for k = 0..767, L the Lanczos-2 kernel.
const int16_t* lanczosFactors();

// One destination pixel from the tap rows and columns around source pixel
// (row, column) with fractions fy, fx (0..255). Taps whose index lies outside the
// source are skipped.
void bicubicPixel(uint8_t* out, const uint8_t* src, int32_t width, int32_t height, int64_t row, int64_t column,
                  int fy, int fx);
void lanczosPixel(uint8_t* out, const uint8_t* src, int32_t width, int32_t height, int64_t row, int64_t column,
                  int fy, int fx);

// A reduction: destination rows [firstRow, endRow) and columns [firstColumn,
// endColumn) of a `dstWidth`-wide image are written from the position tables
// (whole pixels, or 1/256 pixel for the bilinear reduction); x0, y0 are the origin
// of the source rectangle.
struct ReductionJob {
  uint8_t* dst = nullptr;
  int32_t dstWidth = 0;
  int32_t firstRow = 0, endRow = 0, firstColumn = 0, endColumn = 0;
  const uint8_t* src = nullptr;
  int32_t srcWidth = 0, srcHeight = 0;
  int64_t x0 = 0, y0 = 0;
  const int64_t* columnPositions = nullptr;
  const int64_t* rowPositions = nullptr;
  bool byteAverage = false;  // four-point reduction: the rounding pairwise average
};

// Mode 41: four bilinear samples; the last two covered rows and the last covered
// column are cleared.
void reduceBilinearFour(const ReductionJob& job);
// Mode 42: eight point samples (two in the last covered row).
void reducePointEight(const ReductionJob& job);
// Mode 43: four point samples (two in the last covered row).
void reducePointFour(const ReductionJob& job);

}  // namespace tamsel
