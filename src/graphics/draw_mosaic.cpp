// Mosaic: the colour of each block is the truncated mean of its pixels.

#include <algorithm>

#include "graphics/draw_operations.h"

namespace tamsel {
namespace {

// Where the first block ends: the first boundary above 0.
int32_t firstBoundary(int64_t origin, int32_t block) {
  // The remainder takes the sign of origin, so block is added and the remainder taken again:
  // origin -3 with block 8 gives 5.
  const int64_t offset = ((origin % block) + block) % block;
  return static_cast<int32_t>(offset == 0 ? block : offset);
}

// right and bottom are exclusive. The sums are complete before the first write, since the block is
// overwritten in place.
void averageBlock(uint8_t* pixels, size_t stride, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  int64_t sums[3] = {};
  for (int32_t y = top; y < bottom; ++y) {
    const uint8_t* row = pixels + static_cast<size_t>(y) * stride;
    for (int32_t x = left; x < right; ++x) {
      for (int ch = 0; ch < 3; ++ch) sums[ch] += row[static_cast<size_t>(x) * 4 + ch];
    }
  }
  // Never 0 here, because mosaicPixels passes only blocks with at least one row and one column.
  const int64_t count = static_cast<int64_t>(right - left) * (bottom - top);
  for (int32_t y = top; y < bottom; ++y) {
    uint8_t* row = pixels + static_cast<size_t>(y) * stride;
    for (int32_t x = left; x < right; ++x) {
      for (int ch = 0; ch < 3; ++ch) row[static_cast<size_t>(x) * 4 + ch] = static_cast<uint8_t>(sums[ch] / count);
    }
  }
}

}  // namespace

// Blocks at the edges may be smaller than the rest. With width 20, block 8 and originX 3 the
// columns split into 0..2, 3..10, 11..18 and 19.
void mosaicPixels(uint8_t* pixels, size_t stride, int32_t width, int32_t rows, int32_t block, int64_t originX,
                  int64_t originY) {
  if (width <= 0 || rows <= 0) return;
  // A block of 0 would divide by zero in firstBoundary.
  block = std::max(block, 1);
  for (int32_t top = 0, bottom = std::min(firstBoundary(originY, block), rows); top < rows;
       top = bottom, bottom = static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(bottom) + block, rows))) {
    for (int32_t left = 0, right = std::min(firstBoundary(originX, block), width); left < width;
         left = right, right = static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(right) + block, width))) {
      averageBlock(pixels, stride, left, top, right, bottom);
    }
  }
}

}  // namespace tamsel
