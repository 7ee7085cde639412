#pragma once
// What the pixel benchmarks share: a noise image in the layer format (with its
// spare row and bytes) and the worker count of the machine.

#include <cstdint>
#include <random>
#include <thread>
#include <vector>

#include "graphics/layer.h"

namespace tamsel::bench {

inline std::vector<uint8_t> noisePixels(int width, int height) {
  std::vector<uint8_t> pixels(pixelBufferBytes(width, height));
  std::mt19937 rng(7);
  for (uint8_t& b : pixels) b = static_cast<uint8_t>(rng());
  return pixels;
}

inline int workersOfMachine() {
  const unsigned cores = std::thread::hardware_concurrency();
  return cores > 0 ? static_cast<int>(cores) : 1;
}

}  // namespace tamsel::bench
