// The font list scripts choose from, and the slots' default face.

#include <cstdio>
#include <string>

#include "app/runtime.h"
#include "graphics/glyphs.h"
#include "platform/platform.h"
#include "platform/text_encoding.h"

namespace tamsel {
namespace {

// Face names Windows games ask for, and the families that stand in for them here,
// best first. The pitch is the named font's own.
struct Substitute {
  // UTF-8, as are the family names below; the name is converted to CP932 only when it becomes a
  // list entry.
  const char* faceUtf8;
  // Sets the entry's charset value (0 for Japanese, 1 otherwise) and allows the last-resort
  // fallback when no Japanese family exists.
  bool japanese;
  uint8_t pitch;
  // Tried in order; unused places are nullptr and are skipped, so a full list such as the
  // proportional sans one needs no terminator.
  const char* families[5];
};

constexpr const char* kJapaneseSans[] = {"IPAGothic", "Noto Sans Mono CJK JP", "VL Gothic", "TakaoGothic", nullptr};
constexpr const char* kJapaneseSansProportional[] = {"IPAPGothic", "Noto Sans CJK JP", "VL PGothic", "TakaoPGothic",
                                                     "IPAGothic"};
constexpr const char* kJapaneseSerif[] = {"IPAMincho", "Noto Serif CJK JP", "TakaoMincho", nullptr, nullptr};
constexpr const char* kJapaneseSerifProportional[] = {"IPAPMincho", "Noto Serif CJK JP", "TakaoPMincho", "IPAMincho",
                                                      nullptr};

// An array member cannot be initialised from another array, so the five elements are spelled out;
// each list must therefore have exactly five.
#define FAMILIES(list) {list[0], list[1], list[2], list[3], list[4]}
// The order here is the order of the entries in the font list, and so decides their indices.
const Substitute kSubstitutes[] = {
    {"ＭＳ ゴシック", true, 0, FAMILIES(kJapaneseSans)},
    {"ＭＳ Ｐゴシック", true, 1, FAMILIES(kJapaneseSansProportional)},
    {"ＭＳ ＵＩ Gothic", true, 1, FAMILIES(kJapaneseSansProportional)},
    {"メイリオ", true, 1, FAMILIES(kJapaneseSansProportional)},
    {"標準ゴシック", true, 0, FAMILIES(kJapaneseSans)},
    {"ＭＳ 明朝", true, 0, FAMILIES(kJapaneseSerif)},
    {"ＭＳ Ｐ明朝", true, 1, FAMILIES(kJapaneseSerifProportional)},
    {"標準明朝", true, 0, FAMILIES(kJapaneseSerif)},
    {"Arial", false, 1, {"Liberation Sans", "DejaVu Sans", nullptr, nullptr, nullptr}},
    {"Times New Roman", false, 1, {"Liberation Serif", "DejaVu Serif", nullptr, nullptr, nullptr}},
    {"Courier New", false, 0, {"Liberation Mono", "DejaVu Sans Mono", nullptr, nullptr, nullptr}},
};
#undef FAMILIES

// When no Japanese family is there at all, text still draws (as missing-glyph
// boxes for kana and kanji) in one of these.
constexpr const char* kLastResort[] = {"DejaVu Sans", "Liberation Sans"};

// Tried in order against the finished list; the first face present becomes every slot's font.
constexpr const char* kDefaultFaces[] = {"ＭＳ ゴシック", "標準ゴシック", "ＭＳ Ｐゴシック", "ＭＳ 明朝", "標準明朝"};

// Exact, case-sensitive match. The pointer refers into the vector, so it holds only until the
// vector next changes.
const FontFamily* familyNamed(const std::vector<FontFamily>& families, std::string_view name) {
  for (const FontFamily& family : families) {
    if (family.familyUtf8 == name) return &family;
  }
  return nullptr;
}

// A family covering both kinds of script gets two entries with the same face name, the Japanese
// one first, so findFont returns that one.
void addEntries(std::vector<FontEntry>& fonts, const FontFamily& family) {
  const std::string face = utf8ToCp932(family.familyUtf8);
  const uint8_t pitch = family.fixedPitch ? 0 : 1;
  if (family.japanese) fonts.push_back({face, 0, pitch, family.familyUtf8});
  if (family.otherScripts) fonts.push_back({face, 1, pitch, family.familyUtf8});
}

}  // namespace

void resetTextStyles(GlyphState& glyphs, int32_t defaultFont) {
  for (TextStyle& style : glyphs.styles) {
    style = TextStyle{};
    style.font = defaultFont;
  }
  glyphs.currentSlot = 0;
}

// The name must be in CP932, like the stored face names. The first match wins; -1 means none.
int findFont(const Runtime& rt, std::string_view faceName) {
  const auto& fonts = rt.graphics.glyphs.fonts;
  for (size_t i = 0; i < fonts.size(); ++i) {
    if (fonts[i].faceName == faceName) return static_cast<int>(i);
  }
  return -1;
}

// Rebuilds the list from nothing but keeps an already open library. Indices may change, so all
// text styles are reset at the end. Without a library the list stays empty and the default index
// is 0.
void buildFontList(Runtime& rt) {
  GlyphState& glyphs = rt.graphics.glyphs;
  glyphs.fonts.clear();
  if (platformOffers(rt.platform, PlatformArea::Fonts) && !glyphs.library) {
    glyphs.area = rt.platform.backend->fonts;
    glyphs.library = glyphs.area->openLibrary(rt.platform);
  }
  std::vector<FontFamily> families;
  if (glyphs.library) {
    std::vector<std::string> damaged;
    glyphs.area->addFontFolder(glyphs.library, rt.app.gameFolder + "/fonts", families, damaged);
    for (const std::string& file : damaged) {
      std::fprintf(stderr, "tamsel: the font file %s cannot be read; it is left out\n", file.c_str());
    }
    std::vector<FontFamily> installed;
    glyphs.area->installedFamilies(glyphs.library, installed);
    // A game's own font wins over an installed family of the same name.
    for (FontFamily& family : installed) {
      // Checking against the growing list also drops repeated names among the installed families.
      if (!familyNamed(families, family.familyUtf8)) families.push_back(family);
    }
  }

  bool anyJapanese = false;
  for (const FontFamily& family : families) anyJapanese = anyJapanese || family.japanese;
  if (!families.empty() && !anyJapanese) {
    std::fprintf(stderr,
                 "tamsel: no Japanese font is installed; Japanese text shows as empty boxes. Install the packages "
                 "fonts-ipafont-gothic and fonts-ipafont-mincho (or put a Japanese .ttf into the game's fonts "
                 "folder)\n");
  }

  for (const Substitute& substitute : kSubstitutes) {
    if (familyNamed(families, substitute.faceUtf8)) continue;  // the real one is here
    const FontFamily* standIn = nullptr;
    for (const char* name : substitute.families) {
      // The null test comes first because a string_view cannot be made from a null pointer.
      if (!standIn && name) standIn = familyNamed(families, name);
    }
    if (!standIn && substitute.japanese && !anyJapanese) {
      for (const char* name : kLastResort) {
        if (!standIn) standIn = familyNamed(families, name);
      }
      if (!standIn && !families.empty()) standIn = &families.front();
    }
    if (!standIn) continue;
    // Scripts see the requested name and its pitch; the last field names the family that stands
    // in.
    glyphs.fonts.push_back(
        {utf8ToCp932(substitute.faceUtf8), static_cast<uint8_t>(substitute.japanese ? 0 : 1), substitute.pitch,
         standIn->familyUtf8});
  }
  // Real families follow the substitutes, under their own names.
  for (const FontFamily& family : families) addEntries(glyphs.fonts, family);

  int32_t defaultFont = 0;
  for (const char* face : kDefaultFaces) {
    const int found = findFont(rt, utf8ToCp932(face));
    if (found >= 0) {
      defaultFont = found;
      break;
    }
  }
  resetTextStyles(glyphs, defaultFont);
  glyphs.fontsBuilt = true;
}

// Faces are closed before the library. Clearing the library pointer lets buildFontList open a new
// one; the font list itself is left as it was.
void releaseGlyphs(GlyphState& glyphs) {
  for (SlotRaster& raster : glyphs.rasters) {
    if (raster.face && glyphs.area) glyphs.area->closeFace(raster.face);
    raster = SlotRaster{};
  }
  if (glyphs.library && glyphs.area) glyphs.area->closeLibrary(glyphs.library);
  glyphs.library = nullptr;
}

}  // namespace tamsel
