// The game screen as a PNG file: the main window's display layer at the game-screen
// size, colours as they are, alpha written as 255.

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "app/runtime.h"
#include "graphics/graphics_startup.h"
#include "graphics/layer.h"

namespace tamsel {
namespace {

// libpng reports errors by a long jump back here; nothing with a destructor lives
// between setjmp and the jump.
bool writeRgbaPng(std::FILE* file, int32_t width, int32_t height, const uint8_t* rgba) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB_ALPHA,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int32_t y = 0; y < height; ++y) png_write_row(png, rgba + static_cast<size_t>(y) * static_cast<size_t>(width) * 4);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool writeSnapshot(Runtime& rt, const std::string& pathUtf8) {
  const DisplayWindow& main = rt.display.windows[0];
  const Layer* layer = layerOf(main.displayLayer);
  if (!layer || !layer->pixels || main.width <= 0 || main.height <= 0) return false;
  const int32_t width = main.width;
  const int32_t height = main.height;
  // Parts of the screen the display layer does not reach stay black.
  std::vector<uint8_t> rgba(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
  for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
  const int32_t rows = std::min(height, layer->height);
  const int32_t columns = std::min(width, layer->width);
  for (int32_t y = 0; y < rows; ++y) {
    const uint8_t* src = layer->pixels + static_cast<size_t>(y) * static_cast<size_t>(layer->width) * 4;
    uint8_t* dst = rgba.data() + static_cast<size_t>(y) * static_cast<size_t>(width) * 4;
    for (int32_t x = 0; x < columns; ++x, src += 4, dst += 4) {
      dst[0] = src[2];
      dst[1] = src[1];
      dst[2] = src[0];
    }
  }
  std::FILE* file = std::fopen(pathUtf8.c_str(), "wb");
  if (!file) return false;
  const bool written = writeRgbaPng(file, width, height, rgba.data());
  return std::fclose(file) == 0 && written;
}

}  // namespace tamsel
