// The game screen as a PNG file: the main window's display layer at the game-screen
// size, colours as they are, alpha written as 255.

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "app/runtime.h"
#include "graphics/graphics_startup.h"
#include "graphics/image_writer.h"
#include "graphics/layer.h"

namespace tamsel {

bool writeSnapshot(Runtime& rt, const std::string& pathUtf8, std::string& problem) {
  const DisplayWindow& main = rt.display.windows[0];
  const Layer* layer = layerOf(main.displayLayer);
  if (!layer || !layer->pixels || main.width <= 0 || main.height <= 0) {
    problem = "there is no game screen yet";
    return false;
  }
  const int32_t width = main.width;
  const int32_t height = main.height;
  // Parts of the screen the display layer does not reach stay black.
  std::vector<uint8_t> screen(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
  const int32_t rows = std::min(height, layer->height);
  const size_t columnBytes = static_cast<size_t>(std::min(width, layer->width)) * 4;
  for (int32_t y = 0; y < rows; ++y) {
    std::memcpy(screen.data() + static_cast<size_t>(y) * static_cast<size_t>(width) * 4,
                layer->pixels + static_cast<size_t>(y) * static_cast<size_t>(layer->width) * 4, columnBytes);
  }
  std::vector<uint8_t> png;
  if (!encodePng(screen.data(), width, height, true, 6, png)) {
    problem = "the image could not be encoded";
    return false;
  }
  std::FILE* file = std::fopen(pathUtf8.c_str(), "wb");
  if (!file) {
    problem = std::strerror(errno);
    return false;
  }
  bool written = std::fwrite(png.data(), 1, png.size(), file) == png.size();
  int error = written ? 0 : errno;
  if (std::fclose(file) != 0 && written) {
    written = false;
    error = errno;
  }
  if (!written) problem = std::strerror(error);
  return written;
}

}  // namespace tamsel
