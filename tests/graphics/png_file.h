#pragma once
// Reading a PNG file written by the program, as 8-bit RGBA rows.

#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tamsel::test {

struct DecodedPng {
  uint32_t width = 0, height = 0;
  std::vector<uint8_t> rgba;
};

inline bool readPng(const std::string& path, DecodedPng& out) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_RGBA;
  out.width = image.width;
  out.height = image.height;
  out.rgba.resize(PNG_IMAGE_SIZE(image));
  return png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr) != 0;
}

}  // namespace tamsel::test
