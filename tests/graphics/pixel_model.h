#pragma once
// A slow, per-byte model of the pixel arithmetic, written from the formulas and
// independent of the engine's tables, for comparing the primitives and kernels.

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "graphics/pixel_primitives.h"

namespace tamsel::test {

// floor(a / b) for b > 0, whatever the sign of a.
int floorDiv(int64_t a, int64_t b);

// F(s, d) of blend mode 0..18.
int modelMode(int mode, int s, int d);

enum class Family { Plain, Alpha, Masked, AlphaMasked };

// One kernel applied to a row of `count` bytes; `weights` is used by the masked
// families (256 entries). `level` decides the form of the alpha blend at full
// opacity, which the vector levels give grouped.
void modelKernel(Family family, int mode, int opacity, uint8_t* dst, const uint8_t* src, const uint8_t* mask,
                 const int32_t* weights, size_t count, PrimitiveLevel level);

// The alpha blend at full opacity of one pixel: the formula on the colour bytes
// (reference level), or the grouped form on all four (vector levels):
// floor(s * (sa + 1) / 256) + floor(d * (256 - sa) / 256).
void modelAlphaFull(uint8_t* d, const uint8_t* s, PrimitiveLevel level);

// The 256 mask weights for level, softness and opacity.
std::vector<int32_t> modelMaskWeights(int level, int softness, int opacity);

// The primitive levels this machine runs, the reference first.
std::vector<PrimitiveLevel> availableLevels();
const char* levelName(PrimitiveLevel level);

// Random rows: bytes biased toward 0x00 and 0xFF, as blend arithmetic goes wrong at
// the ends first.
struct RowRandom {
  explicit RowRandom(uint32_t seed) : engine(seed) {}
  std::mt19937 engine;
  int below(int n) { return static_cast<int>(engine() % static_cast<uint32_t>(n)); }
  uint8_t byte();
  void fill(uint8_t* p, size_t count) {
    for (size_t i = 0; i < count; ++i) p[i] = byte();
  }
};

// Pixel counts every row test runs: the edges of the 16- and 32-byte blocks and some
// odd lengths.
const std::vector<size_t>& rowLengths();

// A row inside a buffer that ends exactly at its last byte, starting `offset` bytes
// into it, so that a read or write past either end is seen by the sanitizer.
struct TestRow {
  TestRow(size_t count, size_t offset) : storage(offset + count), offset(offset) {}
  std::vector<uint8_t> storage;
  size_t offset;
  uint8_t* data() { return storage.data() + offset; }
  std::vector<uint8_t> bytes() const { return {storage.begin() + static_cast<long>(offset), storage.end()}; }
};

}  // namespace tamsel::test
