/*
 * Sets up a headless runtime with a 40 x 30 screen and gives derived tests its layer tree to work
 * on. SetUp has to run first, as it creates the runtime and finds the window's display layer. The
 * image and group helpers add a layer to the tree, place it and then mark its area, while the
 * lookup and pixel helpers read results back.
 */
#pragma once
// A headless runtime with the layer tree of a small screen, and helpers that make
// image and group layers with known pixels.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "graphics/graphics_startup.h"
#include "graphics/layer.h"
#include "support/test_support.h"

namespace tamsel::test {

class LayerFixture : public ::testing::Test {
 protected:
  static constexpr int32_t kScreenWidth = 40;
  static constexpr int32_t kScreenHeight = 30;

  void SetUp() override {
    rt = headlessRuntime(folder.path());
    // The size has to be set before buildLayerTree, and the display layer is read only after it.
    rt->display.windows[0].width = kScreenWidth;
    rt->display.windows[0].height = kScreenHeight;
    ASSERT_EQ(buildLayerTree(*rt), 0);
    w0 = rt->display.windows[0].displayLayer;
    ASSERT_NE(w0, nullptr);
  }

  std::vector<uint32_t> codes() const {
    std::vector<uint32_t> result;
    for (const auto& m : rt->errors.reported) result.push_back(m.code);
    return result;
  }

  TreeNode* node(const std::string& path, int groupFlag = kMatchNonGroup) {
    return findNode(*rt, rt->graphics.layerRoot, path, groupFlag);
  }

  // An image layer at `path` (normalised, e.g. "W0/a") filled with one pixel value.
  Layer* image(const std::string& path, int64_t x, int64_t y, int32_t width, int32_t height, uint32_t pixel,
               int64_t priority = 0) {
    TreeNode* n = createNode(*rt, rt->graphics.layerRoot, path, kMatchNonGroup, priority);
    Layer* layer = createLayerRecord(*rt, n);
    layer->x = x;
    layer->y = y;
    layer->width = width;
    layer->height = height;
    layer->pixels = allocatePixels(*rt, nullptr, width, height, n->name);
    // Fills the whole buffer, including any bytes beyond width * height * 4; dividing and
    // multiplying by 4 rounds the count down to whole pixels.
    rt->graphics.primitives.fillWords(layer->pixels, pixelBufferBytes(width, height) / 4 * 4, pixel);
    markChildArea(n);
    return layer;
  }

  Layer* group(const std::string& path, int64_t x, int64_t y, int32_t width, int32_t height, int64_t priority = 0) {
    Layer* layer = createGroupLayer(*rt, path, width, height, priority);
    layer->x = x;
    layer->y = y;
    // Marked only after x and y are set, so that the mark covers the final place.
    markLayerArea(node(path, kMatchGroup));
    return layer;
  }

  static uint32_t pixel(const Layer& layer, int x, int y) {
    uint32_t value;
    // memcpy reads the four bytes without alignment or aliasing trouble. x and y are not checked
    // and must lie inside the layer.
    std::memcpy(&value, layer.pixels + (static_cast<size_t>(y) * layer.width + x) * 4, 4);
    return value;
  }

  static void setPixel(Layer& layer, int x, int y, uint32_t value) {
    std::memcpy(layer.pixels + (static_cast<size_t>(y) * layer.width + x) * 4, &value, 4);
  }

  Layer& screen() { return *layerOf(w0); }

  std::vector<uint8_t> screenBytes() {
    const Layer& s = screen();
    return {s.pixels, s.pixels + static_cast<size_t>(s.width) * s.height * 4};
  }

  // Declared before rt, so that the folder outlives the runtime on destruction.
  TempFolder folder;
  std::unique_ptr<Runtime> rt;
  TreeNode* w0 = nullptr;
};

}  // namespace tamsel::test
