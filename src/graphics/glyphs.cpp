// Rasterising one character in a slot's font, measuring it and reducing its
// bitmap to the glyph cell, with the per-slot cache of reduced cells.

#include "graphics/glyphs.h"

#include <algorithm>
#include <cstring>

#include "app/runtime.h"
#include "platform/platform.h"
#include "platform/text_encoding.h"
#include "resource/error_report.h"
#include "shared/message_codes.h"
#include "shared/sjis.h"

namespace tamsel {
namespace {

constexpr std::array<uint16_t, 256> buildNibbleInk() {
  std::array<uint16_t, 256> table{};
  for (int i = 0; i < 256; ++i) {
    int high = 0, low = 0;
    for (int bit = 4; bit < 8; ++bit) high += ((i >> bit) & 1) == 0;
    for (int bit = 0; bit < 4; ++bit) low += ((i >> bit) & 1) == 0;
    table[static_cast<size_t>(i)] = static_cast<uint16_t>(256 * high + low);
  }
  return table;
}

constexpr std::array<uint8_t, 32> buildCoverageAlpha() {
  std::array<uint8_t, 32> table{};
  for (int n = 0; n < 32; ++n) table[static_cast<size_t>(n)] = static_cast<uint8_t>(std::min(18 * n, 255));
  return table;
}

// A glyph cache beyond this is emptied rather than grown (a script cycling through
// many sizes or thousands of characters).
constexpr size_t kCacheBudgetBytes = 16u << 20;

int32_t bitmapSide(int32_t w) { return ((4 * w) & ~31) + 64; }

uint32_t codepointOf(uint16_t character) {
  char bytes[2];
  size_t length = 0;
  if (isDoubleByte(character)) bytes[length++] = static_cast<char>(character >> 8);
  bytes[length++] = static_cast<char>(character & 0xFF);
  const std::string utf8 = cp932ToUtf8(std::string_view(bytes, length));
  // One UTF-8 sequence; a byte pair that is no CP932 character gives U+FFFD.
  const auto* u = reinterpret_cast<const unsigned char*>(utf8.data());
  if (utf8.empty()) return 0xFFFD;
  if (u[0] < 0x80) return u[0];
  if (u[0] < 0xE0 && utf8.size() >= 2) return ((u[0] & 0x1Fu) << 6) | (u[1] & 0x3Fu);
  if (u[0] < 0xF0 && utf8.size() >= 3) return ((u[0] & 0x0Fu) << 12) | ((u[1] & 0x3Fu) << 6) | (u[2] & 0x3Fu);
  if (utf8.size() >= 4) {
    return ((u[0] & 0x07u) << 18) | ((u[1] & 0x3Fu) << 12) | ((u[2] & 0x3Fu) << 6) | (u[3] & 0x3Fu);
  }
  return 0xFFFD;
}

void releaseFace(GlyphState& glyphs, SlotRaster& raster) {
  if (raster.face && glyphs.area) glyphs.area->closeFace(raster.face);
  raster.face = nullptr;
}

// Makes the slot's face and bitmap fit `key`; false when the face cannot be had.
bool prepareSlot(Runtime& rt, SlotRaster& raster, const GlyphCacheKey& key) {
  GlyphState& glyphs = rt.graphics.glyphs;
  if (raster.key == key) return raster.face != nullptr;
  releaseFace(glyphs, raster);
  raster.key = key;
  raster.cache.clear();
  raster.cacheBytes = 0;
  raster.lastCharacter = 0;
  raster.side = bitmapSide(key.width);
  raster.bitmap.assign(static_cast<size_t>(raster.side) * static_cast<size_t>(raster.side / 8), 0xFF);
  if (!glyphs.library || key.font < 0 || static_cast<size_t>(key.font) >= glyphs.fonts.size()) return false;
  const int weight = key.bold ? 700 : 400;
  raster.face = glyphs.area->openFamily(glyphs.library, glyphs.fonts[static_cast<size_t>(key.font)].familyUtf8, weight);
  if (!raster.face) report(rt, kFontCreateFailedCode, false);
  return raster.face != nullptr;
}

// X: the largest ink column; Y: side - the first row with ink; both 0 without ink.
void scanInk(const SlotRaster& raster, int32_t& x, int32_t& y) {
  const int32_t stride = raster.side / 8;
  x = 0;
  y = 0;
  bool found = false;
  for (int32_t row = 0; row < raster.side; ++row) {
    const uint8_t* bytes = raster.bitmap.data() + static_cast<size_t>(row) * stride;
    for (int32_t b = stride - 1; b >= 0; --b) {
      const uint8_t ink = static_cast<uint8_t>(~bytes[b]);
      if (!ink) continue;
      if (!found) y = raster.side - row;
      found = true;
      int32_t bit = 0;
      while (!(ink & (1 << bit))) ++bit;  // the rightmost ink bit of the byte
      x = std::max(x, b * 8 + (7 - bit));
      break;
    }
  }
}

void measure(const FontEntry& font, const SlotRaster& raster, uint16_t character, GlyphImage& glyph) {
  const int32_t w = raster.key.width;
  const int32_t h = raster.key.height;
  if (font.pitch == 0) {
    glyph.advance = isDoubleByte(character) ? w : w / 2;
    glyph.cellHeight = h;
    return;
  }
  int32_t x = 0, y = 0;
  if (font.pitch == 1) scanInk(raster, x, y);
  glyph.advance = std::min(w, x / 4 + 4);
  glyph.cellHeight = std::min(h, y / 4 + 4);
}

// The cell's alpha from the bitmap. Source row of cell row i: smooth
// (400 i) / ((100 h) / w), plain (100 i) / ((100 h) / w); rows at or beyond the
// bitmap's end are not written. A cell whose divisor is 0 (w = 0, or w more than
// 100 times h) has no rows.
void reduce(const SlotRaster& raster, GlyphImage& glyph) {
  const int32_t w = raster.key.width;
  const int32_t h = raster.key.height;
  const bool smooth = raster.key.smooth == 1;
  glyph.width = w;
  glyph.height = h;
  glyph.alpha.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
  glyph.rowWritten.assign(static_cast<size_t>(h), 0);
  const int32_t divisor = w > 0 ? (100 * h) / w : 0;
  if (divisor == 0) return;
  const int32_t stride = raster.side / 8;
  const uint8_t* bits = raster.bitmap.data();
  for (int32_t i = 0; i < h; ++i) {
    const int32_t source = (smooth ? 400 * i : 100 * i) / divisor;
    if (source >= raster.side) continue;
    glyph.rowWritten[static_cast<size_t>(i)] = 1;
    uint8_t* out = glyph.alpha.data() + static_cast<size_t>(i) * w;
    if (smooth) {
      const int32_t rows = std::min(4, raster.side - source);
      for (int32_t j = 0; j < w; ++j) {
        int32_t ink = 0;
        for (int32_t r = 0; r < rows; ++r) {
          const uint16_t counts = kNibbleInk[bits[static_cast<size_t>(source + r) * stride + j / 2]];
          ink += (j & 1) ? (counts & 0xFF) : (counts >> 8);
        }
        out[j] = kCoverageAlpha[static_cast<size_t>(ink)];
      }
    } else {
      const uint8_t* row = bits + static_cast<size_t>(source) * stride;
      for (int32_t j = 0; j < w; ++j) out[j] = (row[j >> 3] & (0x80 >> (j & 7))) ? 0 : 255;
    }
  }
}

}  // namespace

const std::array<uint16_t, 256> kNibbleInk = buildNibbleInk();
const std::array<uint8_t, 32> kCoverageAlpha = buildCoverageAlpha();

uint16_t nextCharacter(std::string_view text, size_t& pos) {
  const auto lead = static_cast<uint8_t>(text[pos]);
  if (isLeadByte(lead) && pos + 1 < text.size() && text[pos + 1] != 0) {
    const auto trail = static_cast<uint8_t>(text[pos + 1]);
    pos += 2;
    return static_cast<uint16_t>(lead << 8 | trail);
  }
  pos += 1;
  return lead;
}

const GlyphImage* rasteriseGlyph(Runtime& rt, int slot, uint16_t character, int32_t w, int32_t h, int32_t bold,
                                 int32_t smooth) {
  GlyphState& glyphs = rt.graphics.glyphs;
  if (slot < 0 || slot >= kGlyphSlots || glyphs.fonts.empty()) return nullptr;
  // Sizes outside 0..256 come only from callers that skip the range checks.
  w = std::clamp(w, 0, 256);
  h = std::clamp(h, 0, 256);
  SlotRaster& raster = glyphs.rasters[static_cast<size_t>(slot)];
  const int32_t font = glyphs.styles[static_cast<size_t>(slot)].font;
  const GlyphCacheKey key{w, h, smooth == 1 ? 4 * w : w, bold ? 1 : 0, font, static_cast<uint8_t>(smooth == 1)};
  if (!prepareSlot(rt, raster, key)) return nullptr;

  auto cached = raster.cache.find(character);
  if (cached != raster.cache.end()) {
    raster.lastCharacter = character;
    raster.advance = cached->second.advance;
    raster.cellHeight = cached->second.cellHeight;
    return &cached->second;
  }

  std::fill(raster.bitmap.begin(), raster.bitmap.end(), 0xFF);
  glyphs.area->drawGlyphBits(raster.face, codepointOf(character), key.fontHeight, raster.bitmap.data(), raster.side);
  raster.lastCharacter = character;

  GlyphImage glyph;
  measure(glyphs.fonts[static_cast<size_t>(font)], raster, character, glyph);
  reduce(raster, glyph);
  raster.advance = glyph.advance;
  raster.cellHeight = glyph.cellHeight;
  const size_t bytes = glyph.alpha.size() + glyph.rowWritten.size() + sizeof(GlyphImage);
  if (raster.cacheBytes + bytes > kCacheBudgetBytes) {
    raster.cache.clear();
    raster.cacheBytes = 0;
  }
  raster.cacheBytes += bytes;
  return &raster.cache.emplace(character, std::move(glyph)).first->second;
}

}  // namespace tamsel
