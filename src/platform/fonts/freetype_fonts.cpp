// The fonts area on fontconfig (which families the machine has, which file holds a
// family at a weight) and FreeType (outlines drawn into one-bit bitmaps). Both
// backends share it: fonts need no window.

#include <dirent.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SYNTHESIS_H

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <new>

#include "platform/fonts/freetype_fonts.h"
#include "platform/platform.h"

namespace tamsel {

// One face that addFontFolder found. A collection file gives several entries with the same path
// and different index values, and weight is 400 or 700 because it comes from the bold style flag
// alone.
struct FolderFace {
  std::string family;
  std::string path;
  int index = 0;
  int weight = 400;
};

// The state behind one open library. config stays null when fontconfig could not be loaded;
// openFamily then finds only the faces in folderFaces.
struct FontLibrary {
  FT_Library freetype = nullptr;
  FcConfig* config = nullptr;
  std::vector<FolderFace> folderFaces;
};

// An open face with its drawing state. cellHeight starts at -1, a height drawGlyphBits refuses, so
// the first glyph drawn always makes a size request.
struct FontFace {
  FT_Face face = nullptr;
  bool embolden = false;
  int cellHeight = -1;  // of the last size request
};

namespace fonts {
namespace {

constexpr int kRegular = 400;
constexpr int kBold = 700;

// fontconfig keeps one configuration for the whole process. It is loaded with the
// first open library and released with the last, so that none of it outlives the
// engine's use of fonts.
std::mutex fontconfigLock;
// Successful useFontconfig calls not yet matched by leaveFontconfig; read and changed only under
// fontconfigLock.
int fontconfigUsers = 0;

// Takes a counted reference to the current configuration. A failure returns null and leaves the
// count alone, so leaveFontconfig may be called only for a non-null result.
FcConfig* useFontconfig() {
  const std::lock_guard<std::mutex> hold(fontconfigLock);
  if (!FcInit()) return nullptr;
  FcConfig* config = FcConfigReference(nullptr);
  if (config) ++fontconfigUsers;
  return config;
}

// The reference is given back before FcFini, which tears down the configuration that the reference
// points into.
void leaveFontconfig(FcConfig* config) {
  const std::lock_guard<std::mutex> hold(fontconfigLock);
  FcConfigDestroy(config);
  if (--fontconfigUsers == 0) FcFini();
}

FontLibrary* openLibrary(Platform&) {
  auto* library = new (std::nothrow) FontLibrary;
  if (!library) return nullptr;
  if (FT_Init_FreeType(&library->freetype) != 0) {
    delete library;
    return nullptr;
  }
  // A machine without a fontconfig setup still draws the game's own fonts.
  library->config = useFontconfig();
  return library;
}

// Faces have to go through closeFace before this: FT_Done_FreeType destroys those still open, and
// closing one later would use freed memory.
void closeLibrary(FontLibrary* library) {
  if (!library) return;
  if (library->config) leaveFontconfig(library->config);
  FT_Done_FreeType(library->freetype);
  delete library;
}

// Only an exact language match counts, not one that differs in territory. The language set belongs
// to the pattern and is not freed here.
bool hasLanguage(FcPattern* pattern, const char* language) {
  FcLangSet* languages = nullptr;
  if (FcPatternGetLangSet(pattern, FC_LANG, 0, &languages) != FcResultMatch) return false;
  return FcLangSetHasLang(languages, reinterpret_cast<const FcChar8*>(language)) == FcLangEqual;
}

// Lists families by an empty pattern, which matches every font. One family can come back in
// several patterns with different spacing or languages, so they are merged under their first name;
// the map also puts the result in byte order of the names.
void installedFamilies(FontLibrary* library, std::vector<FontFamily>& out) {
  if (!library || !library->config) return;
  FcPattern* any = FcPatternCreate();
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_SPACING, FC_LANG, nullptr);
  FcFontSet* set = FcFontList(library->config, any, objects);
  std::map<std::string, FontFamily> byName;
  for (int i = 0; set && i < set->nfont; ++i) {
    FcPattern* pattern = set->fonts[i];
    FcChar8* name = nullptr;
    if (FcPatternGetString(pattern, FC_FAMILY, 0, &name) != FcResultMatch || !name) continue;
    FontFamily& family = byName[reinterpret_cast<const char*>(name)];
    family.familyUtf8 = reinterpret_cast<const char*>(name);
    int spacing = FC_PROPORTIONAL;
    FcPatternGetInteger(pattern, FC_SPACING, 0, &spacing);
    if (spacing == FC_MONO || spacing == FC_DUAL || spacing == FC_CHARCELL) family.fixedPitch = true;
    const bool japanese = hasLanguage(pattern, "ja");
    family.japanese = family.japanese || japanese;
    // A pattern without Japanese counts as other scripts even when it lacks English, so each
    // family ends up with at least one of the two flags.
    family.otherScripts = family.otherScripts || hasLanguage(pattern, "en") || !japanese;
  }
  for (auto& [name, family] : byName) out.push_back(family);
  if (set) FcFontSetDestroy(set);
  FcObjectSetDestroy(objects);
  FcPatternDestroy(any);
}

// Letter case is folded for ASCII only, so "A.TTC" passes whatever the locale; a name without a
// dot fails.
bool hasFontSuffix(const std::string& name) {
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos) return false;
  std::string suffix = name.substr(dot + 1);
  for (char& c : suffix) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return suffix == "ttf" || suffix == "otf" || suffix == "ttc";
}

bool coversJapanese(FT_Face face) { return FT_Get_Char_Index(face, 0x3042) != 0; }  // あ

// Registers the faces of one folder, without its subfolders, for openFamily. Each usable face goes
// into folderFaces, but a family is reported in out just once. A file is listed as damaged when
// its first face fails; a later face that fails is skipped silently.
void addFontFolder(FontLibrary* library, const std::string& folder, std::vector<FontFamily>& out,
                   std::vector<std::string>& damaged) {
  if (!library) return;
  DIR* directory = opendir(folder.c_str());
  if (!directory) return;
  std::vector<std::string> names;
  while (const dirent* entry = readdir(directory)) {
    if (hasFontSuffix(entry->d_name)) names.emplace_back(entry->d_name);
  }
  closedir(directory);
  // readdir gives no fixed order. Sorting fixes which face describes a family and which one wins a
  // tie in openFamily.
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    const std::string path = folder + "/" + name;
    FT_Face face = nullptr;
    if (FT_New_Face(library->freetype, path.c_str(), 0, &face) != 0 || !face->family_name) {
      if (face) FT_Done_Face(face);
      damaged.push_back(path);
      continue;
    }
    // The count is taken now because each pass of the loop closes its face. Face 0 is still open
    // from the check above, so only later indices are opened inside the loop.
    const FT_Long count = face->num_faces;
    for (FT_Long index = 0; index < count; ++index) {
      if (index > 0) {
        face = nullptr;
        if (FT_New_Face(library->freetype, path.c_str(), index, &face) != 0 || !face->family_name) {
          if (face) FT_Done_Face(face);
          continue;
        }
      }
      FolderFace added{face->family_name, path, static_cast<int>(index),
                       (face->style_flags & FT_STYLE_FLAG_BOLD) ? kBold : kRegular};
      FontFamily family;
      family.familyUtf8 = added.family;
      family.japanese = coversJapanese(face);
      family.otherScripts = FT_Get_Char_Index(face, 'A') != 0 || !family.japanese;
      family.fixedPitch = FT_IS_FIXED_WIDTH(face);
      family.fromFolder = true;
      FT_Done_Face(face);
      // This look-up must come before the push_back, or the face would find itself and no family
      // would be reported. Families from folders added earlier count as known too.
      const bool known = std::any_of(library->folderFaces.begin(), library->folderFaces.end(),
                                     [&](const FolderFace& f) { return f.family == added.family; });
      library->folderFaces.push_back(added);
      if (!known) out.push_back(family);
    }
  }
}

