#pragma once
// Shared by the image decoder and writer tests: a fresh engine to report into, and
// decoding of byte arrays built in the test.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/runtime.h"
#include "graphics/image_decode.h"

namespace tamsel::test {

class ImageDecodeTest : public ::testing::Test {
 protected:
  // Decodes through decodeImage: the transparent-pixel rewrite included.
  int decode(MediaKind kind, const std::vector<uint8_t>& bytes) {
    return decodeImage(*rt, image, kind, bytes.data(), bytes.size(), "img\\test");
  }

  uint32_t pixel(int32_t x, int32_t y) const {
    uint32_t v;
    std::memcpy(&v, image.pixels + (static_cast<size_t>(y) * image.width + x) * 4, 4);
    return v;
  }

  // Codes of every message reported so far, oldest first.
  std::vector<uint32_t> codes() const {
    std::vector<uint32_t> list;
    for (const auto& m : rt->errors.reported) list.push_back(m.code);
    return list;
  }

  // A fresh engine and layer record.
  void resetEngine() {
    rt = std::make_unique<Runtime>();
    std::free(image.pixels);
    image = Layer();
  }

  ~ImageDecodeTest() override { std::free(image.pixels); }

  std::unique_ptr<Runtime> rt = std::make_unique<Runtime>();
  Layer image;
};

}  // namespace tamsel::test
