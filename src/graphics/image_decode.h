#pragma once
// Decoding image files held in memory into the layer pixel format. BMP and GIF
// are decoded here; PNG and JPEG through their libraries, from memory. PSD files
// are recognised and refused.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "graphics/layer.h"
#include "resource/file_image.h"
#include "shared/message_codes.h"

namespace tamsel {

struct Runtime;

// Images wider or higher than this are refused.
constexpr int32_t kMaxImageSide = 8192;

// A decoded image in a record of its own (not in a tree); its pixels go with it.
struct DecodedImage {
  Layer layer;
  DecodedImage() = default;
  DecodedImage(const DecodedImage&) = delete;
  DecodedImage& operator=(const DecodedImage&) = delete;
  ~DecodedImage() { std::free(layer.pixels); }
};

// Results of the single-format decoders.
constexpr int kDecodeOk = 0;
constexpr int kDecodeFailed = -1;    // damaged data, nothing reported yet: the caller reports it
constexpr int kDecodeReported = -2;  // failed and already reported (size, allocation, BMP checks)

// Message codes of image loading.

// Each decoder sets width and height, allocates the buffer (allocatePixels; on a
// failure `pixels` is left null, the old buffer released), fills every image
// pixel (BMP files with unsupported bit counts and the part of a GIF screen not
// covered by its first image are cleared to 0) and sets useAlpha where the format
// carries alpha. They never read outside [data, data + size).
int decodeBmp(Runtime& rt, Layer& image, const uint8_t* data, size_t size, std::string_view name);
int decodeGif(Runtime& rt, Layer& image, const uint8_t* data, size_t size, std::string_view name);
int decodePng(Runtime& rt, Layer& image, const uint8_t* data, size_t size, std::string_view name);
int decodeJpeg(Runtime& rt, Layer& image, const uint8_t* data, size_t size, std::string_view name);
// A JPEG stream of a frame file: as decodeJpeg, but its size is limited only by the
// layer buffer (allocatePixels: a width above 8192 reports 100010 with the size
// text, no memory 104030); a stream without pixels is damaged data.
int decodeJpegFrame(Runtime& rt, Layer& image, const uint8_t* data, size_t size, std::string_view name);

// Decodes a file of the given kind: useAlpha := 0, the format's decoder, then every
// alpha-0 pixel becomes kTransparentPixel. Every failure is reported once (100030
// for kinds that are no image, 100220 for PSD, 100210 for JPEG, 100215 for GIF,
// 104010 for damaged BMP and PNG data, or the decoder's own code). 0 or -1.
int decodeImage(Runtime& rt, Layer& image, MediaKind kind, const uint8_t* data, size_t size,
                std::string_view name);

// Overwrites every pixel whose alpha byte is 0 with kTransparentPixel.
void rewriteTransparentPixels(Layer& image);

// Sets the layer's size and gives it a buffer of that size (contents undefined);
// false after allocatePixels has reported.
bool allocateImagePixels(Runtime& rt, Layer& image, int32_t width, int32_t height, std::string_view name);

// Start of row y of a layer's buffer.
inline uint8_t* pixelRow(Layer& layer, int32_t y) {
  return layer.pixels + static_cast<size_t>(y) * static_cast<size_t>(layer.width) * 4;
}

// Tells whether the decoder's size check passes: both sides in 1..8192, else
// reports 100091 with the file name.
bool checkImageSize(Runtime& rt, int64_t width, int64_t height, std::string_view name);

}  // namespace tamsel
