#pragma once
// Fonts area: the machine's installed font families (found through fontconfig) and
// the outlines of their glyphs (drawn by FreeType). Both backends offer the same
// implementation (fonts/); a backend without it leaves its pointer null and
// platformOffers answers for it.
//
// A FontLibrary is the engine's handle on the font engine: it holds the installed
// families and the faces of the font folders added to it (a game's own fonts), and
// belongs to the caller between openLibrary and closeLibrary. A FontFace is one
// opened face at a chosen weight; it belongs to the caller until closeFace.
// Names are UTF-8.

#include <cstdint>
#include <string>
#include <vector>

namespace tamsel {

struct Platform;
struct FontLibrary;
struct FontFace;

struct FontFamily {
  std::string familyUtf8;
  bool japanese = false;      // covers the "ja" language
  bool otherScripts = false;  // covers a Latin language as well (or anything but "ja")
  bool fixedPitch = false;    // monospaced, or dual-width (half and full cells)
  bool fromFolder = false;    // one of the added font folders holds it
};

struct FontArea {
  // Null when the font engine cannot start.
  FontLibrary* (*openLibrary)(Platform&);
  void (*closeLibrary)(FontLibrary*);

  // The families installed on the machine, each once, ordered by name.
  void (*installedFamilies)(FontLibrary*, std::vector<FontFamily>& out);

  // Reads every .ttf, .otf and .ttc file directly in `folderUtf8`; their families
  // win over installed ones of the same name from then on. Files FreeType cannot
  // open are left out and named in `damaged`. Appends the families found to `out`.
  void (*addFontFolder)(FontLibrary*, const std::string& folderUtf8, std::vector<FontFamily>& out,
                        std::vector<std::string>& damaged);

  // The face of `familyUtf8` closest to the weight (400 regular, 700 bold): a face
  // of an added folder first, then an installed one whose family name is exactly
  // this. A bold request that finds only a regular face gets the regular face drawn
  // emboldened. Null when no such family is there.
  FontFace* (*openFamily)(FontLibrary*, const std::string& familyUtf8, int weight);
  // Face `index` of a font file; null when the file is missing or damaged.
  FontFace* (*openFile)(FontLibrary*, const std::string& pathUtf8, int index, int weight);
  void (*closeFace)(FontFace*);

  // Draws `codepoint` in black into a one-bit, top-down bitmap of `side` x `side`
  // pixels (rows of side / 8 bytes, most significant bit leftmost) that the caller
  // has filled with 1 bits: ink clears bits. The font's cell (ascender to
  // descender) is `cellHeight` pixels tall with its top at row 0 and the pen at
  // column 0. A character the face lacks draws the face's missing-glyph shape.
  // False when nothing could be drawn (no outline engine, a failing glyph).
  bool (*drawGlyphBits)(FontFace*, uint32_t codepoint, int cellHeight, uint8_t* bits, int side);
};

}  // namespace tamsel
