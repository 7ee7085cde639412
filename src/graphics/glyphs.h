#pragma once
// The glyph library: the font list, the text style slots and the drawing of single
// characters into layers. The message display and the layer drawing command draw
// text through drawGlyph.
//
// A character is one Shift-JIS character as a 16-bit code: a single byte as it is,
// a two-byte character as lead byte << 8 | trail byte.
//
// Rasterising: the platform's font engine draws the character in black into the
// slot's one-bit bitmap of side x side pixels, side = (4w rounded down to a
// multiple of 32) + 64, at font height 4w (smooth) or w (plain). The advance and
// cell height are measured from it (see rasteriseGlyph), and the bitmap is reduced
// to the w x h cell once: smooth text counts the ink of 4 x 4 bitmap blocks and
// turns the count into alpha (CoverageAlpha), plain text takes one bitmap pixel per
// cell pixel. The reduced cell is kept in the slot's cache until the slot's width,
// height, font height, weight or font change.

#include <array>
#include <cstdint>
#include <string_view>

#include "graphics/draw_kernels.h"
#include "graphics/glyph_state.h"

namespace tamsel {

struct Runtime;
struct Layer;
struct TreeNode;

// For a bitmap byte i: 256 x (0 bits among bits 7..4) + (0 bits among bits 3..0).
extern const std::array<uint16_t, 256> kNibbleInk;
// min(18 n, 255): the ink count of a 4 x 4 block (0..16) as alpha.
extern const std::array<uint8_t, 32> kCoverageAlpha;

// --- the font list (font_list.cpp) ---------------------------------------------------

// Start-up: lists the fonts of the game's "fonts" folder, then the installed
// families, with the Windows face names games ask for in front where an installed
// family stands in for them, and gives every slot its defaults and the default face
// ("ＭＳ ゴシック", else the first of "標準ゴシック", "ＭＳ Ｐゴシック", "ＭＳ 明朝",
// "標準明朝", else entry 0). Without any Japanese family the Japanese names fall
// back to any family and stderr names the packages to install.
void buildFontList(Runtime& rt);

// The first entry whose face name equals `faceName` byte for byte, or -1.
int findFont(const Runtime& rt, std::string_view faceName);

// Closes the faces and the font engine (shut-down and the runtime's teardown).
void releaseGlyphs(GlyphState& glyphs);

// Gives every slot the defaults: glyph size 20 x 20, colours 0xFFFFFF, smooth,
// fill mode 0, regular weight, the default font.
void resetTextStyles(GlyphState& glyphs, int32_t defaultFont);

// --- rasterising and drawing (glyphs.cpp, glyph_write.cpp) ------------------------------

// The character at `text[pos]`, stepping `pos` past it (two bytes at a lead byte
// followed by another byte).
uint16_t nextCharacter(std::string_view text, size_t& pos);
inline bool isDoubleByte(uint16_t character) { return character > 0xFF; }

// The character rasterised in `slot`'s font at w x h, its advance and cell
// height measured: with the font's pitch byte 1 the bitmap is scanned for ink (X
// the largest ink column, Y = side - the first ink row, 0 without ink), and with
// any pitch byte but 0 advance = min(w, X/4 + 4), cell height = min(h, Y/4 + 4);
// pitch byte 0 gives w (two-byte) or w/2 (one-byte) and h. Null when the character
// cannot be drawn (no font, a face that cannot be opened: 102040 once per
// change of the slot's font); the caller then draws nothing and advances by 0.
const GlyphImage* rasteriseGlyph(Runtime& rt, int slot, uint16_t character, int32_t w, int32_t h, int32_t bold,
                                 int32_t smooth);

// One placement of a rasterised glyph into `layer` at (px, py): nothing unless the
// whole cell fits. Sets useAlpha. Rows take a vertical gradient from colour (top)
// to colour2 (bottom; -1: colour). Fill mode 0 replaces the cell (smooth: the row
// colour with the coverage alpha; plain: the row colour opaque on ink, opaque black
// elsewhere); fill mode 1 writes over what is there (smooth: alpha
// s = r + d - (r d >> 8) - 1 with r = coverage + 1, channels c + (row - c) r / (s + 1);
// plain: ink pixels only, opaque). `overRow` writes the smooth rows of fill mode 1.
using GlyphOverRow = void (*)(uint32_t* row, const uint8_t* coverage, int32_t count, uint32_t colour);
void writeGlyph(Layer& layer, const GlyphImage& glyph, int32_t colour, int32_t colour2, int32_t fillMode,
                int32_t smooth, int64_t px, int64_t py, GlyphOverRow overRow = draw_reference::glyphOverRow);

// Rasterises the character in `slot` and writes it at (x, y), or with thickness t
// != 0 nine times at (x + dx, y + dy), dx and dy from (t, 0, -t), in the order
// (t,-t) (t,0) (t,t) (0,-t) (0,0) (0,t) (-t,-t) (-t,0) (-t,t); marks the node's area.
// Returns the advance (0 when nothing could be rasterised).
int32_t drawGlyph(Runtime& rt, int slot, uint16_t character, int32_t colour, int32_t colour2, int32_t w, int32_t h,
                  int32_t bold, int32_t smooth, int32_t thickness, int64_t x, int64_t y, int32_t fillMode,
                  TreeNode* node);

}  // namespace tamsel
