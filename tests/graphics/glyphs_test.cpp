// The glyph library: the font list and its stand-ins, measuring, the cell
// reduction, the writing modes and thickened drawing, with the IPA fonts copied
// into the game's fonts folder.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "graphics/glyphs.h"
#include "graphics/image_writer.h"
#include "graphics/layer.h"
#include "graphics/node_tree.h"
#include "platform/fonts/freetype_fonts.h"
#include "platform/headless/headless_backend.h"
#include "platform/text_encoding.h"
#include "support/assembled_game.h"
#include "support/installed_fonts.h"

namespace tamsel::test {
namespace {

// Draws and measures characters in a real runtime and checks the cells and the layer pixels they
// end up in. Most tests start a GlyphGame, pick a font through a text style, get a cell from
// rasteriseGlyph and put it on a layer with writeGlyph, or do both steps at once with drawGlyph.
// Hand-made cells take the font out of the picture where only the writing is under test. This
// helper turns UTF-8 source text into the CP932 character code those calls take, using the first
// character only.
uint16_t sjis(const char* utf8) {
  const std::string bytes = utf8ToCp932(utf8);
  size_t pos = 0;
  return nextCharacter(bytes, pos);
}

// A small game with one blank 96 x 64 image layer to draw on. start() has to succeed before
// node(), layer() or pixel() is used, since the layer comes from the running script.
class GlyphGame {
 public:
  GlyphGame()
      : game_("config screen 128 128\n*SYSTEM_START\n"
              "LAYERDEF path=\"t\" image=\"blank\" priority=1\nWAIT frames=1000\n") {
    const std::vector<uint32_t> pixels(96 * 64, 0);
    game_.folder().write("blank.bmp", encodeBmp(reinterpret_cast<const uint8_t*>(pixels.data()), 96, 64));
  }

  // The fonts are copied before the first run, so they are in the folder when the game starts.
  // False means they are not installed and the test should skip; a failed run is recorded as a
  // test failure instead.
  bool start() {
    if (!addGameFonts(game_.folder())) return false;
    EXPECT_TRUE(game_.run(1));
    return true;
  }
  Runtime& rt() { return game_.runtime(); }
  TreeNode* node() { return findNode(rt(), rt().graphics.layerRoot, "W0/t", kMatchNonGroup); }
  Layer& layer() { return *layerOf(node()); }
  // The top byte of the value is alpha. There is no bounds check, so x and y must lie within the
  // layer.
  uint32_t pixel(int x, int y) { return reinterpret_cast<uint32_t*>(layer().pixels)[y * layer().width + x]; }
  void fill(uint32_t value) {
    auto* p = reinterpret_cast<uint32_t*>(layer().pixels);
    std::fill(p, p + layer().width * layer().height, value);
  }
  // A failed ASSERT returns from this helper only: the style keeps its former font and the calling
  // test goes on.
  void useFont(const char* faceUtf8, int slot = 0) {
    const int index = findFont(rt(), utf8ToCp932(faceUtf8));
    ASSERT_GE(index, 0) << faceUtf8;
    rt().graphics.glyphs.styles[static_cast<size_t>(slot)].font = index;
  }
  AssembledGame& game() { return game_; }

