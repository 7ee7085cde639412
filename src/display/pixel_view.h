#pragma once
// A read-only view of 32-bit pixels (bytes blue, green, red, alpha; rows top-down)
// and where they sit in a window.

#include <cstdint>

namespace tamsel {

struct PixelView {
  const uint8_t* pixels = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  int32_t stride = 0;   // bytes from one row to the next; the scalers need width x 4
  int32_t x = 0;        // position in the window's client area (logical pixels)
  int32_t y = 0;
};

}  // namespace tamsel
