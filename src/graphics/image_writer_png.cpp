// The PNG encoder through libpng. Library errors jump back to encodePng, so no
// object with a destructor may be alive across a libpng call in this file; the
// output vector is only appended to.

#include <png.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>

#include "graphics/image_writer.h"

namespace tamsel {
namespace {

// libpng hands over the file piece by piece; its I/O pointer is the vector that encodePng
// registered with png_set_write_fn.
void appendToVector(png_structp png, png_bytep data, png_size_t size) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + size);
}

// Passed explicitly because libpng, given no flush function, may fall back on one that treats the
// I/O pointer as a C file.
void flushNothing(png_structp) {}

[[noreturn]] void onPngWriteError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void onPngWriteWarning(png_structp, png_const_charp) {}

void writeRows(png_structp png, png_infop info, const uint8_t* pixels, int32_t width, int32_t height, bool opaque,
               int level, uint8_t* scratch) {
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_ALL_FILTERS);
  png_set_compression_level(png, level);
  // Stored as 45455. On reading, buildGammaTable gets 220000 * 45455 / 100000, about 100001, which
  // is within 5000 of 100000, so the samples come back uncorrected.
  png_set_gAMA(png, info, 1.0 / 2.2);
  png_write_info(png, info);
  // Layer pixels start with blue and PNG samples with red, so libpng swaps them as it writes each
  // row.
  png_set_bgr(png);
  const size_t stride = static_cast<size_t>(width) * 4;
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* row = pixels + static_cast<size_t>(y) * stride;
    if (opaque) {
      // The caller's pixels are const, so alpha is overwritten in a copy of the row.
      std::memcpy(scratch, row, stride);
      for (size_t i = 3; i < stride; i += 4) scratch[i] = 0xFF;
      row = scratch;
    }
    png_write_row(png, row);
  }
  png_write_end(png, info);
}

}  // namespace

bool encodePng(const uint8_t* pixels, int32_t width, int32_t height, bool opaque, int level,
               std::vector<uint8_t>& out) {
  out.clear();
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, onPngWriteError, onPngWriteWarning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  // Allocated before setjmp and not changed afterwards, so the pointer is still valid to free
  // after a jump back.
  uint8_t* scratch = opaque ? static_cast<uint8_t*>(std::malloc(static_cast<size_t>(width) * 4)) : nullptr;
  bool ok = false;
  if (info && (!opaque || scratch)) {
    if (setjmp(png_jmpbuf(png)) == 0) {
      png_set_write_fn(png, &out, appendToVector, flushNothing);
      writeRows(png, info, pixels, width, height, opaque, level < 0 ? 0 : level > 9 ? 9 : level, scratch);
      // Reached only when writeRows returns normally. After an error `ok` is still false, and
      // `out` may hold the part written so far.
      ok = true;
    }
  }
  std::free(scratch);
  png_destroy_write_struct(&png, &info);
  return ok;
}

}  // namespace tamsel
