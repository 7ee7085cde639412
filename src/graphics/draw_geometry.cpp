// Copies of a rectangle, mirrored or flipped, and the bounding box that trimming
// cuts to.

#include <cstring>

#include "graphics/draw_operations.h"

namespace tamsel {

// The destination is packed at width * 4 bytes per row and must not overlap the source. The
// rectangle is not checked here, so it must lie inside the source.
void copyRectangle(uint8_t* dst, const uint8_t* src, size_t srcStride, int32_t srcWidth, int32_t x, int32_t y,
                   int32_t width, int32_t height, bool mirror, bool flip) {
  const size_t rowBytes = static_cast<size_t>(width) * 4;
  for (int32_t k = 0; k < height; ++k) {
    const int32_t sourceRow = flip ? y + height - 1 - k : y + k;
    const uint8_t* from = src + static_cast<size_t>(sourceRow) * srcStride;
    uint8_t* to = dst + static_cast<size_t>(k) * rowBytes;
    if (!mirror) {
      std::memcpy(to, from + static_cast<size_t>(x) * 4, rowBytes);
      continue;
    }
    // The whole row mirrored, then the rectangle's columns taken.
    for (int32_t j = 0; j < width; ++j) {
      // Mirroring reflects across the full source width, while flip reverses rows within the
      // rectangle only: srcWidth 10, x = 2, width 3 reads columns 7, 6, 5.
      std::memcpy(to + static_cast<size_t>(j) * 4, from + static_cast<size_t>(srcWidth - 1 - (x + j)) * 4, 4);
    }
  }
}

// Expects rows without padding. If each alpha is zero it returns false and leaves inverted bounds.
bool opaqueBounds(const uint8_t* pixels, int32_t width, int32_t height, int32_t& left, int32_t& top, int32_t& right,
                  int32_t& bottom) {
  left = width;
  top = height;
  right = -1;
  bottom = -1;
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* row = pixels + static_cast<size_t>(y) * width * 4;
    for (int32_t x = 0; x < width; ++x) {
      if (row[static_cast<size_t>(x) * 4 + 3] == 0) continue;
      if (x < left) left = x;
      if (x > right) right = x;
      if (y < top) top = y;
      // Rows are visited in rising order, so the last hit is the lowest.
      bottom = y;
    }
  }
  return right >= 0;
}

}  // namespace tamsel
