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
  // A one-row cell would divide by zero below, so it takes the top colour.
  if (h <= 1 || top == bottom) return top;
  uint32_t result = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const int32_t a = static_cast<int32_t>((top >> shift) & 0xFF);
    const int32_t b = static_cast<int32_t>((bottom >> shift) & 0xFF);
    // Row 0 gives exactly `top` and row h - 1 exactly `bottom`. From 255 down to 0 with h = 20,
    // row 10 gives 255 + (-2550 / 19) = 255 - 134 = 121. The result stays between both ends, so no
    // channel spills into the next.
    result |= static_cast<uint32_t>(a + (b - a) * i / (h - 1)) << shift;
  }
  return result;
}

}  // namespace

void writeGlyph(Layer& layer, const GlyphImage& glyph, int32_t colour, int32_t colour2, int32_t fillMode,
                int32_t smooth, int64_t px, int64_t py, GlyphOverRow overRow) {
  layer.useAlpha = 1;
  const int32_t w = glyph.width;
  const int32_t h = glyph.height;
  if (w <= 0 || h <= 0 || !layer.pixels) return;
  // A cell that crosses an edge is dropped whole, not clipped: 20 pixels wide in a layer of width
  // 100, it is drawn at px 80 but not at 81.
  if (py < 0 || px < 0 || py + h - 1 >= layer.height || px + w - 1 >= layer.width) return;
  const uint32_t top = static_cast<uint32_t>(colour) & 0xFFFFFF;
  // The -1 test comes before the masking, which would turn -1 into white.
  const uint32_t bottom = colour2 == -1 ? top : static_cast<uint32_t>(colour2) & 0xFFFFFF;
  for (int32_t i = 0; i < h; ++i) {
    // Skipped rows keep the layer's old pixels even in fill mode 0.
    if (!glyph.rowWritten[static_cast<size_t>(i)]) continue;
    const uint32_t c = rowColour(top, bottom, i, h);
    const uint8_t* alpha = glyph.alpha.data() + static_cast<size_t>(i) * w;
    auto* row = reinterpret_cast<uint32_t*>(layer.pixels) + (py + i) * layer.width + px;
    if (smooth == 1) {
      if (fillMode == 0) {
        for (int32_t j = 0; j < w; ++j) row[j] = c | static_cast<uint32_t>(alpha[j]) << 24;
      } else {
        overRow(row, alpha, w, c);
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
  // The glyph belongs to the slot's cache, which a later rasteriseGlyph call may empty, so the
  // pointer is used up within this call.
  const GlyphImage* glyph = rasteriseGlyph(rt, slot, character, w, h, bold, smooth);
  if (!glyph) return 0;
  Layer* layer = layerOf(node);
  if (layer) {
    const GlyphOverRow overRow = rt.graphics.drawKernels.glyphOverRow;
    if (thickness == 0) {
      writeGlyph(*layer, *glyph, colour, colour2, fillMode, smooth, x, y, overRow);
    } else {
      const int64_t t = thickness;
      const int64_t offsets[3] = {t, 0, -t};
      // Each placement is tested for fit separately, so near an edge some of the nine may be
      // missing. In fill mode 0 a later placement replaces the whole cell, including what earlier
      // ones left there.
      for (const int64_t dx : offsets) {
        for (const int64_t dy : {-t, int64_t{0}, t}) {
          writeGlyph(*layer, *glyph, colour, colour2, fillMode, smooth, x + dx, y + dy, overRow);
        }
      }
    }
    markChildArea(node);
  }
  // The advance is returned even when there was no layer to draw into.
  return glyph->advance;
}

}  // namespace tamsel