 private:
  AssembledGame game_;
};

// This has to be a macro because GTEST_SKIP returns from the function it stands in, which must be
// the test itself.
#define START_OR_SKIP(g) \
  if (!(g).start()) GTEST_SKIP() << "the IPA fonts are not installed (scripts/setup.sh)"

TEST(Glyphs, WindowsFaceNamesStandInAndTheDefaultFaceIsMsGothic) {
  GlyphGame g;
  START_OR_SKIP(g);
  const GlyphState& glyphs = g.rt().graphics.glyphs;
  const int gothic = findFont(g.rt(), utf8ToCp932("ＭＳ ゴシック"));
  ASSERT_GE(gothic, 0);
  EXPECT_EQ("IPAGothic", glyphs.fonts[static_cast<size_t>(gothic)].familyUtf8);
  EXPECT_EQ(0, glyphs.fonts[static_cast<size_t>(gothic)].scriptFlag);
  EXPECT_EQ(0, glyphs.fonts[static_cast<size_t>(gothic)].pitch);
  const int proportional = findFont(g.rt(), utf8ToCp932("ＭＳ Ｐゴシック"));
  ASSERT_GE(proportional, 0);
  EXPECT_EQ("IPAPGothic", glyphs.fonts[static_cast<size_t>(proportional)].familyUtf8);
  EXPECT_EQ(1, glyphs.fonts[static_cast<size_t>(proportional)].pitch);
  for (const TextStyle& style : glyphs.styles) EXPECT_EQ(gothic, style.font);
  // The game's own font is listed under its family name, Japanese and Latin.
  const int own = findFont(g.rt(), "IPAGothic");
  ASSERT_GE(own, 0);
  EXPECT_EQ(0, glyphs.fonts[static_cast<size_t>(own)].scriptFlag);
  // A family with both scripts takes two neighbouring entries, the Japanese one first, and a
  // lookup by name gives that first one.
  EXPECT_EQ(1, glyphs.fonts[static_cast<size_t>(own) + 1].scriptFlag);
  EXPECT_EQ(-1, findFont(g.rt(), "No Such Face"));
}

TEST(Glyphs, FixedPitchAdvancesHalfAndWholeCells) {
  GlyphGame g;
  START_OR_SKIP(g);
  for (const int smooth : {0, 1}) {
    EXPECT_EQ(12, rasteriseGlyph(g.rt(), 0, 'A', 24, 24, 0, smooth)->advance);
    EXPECT_EQ(24, rasteriseGlyph(g.rt(), 0, sjis("あ"), 24, 24, 0, smooth)->advance);
    EXPECT_EQ(24, rasteriseGlyph(g.rt(), 0, sjis("あ"), 24, 24, 0, smooth)->cellHeight);
  }
}

TEST(Glyphs, ProportionalLettersAreMeasuredFromTheirInk) {
  GlyphGame g;
  START_OR_SKIP(g);
  g.useFont("ＭＳ Ｐゴシック");
  const int32_t narrow = rasteriseGlyph(g.rt(), 0, 'i', 24, 24, 0, 1)->advance;
  const int32_t wide = rasteriseGlyph(g.rt(), 0, 'W', 24, 24, 0, 1)->advance;
  EXPECT_LT(narrow, wide);
  EXPECT_LE(wide, 24);
  // A blank measures 4, so anything above it shows that the ink of the letter was counted.
  EXPECT_GT(narrow, 4);
  // A blank has no ink: min(w, 0/4 + 4).
  EXPECT_EQ(4, rasteriseGlyph(g.rt(), 0, ' ', 24, 24, 0, 1)->advance);
}

TEST(Glyphs, TheCacheServesARepeatAndASizeChangeRasterisesAnew) {
  GlyphGame g;
  START_OR_SKIP(g);
  const GlyphImage* first = rasteriseGlyph(g.rt(), 0, sjis("あ"), 20, 20, 0, 1);
  // Equal pointers show that the second call returned the stored cell and did not build a new one.
  EXPECT_EQ(first, rasteriseGlyph(g.rt(), 0, sjis("あ"), 20, 20, 0, 1));
  const GlyphImage* bigger = rasteriseGlyph(g.rt(), 0, sjis("あ"), 30, 30, 0, 1);
  EXPECT_EQ(30, bigger->width);
  // The size change dropped the 20-pixel cell, so only the new one is left and the pointer in
  // first must not be read from here on.
  EXPECT_EQ(1u, g.rt().graphics.glyphs.rasters[0].cache.size());
  // A bold face drawn emboldened has more ink than the regular one.
  auto ink = [](const GlyphImage& glyph) {
    int total = 0;
    for (uint8_t a : glyph.alpha) total += a;
    return total;
  };
  // The ink is summed into a number before the bold call, because a pointer to a cell may not
  // outlive the next change of style or size.
  const int regular = ink(*rasteriseGlyph(g.rt(), 0, sjis("あ"), 30, 30, 0, 1));
  EXPECT_GT(ink(*rasteriseGlyph(g.rt(), 0, sjis("あ"), 30, 30, 1, 1)), regular);
}

// A hand-made cell: every pixel at `alpha`.
GlyphImage flatGlyph(int w, int h, uint8_t alpha) {
  // The tests index alpha as y * w + x, so it holds exactly w * h bytes, with one rowWritten flag
  // for each of the h rows.
  GlyphImage glyph;
  glyph.width = w;
  glyph.height = h;
  glyph.alpha.assign(static_cast<size_t>(w * h), alpha);
  glyph.rowWritten.assign(static_cast<size_t>(h), 1);
  return glyph;
}

TEST(Glyphs, RowsFadeFromTheTopColourToTheBottomColour) {
  GlyphGame g;
  START_OR_SKIP(g);
  const GlyphImage glyph = flatGlyph(4, 11, 255);
  // Eleven rows make ten steps, so the last row, y = 3 + 10 = 13, reaches the bottom colour
  // exactly.
  writeGlyph(g.layer(), glyph, 0xFF0000, 0x0000FF, 0, 0, 2, 3);
  EXPECT_EQ(0xFFFF0000u, g.pixel(2, 3));
  EXPECT_EQ(0xFFE60019u, g.pixel(2, 4));  // 255 - 255/10 = 230, 25
  EXPECT_EQ(0xFF0000FFu, g.pixel(5, 13));
  // A bottom colour of -1 means no fade: the last row still has the top colour.
  writeGlyph(g.layer(), glyph, 0x123456, -1, 0, 0, 10, 3);
  EXPECT_EQ(0xFF123456u, g.pixel(10, 13));
  EXPECT_EQ(1, g.layer().useAlpha);
}

TEST(Glyphs, FillModesReplaceOrWriteOverTheCell) {
  GlyphGame g;
  START_OR_SKIP(g);
  const uint16_t block = sjis("■");
  struct Case {
    int smooth, fillMode;
    uint32_t blankPixel;  // what a pixel outside the ink becomes over 0x80402010
  };
  // Smooth text with fill mode 1 is not listed because its result depends on the coverage of each
  // pixel; the random-pixel test below checks it.
  const Case cases[] = {
      {1, 0, 0x00FFFFFFu},  // smooth replace: transparent
      {0, 0, 0xFF000000u},  // plain replace: opaque black
      {0, 1, 0x80402010u},  // plain over: untouched
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "smooth " << c.smooth << " fill " << c.fillMode);
    g.fill(0x80402010u);
    drawGlyph(g.rt(), 0, block, 0xFFFFFF, -1, 24, 24, 0, c.smooth, 0, 0, 0, c.fillMode, g.node());
    EXPECT_EQ(c.blankPixel, g.pixel(23, 0));   // the top right corner of the cell holds no ink
    EXPECT_EQ(0xFFFFFFFFu, g.pixel(12, 12));   // the middle of the block
    // The cell covers columns 0 to 23, so 24 is the first one that must keep its old value.
    EXPECT_EQ(0x80402010u, g.pixel(24, 12));   // outside the cell
  }
}

// Fill mode 1 with smooth text, pixel by pixel, as its formula says.
uint32_t blendModel(uint32_t pixel, uint32_t colour, int coverage) {
  // Adding 1 makes full coverage 256, so that the shift by 8 is exact. Coverage 255 gives s = 256
  // + d - d - 1 = 255, and the text colour replaces the old one. Coverage 127 over alpha 128 gives
  // r = 128 and s = 128 + 128 - 64 - 1 = 191.
  const int r = coverage + 1;
  const int d = static_cast<int>(pixel >> 24);
  const int s = r + d - ((r * d) >> 8) - 1;
  uint32_t out = static_cast<uint32_t>(s) << 24;
  for (int shift = 0; shift <= 16; shift += 8) {
    const int c = static_cast<int>((pixel >> shift) & 0xFF);
    // The colour moves by r / (s + 1) of the way, for example 128 / 192, which takes 0 towards 255
    // as far as 170. Since r is at least 1 and s + 1 is never less than r, the divisor cannot be
    // zero and the result cannot pass the text colour. Over a fully transparent pixel s + 1 equals
    // r, so the old colour has no effect.
    const int t = static_cast<int>((colour >> shift) & 0xFF);
    out |= static_cast<uint32_t>(c + (t - c) * r / (s + 1)) << shift;
  }
  return out;
}

TEST(Glyphs, SmoothWritingOverAgreesWithItsFormulaOnRandomPixels) {
  GlyphGame g;
  START_OR_SKIP(g);
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    GlyphImage glyph = flatGlyph(16, 16, 0);
    // Only the 17 coverage steps are used, not arbitrary bytes.
    for (uint8_t& a : glyph.alpha) a = kCoverageAlpha[random() % 17];
    g.fill(0);
    std::vector<uint32_t> before(16 * 16);
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 16; ++x) {
        uint32_t value = random();
        // About a quarter of the pixels are made fully transparent and a quarter opaque, the two
        // ends of the formula. Where both draws hit, opaque wins because it comes second.
        if (random() % 4 == 0) value &= 0x00FFFFFFu;
        if (random() % 4 == 0) value |= 0xFF000000u;
        reinterpret_cast<uint32_t*>(g.layer().pixels)[y * g.layer().width + x] = value;
        before[static_cast<size_t>(y * 16 + x)] = value;
      }
    }
    // Keeping 24 bits also keeps the value from being negative, which as a colour argument could
    // be taken for -1.
    const uint32_t colour = random() & 0xFFFFFF;
    // writeGlyph takes the fill mode before the smooth flag, while drawGlyph takes smooth first
    // and the fill mode near its end.
    writeGlyph(g.layer(), glyph, static_cast<int32_t>(colour), -1, 1, 1, 0, 0);
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 16; ++x) {
        const size_t i = static_cast<size_t>(y * 16 + x);
        ASSERT_EQ(blendModel(before[i], colour, glyph.alpha[i]), g.pixel(x, y)) << x << "," << y;
      }
    }
  }
}

