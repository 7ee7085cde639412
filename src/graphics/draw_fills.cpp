// Fills of a rectangle: whole pixels, or the alpha bytes alone.

#include "graphics/draw_operations.h"

namespace tamsel {

// Writing the low byte first stores 0xAARRGGBB as blue, green, red, alpha whatever the machine's
// byte order. The stride is in bytes, and padding between rows is left alone.
void fillPixels(uint8_t* pixels, size_t stride, int32_t width, int32_t rows, uint32_t value) {
  for (int32_t y = 0; y < rows; ++y) {
    uint8_t* row = pixels + static_cast<size_t>(y) * stride;
    for (int32_t x = 0; x < width; ++x) {
      for (int b = 0; b < 4; ++b) row[static_cast<size_t>(x) * 4 + b] = static_cast<uint8_t>(value >> (8 * b));
    }
  }
}

// A width or row count of zero or less writes nothing.
void fillAlpha(uint8_t* pixels, size_t stride, int32_t width, int32_t rows, uint8_t alpha) {
  for (int32_t y = 0; y < rows; ++y) {
    uint8_t* row = pixels + static_cast<size_t>(y) * stride;
    for (int32_t x = 0; x < width; ++x) row[static_cast<size_t>(x) * 4 + 3] = alpha;
  }
}

}  // namespace tamsel
