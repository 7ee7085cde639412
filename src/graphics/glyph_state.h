#pragma once
// The glyph library's share of the graphics state: the font list, the eight text
// style slots and, per slot, the rasterising state with its glyph cache.

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace tamsel {

struct FontArea;
struct FontLibrary;
struct FontFace;

// One font the scripts can choose, by number (index + 1) or by face name.
struct FontEntry {
  std::string faceName;     // Shift-JIS, as scripts see it
  uint8_t scriptFlag = 1;   // 0 Japanese, 1 any other script
  uint8_t pitch = 1;        // 1 proportional, 0 fixed, 255 unknown
  std::string familyUtf8;   // the family that draws it (a substitute for a Windows name)
};

constexpr int kTextStyleSlots = 8;
// One more slot, never a script's: the engine's own dialogs draw their text in it,
// so that they leave the scripts' slots and glyph caches as they were.
constexpr int kDialogTextSlot = kTextStyleSlots;
constexpr int kGlyphSlots = kTextStyleSlots + 1;

struct TextStyle {
  int32_t font = 0;  // index into the font list
  uint8_t smooth = 1;
  int32_t colour = 0xFFFFFF;
  int32_t colour2 = 0xFFFFFF;  // -1: the same as colour
  uint8_t fillMode = 0;
  int32_t glyphWidth = 20;
  int32_t glyphHeight = 20;
  int32_t bold = 0;
};

// A rasterised character reduced to its cell: per cell pixel the alpha the glyph
// writes (smooth: the 4 x 4 coverage; plain: 255 for ink, 0 for none), rows the
// source bitmap did not reach flagged as not written.
struct GlyphImage {
  int32_t advance = 0;
  int32_t cellHeight = 0;
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> alpha;     // width x height
  std::vector<uint8_t> rowWritten;  // height entries, 1 where the row is written
};

// What the slot's face and bitmap were made for; a change recreates them and
// empties the cache.
struct GlyphCacheKey {
  int32_t width = -1;
  int32_t height = -1;
  int32_t fontHeight = -1;
  int32_t bold = -1;
  int32_t font = -1;
  uint8_t smooth = 0;
  bool operator==(const GlyphCacheKey&) const = default;
};

struct SlotRaster {
  GlyphCacheKey key;
  FontFace* face = nullptr;
  std::vector<uint8_t> bitmap;  // side x side bits, top-down, 1 = paper, 0 = ink
  int32_t side = 0;
  uint16_t lastCharacter = 0;
  int32_t advance = 0;
  int32_t cellHeight = 0;
  std::unordered_map<uint16_t, GlyphImage> cache;  // by character (lead byte << 8 | trail)
  size_t cacheBytes = 0;
};

struct GlyphState {
  const FontArea* area = nullptr;  // the platform's fonts, kept for the release
  FontLibrary* library = nullptr;  // null when the platform has no fonts
  std::vector<FontEntry> fonts;
  bool fontsBuilt = false;
  std::array<TextStyle, kGlyphSlots> styles{};
  std::array<SlotRaster, kGlyphSlots> rasters{};
  int32_t currentSlot = 0;
};

}  // namespace tamsel