// Thickness 1 draws the cell at the nine positions up to one pixel away. At x = 0 the three with
// dx = -1 would start outside the layer and are dropped, which leaves six.
TEST(Glyphs, ThicknessOneAtTheLeftEdgeKeepsSixPlacements) {
  GlyphGame g;
  START_OR_SKIP(g);
  const uint16_t character = sjis("あ");
  g.fill(0);
  drawGlyph(g.rt(), 0, character, 0xFFFFFF, -1, 20, 20, 0, 0, 1, 0, 5, 1, g.node());
  // The thick result is copied out because the same layer is cleared and drawn on again for the
  // comparison.
  std::vector<uint32_t> thick(reinterpret_cast<uint32_t*>(g.layer().pixels),
                              reinterpret_cast<uint32_t*>(g.layer().pixels) + 96 * 64);
  g.fill(0);
  const GlyphImage* glyph = rasteriseGlyph(g.rt(), 0, character, 20, 20, 0, 0);
  // Fill mode 1 without smoothing leaves pixels outside the ink untouched, so the placements add
  // up and do not erase each other.
  for (int dx : {1, 0}) {
    for (int dy : {-1, 0, 1}) writeGlyph(g.layer(), *glyph, 0xFFFFFF, -1, 1, 0, dx, 5 + dy);
  }
  EXPECT_EQ(0, std::memcmp(thick.data(), g.layer().pixels, thick.size() * 4));
  // A cell that does not fit is not written at all.
  g.fill(0);
  // The cell would span columns 80 to 99 of a layer 96 wide. It is dropped whole, not clipped, so
  // row 10 stays empty even in columns 80 to 95.
  drawGlyph(g.rt(), 0, character, 0xFFFFFF, -1, 20, 20, 0, 0, 0, 80, 0, 1, g.node());
  for (int x = 0; x < 96; ++x) EXPECT_EQ(0u, g.pixel(x, 10));
}

