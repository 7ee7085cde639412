// Writing a rasterised glyph cell into a layer's pixels, and the thickened
// (nine-placement) drawing of a character.

#include <cstring>

#include "app/runtime.h"
#include "graphics/glyphs.h"
#include "graphics/layer.h"

namespace tamsel {
namespace {

// Per channel top + (bottom - top) * i / (h - 1), truncating toward zero.
uint32_t rowColour(uint32_t top, uint32_t bottom, int32_t i, int32_t h) {
  if (h <= 1 || top == bottom) return top;
  uint32_t result = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const int32_t a = static_cast<int32_t>((top >> shift) & 0xFF);
    const int32_t b = static_cast<int32_t>((bottom >> shift) & 0xFF);
    result |= static_cast<uint32_t>(a + (b - a) * i / (h - 1)) << shift;
  }
  return result;
}

// 2^32 / d rounded up, d = 1..256: for 0 <= n < 2^23, (n * m) >> 32 is n / d exactly.
struct Reciprocals {
  uint64_t of[257] = {};
  constexpr Reciprocals() {
    for (uint64_t d = 1; d <= 256; ++d) of[d] = ((uint64_t{1} << 32) + d - 1) / d;
  }
};
constexpr Reciprocals kReciprocals;

// n / d truncating toward zero, |n| < 2^23.
inline int32_t divideTowardZero(int32_t n, uint32_t d) {
  const uint64_t magnitude = static_cast<uint64_t>(n < 0 ? -n : n);
  const auto q = static_cast<int32_t>((magnitude * kReciprocals.of[d]) >> 32);
  return n < 0 ? -q : q;
}

// s = r + d - (r d >> 8) - 1; c := c + (row - c) r / (s + 1).
inline uint32_t blendOver(uint32_t pixel, uint32_t colour, uint32_t coverage) {
  const uint32_t r = coverage + 1;
  const uint32_t d = pixel >> 24;
  const uint32_t s = r + d - ((r * d) >> 8) - 1;
  uint32_t result = s << 24;
  for (int shift = 0; shift <= 16; shift += 8) {
    const int32_t c = static_cast<int32_t>((pixel >> shift) & 0xFF);
    const int32_t target = static_cast<int32_t>((colour >> shift) & 0xFF);
    const int32_t value = c + divideTowardZero((target - c) * static_cast<int32_t>(r), s + 1);
    result |= static_cast<uint32_t>(value) << shift;
  }
  return result;
}

}  // namespace

void writeGlyph(Layer& layer, const GlyphImage& glyph, int32_t colour, int32_t colour2, int32_t fillMode,
                int32_t smooth, int64_t px, int64_t py) {
  layer.useAlpha = 1;
  const int32_t w = glyph.width;
  const int32_t h = glyph.height;
  if (w <= 0 || h <= 0 || !layer.pixels) return;
  if (py < 0 || px < 0 || py + h - 1 >= layer.height || px + w - 1 >= layer.width) return;
  const uint32_t top = static_cast<uint32_t>(colour) & 0xFFFFFF;
  const uint32_t bottom = colour2 == -1 ? top : static_cast<uint32_t>(colour2) & 0xFFFFFF;
  for (int32_t i = 0; i < h; ++i) {
    if (!glyph.rowWritten[static_cast<size_t>(i)]) continue;
    const uint32_t c = rowColour(top, bottom, i, h);
    const uint8_t* alpha = glyph.alpha.data() + static_cast<size_t>(i) * w;
    auto* row = reinterpret_cast<uint32_t*>(layer.pixels) + (py + i) * layer.width + px;
    if (smooth == 1) {
      if (fillMode == 0) {
        for (int32_t j = 0; j < w; ++j) row[j] = c | static_cast<uint32_t>(alpha[j]) << 24;
      } else {
        // Most cell pixels are either full ink or none over a clear or opaque pixel,
        // where the formula reduces to a store or to nothing; those skip it.
        for (int32_t j = 0; j < w; ++j) {
          const uint32_t a = alpha[j];
          const uint32_t d = row[j] >> 24;
          if (a == 255) row[j] = c | 0xFF000000u;
          else if (a == 0 && d == 255) continue;
          else if (a == 0 && d == 0) row[j] = c;
          else row[j] = blendOver(row[j], c, a);
        }
      }
    } else if (fillMode == 0) {
      for (int32_t j = 0; j < w; ++j) row[j] = alpha[j] ? (c | 0xFF000000u) : 0xFF000000u;
    } else {
      for (int32_t j = 0; j < w; ++j) {
        if (alpha[j]) row[j] = c | 0xFF000000u;
      }
    }
  }
}

int32_t drawGlyph(Runtime& rt, int slot, uint16_t character, int32_t colour, int32_t colour2, int32_t w, int32_t h,
                  int32_t bold, int32_t smooth, int32_t thickness, int64_t x, int64_t y, int32_t fillMode,
                  TreeNode* node) {
  const GlyphImage* glyph = rasteriseGlyph(rt, slot, character, w, h, bold, smooth);
  if (!glyph) return 0;
  Layer* layer = layerOf(node);
  if (layer) {
    if (thickness == 0) {
      writeGlyph(*layer, *glyph, colour, colour2, fillMode, smooth, x, y);
    } else {
      const int64_t t = thickness;
      const int64_t offsets[3] = {t, 0, -t};
      for (const int64_t dx : offsets) {
        for (const int64_t dy : {-t, int64_t{0}, t}) {
          writeGlyph(*layer, *glyph, colour, colour2, fillMode, smooth, x + dx, y + dy);
        }
      }
    }
    markChildArea(node);
  }
  return glyph->advance;
}

}  // namespace tamsel