// weight is what the caller wants, faceWeight what the file offers. Wanting 700 from a 400 face
// turns on emboldening; wanting 400 from a 700 face leaves it bold.
FontFace* openPath(FontLibrary* library, const std::string& path, int index, int weight, int faceWeight) {
  FT_Face face = nullptr;
  if (FT_New_Face(library->freetype, path.c_str(), index, &face) != 0) return nullptr;
  auto* opened = new (std::nothrow) FontFace;
  if (!opened) {
    FT_Done_Face(face);
    return nullptr;
  }
  opened->face = face;
  opened->embolden = weight >= kBold && faceWeight < kBold;
  return opened;
}

// Opens the file briefly to read its bold flag, because openPath needs the face's own weight to
// decide on emboldening.
FontFace* openFile(FontLibrary* library, const std::string& path, int index, int weight) {
  if (!library) return nullptr;
  FT_Face probe = nullptr;
  if (FT_New_Face(library->freetype, path.c_str(), index, &probe) != 0) return nullptr;
  const int faceWeight = (probe->style_flags & FT_STYLE_FLAG_BOLD) ? kBold : kRegular;
  FT_Done_Face(probe);
  return openPath(library, path, index, weight, faceWeight);
}

// A pattern can carry several names for one family, so all are compared, byte for byte and with
// letter case.
bool familyListed(FcPattern* pattern, const std::string& family) {
  FcChar8* name = nullptr;
  for (int n = 0; FcPatternGetString(pattern, FC_FAMILY, n, &name) == FcResultMatch; ++n) {
    if (family == reinterpret_cast<const char*>(name)) return true;
  }
  return false;
}

