// The shuffle filter: passes of 2 x 2 cells whose colour bytes are permuted by the
// pixel generator, forward then backward.

#include <cstring>

#include "graphics/draw_operations.h"

namespace tamsel {
namespace {

// For the top-left, top-right, bottom-left and bottom-right pixel in this order:
// which previous pixel of the cell gives it its colour bytes.
constexpr char kPermutations[24][5] = {"3210", "2310", "3120", "1320", "2130", "1230", "3201", "2301",
                                       "3021", "0321", "2031", "0231", "3102", "1302", "3012", "0312",
                                       "1032", "0132", "2103", "1203", "2013", "0213", "1023", "0123"};

void shuffleCell(uint8_t* pixels, int32_t width, int32_t x, int32_t y, uint32_t& state) {
  const char* entry = kPermutations[nextPixelRandom(state) % 24];
  uint8_t* cell[4];
  for (int i = 0; i < 4; ++i) {
    cell[i] = pixels + (static_cast<size_t>(y + i / 2) * width + static_cast<size_t>(x + i % 2)) * 4;
  }
  uint8_t previous[4][4];
  for (int i = 0; i < 4; ++i) std::memcpy(previous[i], cell[i], 4);
  for (int i = 0; i < 4; ++i) std::memcpy(cell[i], previous[entry[i] - '0'], 3);
}

}  // namespace

uint32_t nextPixelRandom(uint32_t& state) {
  state = state * 214013u + 2531011u;
  return (state >> 16) & 0x7FFF;
}

void shufflePixels(uint8_t* pixels, int32_t width, int32_t height, int64_t p, uint32_t& state) {
  const int64_t passes = p / 2;
  for (int64_t k = 0; k < passes; ++k) {
    const int64_t cellsPerRow = k < width - 1 ? (width - 2 - k) / 2 + 1 : 0;
    for (int64_t y = k; y < height - 1; y += 2) {
      for (int64_t x = k; x < width - 1; x += 2) shuffleCell(pixels, width, static_cast<int32_t>(x), static_cast<int32_t>(y), state);
    }
    for (int64_t y = height - 2; y >= k; y -= 2) {
      for (int64_t j = 0; j < cellsPerRow; ++j) {
        shuffleCell(pixels, width, static_cast<int32_t>(width - 2 - k - 2 * j), static_cast<int32_t>(y), state);
      }
    }
  }
}

}  // namespace tamsel