// Odd sizes, broken characters and missing glyphs draw or measure without harm.
TEST(Glyphs, OddSizesAndBrokenCharactersAreHarmless) {
  GlyphGame g;
  START_OR_SKIP(g);
  struct Case {
    uint16_t character;
    int32_t w, h;
  };
  // Covers zero and one-pixel sizes, a cell larger than the layer, a lead byte followed by an
  // invalid second byte, and codes that stand for no printable character.
  const Case cases[] = {
      {sjis("あ"), 0, 20}, {sjis("あ"), 1, 1},  {sjis("あ"), 256, 256}, {sjis("あ"), 200, 1},
      {0x8120, 20, 20},    {0xFFFF, 20, 20},    {0x00, 20, 20},         {sjis("あ"), 20, 0},
  };
  for (const Case& c : cases) {
    for (const int smooth : {0, 1}) {
      SCOPED_TRACE(testing::Message() << std::hex << c.character << std::dec << " " << c.w << "x" << c.h);
      const int32_t advance =
          drawGlyph(g.rt(), 0, c.character, 0xFFFFFF, -1, c.w, c.h, 0, smooth, 1, 2, 2, 1, g.node());
      EXPECT_GE(advance, 0);
      // With a width of 0 the two bounds meet, so the advance must be exactly 0.
      EXPECT_LE(advance, c.w);
    }
  }
  EXPECT_EQ(0, drawGlyph(g.rt(), 0, sjis("あ"), 0xFFFFFF, -1, 0, 20, 0, 1, 0, 0, 0, 0, g.node()));
}