// Looks among the folder faces first, so a game's own font wins over an installed one of the same
// name. Null means neither source has the family.
FontFace* openFamily(FontLibrary* library, const std::string& family, int weight) {
  if (!library) return nullptr;
  const FolderFace* best = nullptr;
  for (const FolderFace& face : library->folderFaces) {
    if (face.family != family) continue;
    // The strict comparison keeps the earlier face on a tie: for weight 550, faces of 400 and 700
    // are both 150 away and the first one registered stays.
    if (!best || std::abs(face.weight - weight) < std::abs(best->weight - weight)) best = &face;
  }
  if (best) return openPath(library, best->path, best->index, weight, best->weight);
  if (!library->config) return nullptr;

  FcPattern* wanted = FcPatternCreate();
  FcPatternAddString(wanted, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(wanted, FC_WEIGHT, weight >= kBold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(wanted, FC_SLANT, FC_SLANT_ROMAN);
  // Both substitutions have to run before FcFontMatch: they apply the configuration's rules and
  // fill in the values the pattern leaves open.
  FcConfigSubstitute(library->config, wanted, FcMatchPattern);
  FcDefaultSubstitute(wanted);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(library->config, wanted, &result);
  FontFace* opened = nullptr;
  FcChar8* file = nullptr;
  // fontconfig always answers with some font; only the family asked for counts.
  if (match && familyListed(match, family) && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
    int index = 0;
    int faceWeight = FC_WEIGHT_REGULAR;
    FcPatternGetInteger(match, FC_INDEX, 0, &index);
    FcPatternGetInteger(match, FC_WEIGHT, 0, &faceWeight);
    // fontconfig has its own weight scale, so the value is mapped to 400 or 700 first. file points
    // into match, which therefore is destroyed only after this call.
    opened = openPath(library, reinterpret_cast<const char*>(file), index, weight,
                      faceWeight >= FC_WEIGHT_BOLD ? kBold : kRegular);
  }
  if (match) FcPatternDestroy(match);
  FcPatternDestroy(wanted);
  return opened;
}

void closeFace(FontFace* face) {
  if (!face) return;
  FT_Done_Face(face->face);
  delete face;
}

// Sizes the face so that ascender to descender fills the cell, and skips the request when the
// height is unchanged.
bool setCellHeight(FontFace& face, int cellHeight) {
  if (face.cellHeight == cellHeight) return true;
  FT_Size_RequestRec request{};
  request.type = FT_SIZE_REQUEST_TYPE_REAL_DIM;
  // FreeType counts in 1/64 pixel: a height of 16 becomes 1024. The width left at 0 takes the same
  // scale as the height.
  request.height = static_cast<FT_Long>(cellHeight) << 6;
  if (FT_Request_Size(face.face, &request) != 0) {
    // Bitmap-only faces offer fixed sizes; take the first rather than nothing.
    if (face.face->num_fixed_sizes <= 0 || FT_Select_Size(face.face, 0) != 0) return false;
  }
  face.cellHeight = cellHeight;
  return true;
}

// Clears the bit of each inked pixel and leaves the others alone, so the caller must hand in side
// * side / 8 bytes already filled with ones. Pixels outside the square are dropped.
void copyMonoBitmap(const FT_GlyphSlot slot, int baseline, uint8_t* bits, int side) {
  const FT_Bitmap& bitmap = slot->bitmap;
  const int stride = side / 8;
  // bitmap_top counts upwards from the baseline: with baseline 13 and bitmap_top 12 the first row
  // lands on y = 1.
  const int top = baseline - slot->bitmap_top;
  const int left = slot->bitmap_left;
  for (unsigned row = 0; row < bitmap.rows; ++row) {
    const int y = top + static_cast<int>(row);
    if (y < 0 || y >= side) continue;
    // pitch is signed; without the cast, the unsigned row would turn a negative pitch into a huge
    // offset.
    const uint8_t* source = bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch;
    uint8_t* target = bits + static_cast<size_t>(y) * stride;
    for (unsigned column = 0; column < bitmap.width; ++column) {
      if (!(source[column >> 3] & (0x80 >> (column & 7)))) continue;
      const int x = left + static_cast<int>(column);
      if (x < 0 || x >= side) continue;
      // For x = 10 this is byte 1 and mask 0x20, so the byte is ANDed with 0xDF.
      target[x >> 3] &= static_cast<uint8_t>(~(0x80 >> (x & 7)));
    }
  }
}

// Draws one glyph into a square of side pixels; side must be a multiple of 8 so that rows fill
// whole bytes. Each failure returns before bits is touched.
bool drawGlyphBits(FontFace* face, uint32_t codepoint, int cellHeight, uint8_t* bits, int side) {
  if (!face || cellHeight <= 0 || side <= 0 || side % 8 != 0) return false;
  if (!setCellHeight(*face, cellHeight)) return false;
  const FT_UInt glyph = FT_Get_Char_Index(face->face, codepoint);  // 0: the missing-glyph shape
  if (FT_Load_Glyph(face->face, glyph, FT_LOAD_TARGET_MONO) != 0) return false;
  FT_GlyphSlot slot = face->face->glyph;
  // Emboldening changes the outline, so it has to precede rendering.
  if (face->embolden && slot->format == FT_GLYPH_FORMAT_OUTLINE) FT_GlyphSlot_Embolden(slot);
  if (slot->format != FT_GLYPH_FORMAT_BITMAP || slot->bitmap.pixel_mode != FT_PIXEL_MODE_MONO) {
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0) return false;
  }
  // copyMonoBitmap reads one bit per pixel, so a grey or coloured bitmap is refused here.
  if (slot->bitmap.pixel_mode != FT_PIXEL_MODE_MONO) return false;
  // Rounds the ascender from 1/64 pixels to whole ones: 864 is 13.5 and gives 14.
  const int baseline = static_cast<int>((face->face->size->metrics.ascender + 32) >> 6);
  copyMonoBitmap(slot, baseline, bits, side);
  return true;
}

}  // namespace

// The header's extern declaration gives this constant external linkage; without it a const at
// namespace scope would be private to this source.
const FontArea kFontArea = {
    .openLibrary = openLibrary,
    .closeLibrary = closeLibrary,
    .installedFamilies = installedFamilies,
    .addFontFolder = addFontFolder,
    .openFamily = openFamily,
    .openFile = openFile,
    .closeFace = closeFace,
    .drawGlyphBits = drawGlyphBits,
};

}  // namespace fonts
}  // namespace tamsel
