#pragma once
// The pixel buffer an image decoder fills, in the layer format: 4 bytes per pixel
// in memory order blue, green, red, alpha; rows top-down with a stride of exactly
// width * 4 bytes; one spare row and 4 spare bytes after the image, so filters
// that read one pixel past the last one stay inside the allocation.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tamsel {

struct Runtime;

// Every fully transparent pixel of a loaded image is rewritten to this value
// (blue, green, red 0x80, alpha 0).
constexpr uint32_t kTransparentPixel = 0x00808080;

// Images wider or higher than this are refused.
constexpr int32_t kMaxImageSide = 8192;

struct ImageTarget {
  int32_t width = 0;
  int32_t height = 0;
  uint8_t* pixels = nullptr;  // owned; null until a buffer is allocated
  uint8_t useAlpha = 0;       // 1: the alpha bytes weight the blend

  ImageTarget() = default;
  ImageTarget(const ImageTarget&) = delete;
  ImageTarget& operator=(const ImageTarget&) = delete;
  ~ImageTarget();

  uint8_t* row(int32_t y) { return pixels + static_cast<size_t>(y) * static_cast<size_t>(width) * 4; }
  const uint8_t* row(int32_t y) const {
    return pixels + static_cast<size_t>(y) * static_cast<size_t>(width) * 4;
  }
};

// Bytes a buffer of width x height needs: the image, one spare row, 4 bytes.
size_t pixelBufferBytes(int32_t width, int32_t height);

// Sets the target's size, then replaces its buffer by one of that size (contents
// undefined). A width above 8192 or a failed allocation is reported (100010, with
// the file name for the message) and leaves `pixels` null; returns false then.
bool allocateImagePixels(Runtime& rt, ImageTarget& image, int32_t width, int32_t height, std::string_view name);

// Overwrites every pixel whose alpha byte is 0 with kTransparentPixel.
void rewriteTransparentPixels(ImageTarget& image);

}  // namespace tamsel
