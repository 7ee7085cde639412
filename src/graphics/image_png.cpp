// PNG through libpng, read from the file image in memory, for the files the direct
// decoder (image_png_direct.cpp) leaves to it. libpng reports errors by
// calling back and never returning; the callback jumps back to decodePngWithLibpng, so no
// object with a destructor may be alive in this file across a libpng call.

#include <png.h>

#include <csetjmp>
#include <cstring>

#include "graphics/image_decode.h"
#include "graphics/image_png.h"
#include "resource/error_report.h"

namespace tamsel {
namespace {

struct PngSource {
  const uint8_t* data;
  size_t size;
  size_t position;
};

// Copies the requested bytes and advances; a request past the end is a damaged file.
void readFromMemory(png_structp png, png_bytep out, png_size_t count) {
  auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
  if (count > source->size - source->position) png_error(png, "read past the end of the file");
  std::memcpy(out, source->data + source->position, count);
  source->position += count;
}

[[noreturn]] void onPngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void onPngWarning(png_structp, png_const_charp) {}

// Everything between the headers and the last row; longjmps out on libpng errors.
int readPng(Runtime& rt, png_structp png, png_infop info, Layer& image, std::string_view name) {
  png_read_info(png, info);
  png_uint_32 width = 0, height = 0;
  int bitDepth = 0, colourType = 0;
  png_get_IHDR(png, info, &width, &height, &bitDepth, &colourType, nullptr, nullptr, nullptr);
  if (!checkImageSize(rt, width, height, name)) return kDecodeReported;

  // Expansion to 8 bits per channel also turns tRNS into an alpha channel.
  if (colourType == PNG_COLOR_TYPE_PALETTE || png_get_valid(png, info, PNG_INFO_tRNS) ||
      (colourType == PNG_COLOR_TYPE_GRAY && bitDepth < 8)) {
    png_set_expand(png);
  }
  if (bitDepth == 16) png_set_strip_16(png);
  if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
  png_set_bgr(png);
  if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_RGB ||
      colourType == PNG_COLOR_TYPE_PALETTE) {
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);  // only where no alpha came from tRNS
  }
  double fileGamma = 0.0;
  if (png_get_gAMA(png, info, &fileGamma)) png_set_gamma(png, 2.2, fileGamma);
  const int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != static_cast<size_t>(width) * 4) return kDecodeFailed;

  if (!allocateImagePixels(rt, image, static_cast<int32_t>(width), static_cast<int32_t>(height), name)) {
    return kDecodeReported;
  }
  for (int pass = 0; pass < passes; ++pass) {
    for (png_uint_32 y = 0; y < height; ++y) png_read_row(png, pixelRow(image, static_cast<int32_t>(y)), nullptr);
  }
  // Palette and RGB images with tRNS get alpha bytes but are drawn without alpha.
  image.useAlpha = colourType == PNG_COLOR_TYPE_GRAY_ALPHA || colourType == PNG_COLOR_TYPE_RGB_ALPHA;
  return kDecodeOk;
}

}  // namespace

int decodePngWithLibpng(Runtime& rt, Layer& image, const uint8_t* data, size_t size, std::string_view name) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, onPngError, onPngWarning);
  if (!png) return kDecodeFailed;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return kDecodeFailed;
  }
  PngSource source{data, size, 0};
  png_set_read_fn(png, &source, readFromMemory);

  int result = kDecodeFailed;
  if (setjmp(png_jmpbuf(png)) == 0) result = readPng(rt, png, info, image, name);
  png_destroy_read_struct(&png, &info, nullptr);
  return result;
}

int decodePng(Runtime& rt, Layer& image, const uint8_t* data, size_t size, std::string_view name) {
  const int direct = decodePngDirect(rt, image, data, size, name);
  return direct != kPngNotTaken ? direct : decodePngWithLibpng(rt, image, data, size, name);
}

}  // namespace tamsel
