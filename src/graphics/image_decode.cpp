/*
 * Runs the decoder that matches a file's kind and turns its outcome into 0 or -1, reporting damage
 * the decoder has not reported itself. The BMP, GIF and JPEG decoders call back into the helpers
 * here, checking the size before they allocate. A successful image other than a JPEG then has its
 * transparent pixels unified.
 */
#include "graphics/image_decode.h"

#include <cstring>

#include "resource/error_report.h"
#include "shared/message_codes.h"

namespace tamsel {

bool allocateImagePixels(Runtime& rt, Layer& image, int32_t width, int32_t height, std::string_view name) {
  image.width = width;
  image.height = height;
  // The old buffer is handed over and its pointer overwritten, so after a failure the layer has
  // the new size but null pixels.
  image.pixels = allocatePixels(rt, image.pixels, width, height, name, true);
  return image.pixels != nullptr;
}

void rewriteTransparentPixels(Layer& image) {
  if (!image.pixels) return;
  const size_t count = static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
  // Whole pixels and a select without a branch, so that the compiler vectorises the
  // pass; a pixel with alpha 0 becomes 0x00808080 (kTransparentPixel).
  uint8_t* p = image.pixels;
  for (size_t i = 0; i < count; ++i, p += 4) {
    uint32_t pixel;
    std::memcpy(&pixel, p, 4);
    // For example 0x00FF0000 becomes 0x00808080, while 0x01FF0000 stays as it is.
    pixel = (pixel >> 24) == 0 ? 0x00808080u : pixel;
    std::memcpy(p, &pixel, 4);
  }
}

// The 64-bit parameters keep a JPEG's unsigned 32-bit sides from turning negative; 8192 passes, 0
// and 8193 are refused.
bool checkImageSize(Runtime& rt, int64_t width, int64_t height, std::string_view name) {
  if (width >= 1 && width <= kMaxImageSide && height >= 1 && height <= kMaxImageSide) return true;
  reportAt(rt, kImageTooLargeCode, true, name);
  return false;
}

int decodeImage(Runtime& rt, Layer& image, MediaKind kind, const uint8_t* data, size_t size,
                std::string_view name) {
  // Needed when a layer is reused: decodeBmp sets this flag for 32-bit files but does not clear it
  // for others.
  image.useAlpha = 0;
  int result = kDecodeFailed;
  uint32_t failureCode = kDamagedFileCode;
  switch (kind) {
    case MediaKind::Bmp:
      result = decodeBmp(rt, image, data, size, name);
      break;
    case MediaKind::Png:
      result = decodePng(rt, image, data, size, name);
      break;
    case MediaKind::Jpeg:
      result = decodeJpeg(rt, image, data, size, name);
      failureCode = kJpegFailedCode;
      break;
    case MediaKind::Gif:
      result = decodeGif(rt, image, data, size, name);
      failureCode = kGifFailedCode;
      break;
    case MediaKind::Psd:
      // Refused whatever it holds; its size fields are not needed for that.
      reportAt(rt, kPsdRefusedCode, true, name);
      return -1;
    default:
      reportAt(rt, kNotAnImageCode, true, name);
      return -1;
  }
  // kDecodeReported is left out, as a second message would follow the decoder's own.
  if (result == kDecodeFailed) reportAt(rt, failureCode, true, name);
  if (result != kDecodeOk) return -1;
  // JPEG pixels always come out opaque.
  if (kind != MediaKind::Jpeg) rewriteTransparentPixels(image);
  return 0;
}

}  // namespace tamsel
