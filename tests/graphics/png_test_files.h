/*
 * Turns a recipe for a small image into a complete PNG in memory, with libpng doing the encoding.
 * A test fills in a PngRecipe, encodePngForTest passes its settings and rows to libpng, and
 * appendBytes collects the output in the vector that is returned. Nothing touches the disk.
 */
#pragma once
// PNG files of every kind written by libpng for the decoder tests.

#include <gtest/gtest.h>
#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <vector>

namespace tamsel::test {

struct PngRecipe {
  uint32_t width = 1;
  uint32_t height = 1;
  int colourType = PNG_COLOR_TYPE_RGB;
  int bitDepth = 8;
  bool interlaced = false;
  // One entry per image line, at full width even when interlaced. libpng reads a whole row from
  // the pointer, so a shorter vector would be read past its end.
  std::vector<std::vector<uint8_t>> rows;  // packed as stored
  std::vector<png_color> palette;
  std::vector<uint8_t> transparency;       // tRNS: palette alphas, or one grey/RGB colour
  double gamma = 0.0;                      // gAMA when not 0
  int filters = 0;                         // PNG_FILTER_* bits allowed to the writer; 0: its default
};

inline void appendBytes(png_structp png, png_bytep data, png_size_t size) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + size);
}

inline std::vector<uint8_t> encodePngForTest(const PngRecipe& s) {
  std::vector<uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports an error by jumping back here; the test is then marked failed and an empty
  // vector returned.
  if (setjmp(png_jmpbuf(png))) {
    ADD_FAILURE() << "libpng could not write the test image";
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(png, &out, appendBytes, nullptr);
  png_set_IHDR(png, info, s.width, s.height, s.bitDepth, s.colourType,
               s.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (!s.palette.empty()) png_set_PLTE(png, info, s.palette.data(), static_cast<int>(s.palette.size()));
  if (!s.transparency.empty()) {
    if (s.colourType == PNG_COLOR_TYPE_PALETTE) {
      png_set_tRNS(png, info, s.transparency.data(), static_cast<int>(s.transparency.size()), nullptr);
    } else {
      // A grey value goes into both gray and red, so one path serves grey and RGB images; libpng
      // uses the members that fit the colour type.
      png_color_16 colour{};
      colour.gray = s.transparency[0];
      colour.red = s.transparency[0];
      colour.green = s.transparency.size() > 1 ? s.transparency[1] : 0;
      colour.blue = s.transparency.size() > 2 ? s.transparency[2] : 0;
      png_set_tRNS(png, info, nullptr, 0, &colour);
    }
  }
  if (s.gamma != 0.0) png_set_gAMA(png, info, s.gamma);
  if (s.filters != 0) png_set_filter(png, PNG_FILTER_TYPE_BASE, s.filters);
  png_write_info(png, info);
  const int passes = png_set_interlace_handling(png);
  // Adam7 takes 7 passes, and the same full rows are handed over in each; libpng picks out the
  // pixels of that pass.
  for (int p = 0; p < passes; ++p) {
    for (const auto& row : s.rows) png_write_row(png, row.data());
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

}  // namespace tamsel::test