TEST(Glyphs, ADamagedGameFontIsLeftOut) {
  AssembledGame game("*SYSTEM_START\nWAIT frames=10\n");
  // The length is given because the text starts with a zero byte; without it the string would end
  // there and the file would be empty.
  game.folder().write("fonts/broken.ttf", std::string("\0\1\0\0garbage", 11));
  // Capturing starts before the run, since the message is written while the game starts. The run
  // itself must still succeed.
  testing::internal::CaptureStderr();
  ASSERT_TRUE(game.run(1));
  const std::string messages = testing::internal::GetCapturedStderr();
  EXPECT_NE(std::string::npos, messages.find("broken.ttf")) << messages;
}

// A machine whose only fonts are Latin ones: the Japanese names fall back to one of
// them, stderr names the packages, and Japanese characters still draw something
// (the missing-glyph box) without harm.
void latinOnly(FontLibrary* library, std::vector<FontFamily>& out) {
  // Asks the real font area for its list and passes on a single family. It has the same signature
  // as the function it replaces, and leaves out empty when that family is not installed.
  std::vector<FontFamily> all;
  fonts::kFontArea.installedFamilies(library, all);
  for (const FontFamily& family : all) {
    if (family.familyUtf8 == "DejaVu Sans") out.push_back(family);
  }
}

TEST(Glyphs, WithoutJapaneseFontsTheJapaneseNamesFallBack) {
  // The backend holds a pointer to this copy, so it must outlive the runtime; being declared
  // before rt, it is destroyed after it.
  FontArea area = fonts::kFontArea;
  area.installedFamilies = latinOnly;
  PlatformBackend backend = headlessBackend();
  backend.fonts = &area;
  TempFolder folder;
  std::string error;
  std::unique_ptr<Runtime> rt = createRuntime(backend, folder.path(), error);
  ASSERT_TRUE(rt) << error;
  testing::internal::CaptureStderr();
  buildFontList(*rt);
  // The capture is ended before the possible skip below, so stderr is restored on that path too.
  const std::string messages = testing::internal::GetCapturedStderr();
  const auto& fonts = rt->graphics.glyphs.fonts;
  if (fonts.empty()) GTEST_SKIP() << "DejaVu Sans is not installed";
  EXPECT_NE(std::string::npos, messages.find("fonts-ipafont-gothic")) << messages;
  const int gothic = findFont(*rt, utf8ToCp932("ＭＳ ゴシック"));
  ASSERT_GE(gothic, 0);
  EXPECT_EQ("DejaVu Sans", fonts[static_cast<size_t>(gothic)].familyUtf8);
  const GlyphImage* glyph = rasteriseGlyph(*rt, 0, sjis("あ"), 20, 20, 0, 1);
  ASSERT_NE(nullptr, glyph);
  // Even without a real glyph the character takes the whole 20-pixel cell, so text keeps its
  // spacing.
  EXPECT_EQ(20, glyph->advance);
}

// Small golden cells drawn with IPA Gothic: one hexadecimal digit per pixel (alpha
// / 16). To renew them after a deliberate change, run with TAMSEL_WRITE_GOLDENS=1.
std::string cellText(const GlyphImage& glyph) {
  std::string text;
  for (int y = 0; y < glyph.height; ++y) {
    // Dropping the low four bits lets small differences pass: alpha 240 and 255 both give f. A
    // change across a multiple of 16 still shows.
    for (int x = 0; x < glyph.width; ++x) text += "0123456789abcdef"[glyph.alpha[static_cast<size_t>(y * glyph.width + x)] >> 4];
    text += '\n';
  }
  return text;
}

TEST(Glyphs, CellsMatchTheirGoldens) {
  GlyphGame g;
  START_OR_SKIP(g);
  struct Case {
    const char* file;
    const char* characterUtf8;
    int32_t size;
    int smooth;
  };
  const Case cases[] = {
      {"glyph_a_smooth_16.txt", "あ", 16, 1},
      {"glyph_kanji_plain_16.txt", "永", 16, 0},
      {"glyph_latin_smooth_12.txt", "g", 12, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const GlyphImage* glyph = rasteriseGlyph(g.rt(), 0, sjis(c.characterUtf8), c.size, c.size, 0, c.smooth);
    ASSERT_NE(nullptr, glyph);
    const std::string path = sourcePath(std::string("tests/graphics/data/") + c.file);
    const std::string actual = cellText(*glyph);
    // With the variable set the file is rewritten and the comparison skipped, so such a run proves
    // nothing about the cells. Binary mode keeps the line ends the same on every platform.
    if (std::getenv("TAMSEL_WRITE_GOLDENS")) {
      std::ofstream(path, std::ios::binary) << actual;
      continue;
    }
    EXPECT_EQ(readWholeFile(path), actual);
  }
}

}  // namespace
}  // namespace tamsel::test
