// The separable box blur: every row through the row kernel into a scratch image,
// then every column back into the image, each pass split across the workers.

#include <algorithm>
#include <vector>

#include "graphics/draw_operations.h"

namespace tamsel {

void blurPixels(const DrawContext& context, uint8_t* pixels, size_t stride, int32_t width, int32_t rows,
                int32_t radius, bool useAlpha) {
  if (width <= 0 || rows <= 0) return;
  // A window wider than the image is limited to it anyway.
  radius = std::clamp(radius, 1, std::max(width, rows));
  const size_t scratchStride = static_cast<size_t>(width) * 4;
  std::vector<uint8_t> scratch(scratchStride * static_cast<size_t>(rows));
  std::vector<uint8_t> alpha;
  if (!useAlpha) {
    alpha.resize(static_cast<size_t>(width) * static_cast<size_t>(rows));
    for (int32_t y = 0; y < rows; ++y) {
      for (int32_t x = 0; x < width; ++x) alpha[static_cast<size_t>(y) * width + x] = pixels[y * stride + x * 4 + 3];
    }
  }
  forEachRowPart(context, 0, rows, width, [&](int32_t first, int32_t end) {
    for (int32_t y = first; y < end; ++y) {
      context.kernels->blurRow(scratch.data() + y * scratchStride, pixels + y * stride, width, radius);
    }
  });
  // Column bands: each part blurs the columns [first, end) over all rows.
  forEachRowPart(context, 0, width, rows, [&](int32_t first, int32_t end) {
    context.kernels->blurColumns(pixels + static_cast<size_t>(first) * 4, stride,
                                 scratch.data() + static_cast<size_t>(first) * 4, scratchStride, rows, end - first,
                                 radius);
  });
  if (!useAlpha) {
    for (int32_t y = 0; y < rows; ++y) {
      for (int32_t x = 0; x < width; ++x) pixels[y * stride + x * 4 + 3] = alpha[static_cast<size_t>(y) * width + x];
    }
  }
}

}  // namespace tamsel
