// Rotation about the image centre with 16.16 fixed-point source positions,
// nearest pixel, transparent black outside the source.

#include <cmath>
#include <cstring>
#include <limits>

#include "graphics/draw_operations.h"

namespace tamsel {
namespace {

constexpr double kPi = 3.1415926535;

bool fitsInt32(int64_t v) {
  return v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max();
}

}  // namespace

// The remainder of a negative angle is negative or 0, so -90 becomes 270 and -360 becomes 0.
int32_t foldAngle(int64_t angle) {
  const int64_t a = angle % 360;
  return static_cast<int32_t>(a < 0 ? a + 360 : a);
}

// dst and src must be separate images, since source pixels are read in an order unrelated to the
// writes.
void rotatePixels(const DrawContext& context, uint32_t* dst, const uint32_t* src, int32_t width, int32_t height,
                  int64_t angle) {
  if (width <= 0 || height <= 0) return;
  const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  const int32_t a = foldAngle(angle);
  if (a == 0) {
    std::memcpy(dst, src, count * 4);
    return;
  }
  // A half turn is an exact reversal of the pixel order, so it fills the last column too, which
  // the general path leaves empty.
  if (a == 180) {
    for (size_t i = 0; i < count; ++i) dst[i] = src[count - 1 - i];
    return;
  }
  // The casts cut towards zero. At 90 degrees the tiny remainder of the cosine vanishes and cs is
  // exactly 0.
  const int64_t sn = static_cast<int64_t>(65536.0 * std::sin(a * kPi / 180.0));
  const int64_t cs = static_cast<int64_t>(65536.0 * std::cos(a * kPi / 180.0));
  const int64_t cx = width / 2, cy = height / 2;
  // The last column stays empty; a quarter turn only fills the columns the turned
  // image can cover.
  int32_t first = 0, end = width - 1;
  if (a == 90 || a == 270) {
    // For 100 x 60 pixels cx is 50 and cy is 30, so only columns 20..79 are computed.
    first = static_cast<int32_t>(cx - cy < 0 ? 0 : cx - cy);
    if (cx + cy < end) end = static_cast<int32_t>(cx + cy);
  }
  // A row depends only on its own y and writes only itself, so the rows can be divided into parts
  // freely.
  auto rows = [&](int32_t firstRow, int32_t endRow) {
    for (int32_t y = firstRow; y < endRow; ++y) {
      uint32_t* row = dst + static_cast<size_t>(y) * width;
      std::memset(row, 0, static_cast<size_t>(width) * 4);
      if (end <= first) continue;
      const int64_t sx = cs * (first - cx) - sn * (y - cy) + 65536 * cx;
      const int64_t sy = sn * (first - cx) + cs * (y - cy) + 65536 * cy;
      const int64_t n = end - first;
      // Positions change linearly along the row, so if both ends fit in int32 everything between
      // them does. Otherwise the plain kernel with its 64-bit arithmetic is used.
      const bool narrow = fitsInt32(sx) && fitsInt32(sy) && fitsInt32(sx + cs * n) && fitsInt32(sy + sn * n);
      auto kernel = narrow ? context.kernels->rotateRow : draw_reference::rotateRow;
      kernel(row + first, src, width, height, sx, sy, cs, sn, end - first);
    }
  };
  forEachRowPart(context, 0, height, width, rows);
}

}  // namespace tamsel
