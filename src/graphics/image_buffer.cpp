/*
 * Manages the malloc'd pixel memory of an ImageTarget: sizing, replacing and freeing it, and
 * giving fully transparent pixels one fixed colour. The buffer must come from malloc, since both
 * the destructor and a reallocation release it with free.
 */
#include "graphics/image_buffer.h"

#include <cstdlib>

#include "resource/builtin_texts.h"
#include "resource/error_report.h"

namespace tamsel {

ImageTarget::~ImageTarget() { std::free(pixels); }

size_t pixelBufferBytes(int32_t width, int32_t height) {
  const size_t stride = static_cast<size_t>(width) * 4;
  return stride * static_cast<size_t>(height) + stride + 4;
}

bool allocateImagePixels(Runtime& rt, ImageTarget& image, int32_t width, int32_t height, std::string_view name) {
  image.width = width;
  image.height = height;
  std::free(image.pixels);
  image.pixels = nullptr;
  // Negative sides must stop here: pixelBufferBytes casts to size_t, which would turn them into
  // huge counts. On this path the rejected size stays set and pixels is null.
  if (width > kMaxImageSide || width < 0 || height < 0) {
    report(rt, kOutOfMemoryCode, true, name, width, height);
    return false;
  }
  image.pixels = static_cast<uint8_t*>(std::malloc(pixelBufferBytes(width, height)));
  if (!image.pixels) {
    report(rt, kOutOfMemoryCode, true, name, width, height);
    return false;
  }
  return true;
}

void rewriteTransparentPixels(ImageTarget& image) {
  if (!image.pixels) return;
  const size_t count = static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
  uint8_t* p = image.pixels;
  for (size_t i = 0; i < count; ++i, p += 4) {
    if (p[3] == 0) {
      p[0] = p[1] = p[2] = 0x80;  // kTransparentPixel
    }
  }
}

}  // namespace tamsel
