// The direct PNG decoder against libpng: a corpus of every kind of PNG, damaged and
// unusual files, and the fuzz seeds, each decoded both ways with the same outcome.
// Files the direct decoder takes must be the common kinds, so that it is really tried.

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>

#include "app/runtime.h"
#include "graphics/image_decode.h"
#include "graphics/image_png.h"
#include "graphics/png_unfilter.h"
#include "graphics/processor_features.h"
#include "graphics/png_test_files.h"
#include "support/test_support.h"

namespace tamsel {
namespace {

using test::encodePngForTest;
using test::PngRecipe;

// All that a decoder run leaves behind, copied out so that two runs can be compared after their
// runtimes and layers are gone.
struct Outcome {
  int result = 0;
  std::vector<uint32_t> codes;
  int32_t width = 0, height = 0;
  uint8_t useAlpha = 0;
  std::vector<uint8_t> pixels;
};

using Decoder = std::function<int(Runtime&, Layer&, const uint8_t*, size_t, std::string_view)>;

Outcome decodeWith(const Decoder& decoder, const std::vector<uint8_t>& bytes,
                   PrimitiveLevel level = PrimitiveLevel::Reference) {
  // A new runtime and layer for each run, so the codes collected below belong to this run alone
  // and no earlier result can hide a difference.
  Runtime rt;
  // Must come before the decoder runs, as it selects the row unfilters used: the reference ones
  // unless the caller asks for another level.
  bindPngUnfilterTable(rt.graphics.pngUnfilters, level);
  Layer image;
  Outcome out;
  out.result = decoder(rt, image, bytes.data(), bytes.size(), "img\\test.png");
  for (const auto& m : rt.errors.reported) out.codes.push_back(m.code);
  out.width = image.width;
  out.height = image.height;
  out.useAlpha = image.useAlpha;
  // Pixels are copied only after success, 4 bytes each. A failed run keeps an empty vector, so two
  // failures compare equal whatever their buffers held.
  if (out.result == kDecodeOk) out.pixels.assign(image.pixels, image.pixels + size_t(image.width) * image.height * 4);
  std::free(image.pixels);
  return out;
}

// Decodes `bytes` both ways and expects one outcome; tells whether the direct
// decoder took the file.
// The direct decoder runs with the reference unfilters and with the vector ones.
bool expectSameBothWays(const std::vector<uint8_t>& bytes) {
  const Outcome library = decodeWith(decodePngWithLibpng, bytes);
  const Outcome direct = decodeWith(decodePngDirect, bytes);
  if (direct.result == kPngNotTaken) {
    // Declining a file must leave no trace: a code reported here would be seen by the user in
    // addition to whatever libpng then makes of the file.
    EXPECT_TRUE(direct.codes.empty());
    // decodePng then hands the file to libpng.
    const Outcome chosen = decodeWith(decodePng, bytes);
    EXPECT_EQ(library.result, chosen.result);
    EXPECT_EQ(library.codes, chosen.codes);
    EXPECT_EQ(library.width, chosen.width);
    EXPECT_EQ(library.height, chosen.height);
    return false;
  }
  // Skipped on processors without SSE2. Comparing result and pixels with the reference run is
  // enough, as that run is compared in full with libpng below.
  if (primitiveLevelAvailable(detectProcessor(), PrimitiveLevel::Sse2)) {
    const Outcome vector = decodeWith(decodePngDirect, bytes, PrimitiveLevel::Sse2);
    EXPECT_EQ(direct.result, vector.result);
    // Compared inside EXPECT_TRUE so that a failure does not print both pixel vectors.
    EXPECT_TRUE(direct.pixels == vector.pixels) << "the vector unfilters differ";
  }
  EXPECT_EQ(library.result, direct.result);
  EXPECT_EQ(library.codes, direct.codes);
  EXPECT_EQ(library.width, direct.width);
  EXPECT_EQ(library.height, direct.height);
  EXPECT_EQ(library.useAlpha, direct.useAlpha);
  if (library.pixels != direct.pixels) {
    // Finds the first difference, or the end of the shorter vector if one is a prefix of the
    // other. Byte 10, for example, is reported as pixel 2.
    size_t i = 0;
    while (i < library.pixels.size() && i < direct.pixels.size() && library.pixels[i] == direct.pixels[i]) ++i;
    ADD_FAILURE() << "pixels differ from byte " << i << " (pixel " << i / 4 << ")";
  }
  return true;
}

// Samples per pixel. Grey and palette images fall to the default, since a palette index is a
// single sample.
int channelsOf(int colourType) {
  switch (colourType) {
    case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
    case PNG_COLOR_TYPE_RGB: return 3;
    case PNG_COLOR_TYPE_RGB_ALPHA: return 4;
    default: return 1;
  }
}

// Random samples; palette indices stay within the palette, which has every entry.
PngRecipe randomImage(uint32_t width, uint32_t height, int colourType, int bitDepth, uint32_t seed) {
  std::mt19937 random(seed);
  PngRecipe s;
  s.width = width;
  s.height = height;
  s.colourType = colourType;
  s.bitDepth = bitDepth;
  // Rounded up to whole bytes: 33 pixels of 4 bits are 132 bits and take 17 bytes, 7 pixels of 1
  // bit take 1.
  const size_t rowBytes = (size_t(width) * channelsOf(colourType) * bitDepth + 7) / 8;
  for (uint32_t y = 0; y < height; ++y) {
    std::vector<uint8_t> row(rowBytes);
    // Runs of equal bytes as well as noise, so that every filter finds work.
    for (size_t i = 0; i < rowBytes; ++i) row[i] = static_cast<uint8_t>(random() % 3 == 0 ? i * 7 : random());
    s.rows.push_back(row);
  }
  if (colourType == PNG_COLOR_TYPE_PALETTE) {
    // 1 << bitDepth entries cover every index that the random bits can form. Green alone, 255 - i,
    // already makes the entries distinct, so a mixed-up index changes the colour.
    for (int i = 0; i < (1 << bitDepth); ++i) {
      s.palette.push_back({static_cast<uint8_t>(i * 3), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i ^ 0x5A)});
    }
  }
  return s;
}

// A tRNS chunk that matches some pixels: a palette's first entries, or the key of
// the first sample(s) of the image.
void addTransparency(PngRecipe& s) {
  if (s.colourType == PNG_COLOR_TYPE_PALETTE) {
    s.transparency = {0, 77, 255, 3};
    // tRNS may not have more entries than the palette: a 1-bit image has two colours and keeps {0,
    // 77}.
    s.transparency.resize(std::min<size_t>(s.transparency.size(), s.palette.size()));
  } else if (s.bitDepth == 8 && s.colourType == PNG_COLOR_TYPE_GRAY) {
    // The first sample is the key, so at least the first pixel turns transparent. The image must
    // already have its rows.
    s.transparency = {s.rows[0][0]};
  } else if (s.bitDepth == 8 && s.colourType == PNG_COLOR_TYPE_RGB) {
    s.transparency = {s.rows[0][0], s.rows[0][1], s.rows[0][2]};
  } else {
    // The remaining depths get a fixed key, which need not occur in the image.
    s.transparency = {1, 1, 1};
  }
}

TEST(PngDirect, EveryKindOfPngDecodesAsLibpngDecodesIt) {
  struct Kind {
    int colourType;
    std::vector<int> depths;
  };
  const Kind kinds[] = {{PNG_COLOR_TYPE_GRAY, {1, 2, 4, 8, 16}},
                        {PNG_COLOR_TYPE_GRAY_ALPHA, {8, 16}},
                        {PNG_COLOR_TYPE_RGB, {8, 16}},
                        {PNG_COLOR_TYPE_RGB_ALPHA, {8, 16}},
                        {PNG_COLOR_TYPE_PALETTE, {1, 2, 4, 8}}};
  // Each filter alone, then all of them, where the encoder picks one row by row.
  const int filterSets[] = {PNG_FILTER_NONE, PNG_FILTER_SUB, PNG_FILTER_UP, PNG_FILTER_AVG, PNG_FILTER_PAETH,
                            PNG_ALL_FILTERS};
  uint32_t seed = 0;
  int taken = 0;
  for (const Kind& kind : kinds) {
    for (int depth : kind.depths) {
      for (bool interlaced : {false, true}) {
        for (uint32_t width : {1u, 7u, 33u}) {
          for (int filters : filterSets) {
            for (bool transparency : {false, true}) {
              for (double gamma : {0.0, 1 / 2.2, 1.0, 0.3}) {
                // Keeps the number of files down: the non-zero gammas run only with all filters
                // and without tRNS. For a kind without alpha that leaves 12 files at gamma 0 and 3
                // others for each depth, interlacing and width.
                if (gamma != 0.0 && (filters != PNG_ALL_FILTERS || transparency)) continue;
                // The PNG format forbids tRNS for colour types that have an alpha channel.
                if (transparency && (kind.colourType & PNG_COLOR_MASK_ALPHA) != 0) continue;
                // A new seed for each file gives each its own samples, yet the same ones on every
                // run, so a failure can be repeated.
                PngRecipe s = randomImage(width, 6, kind.colourType, depth, ++seed);
                s.interlaced = interlaced;
                s.filters = filters;
                s.gamma = gamma;
                if (transparency) addTransparency(s);
                SCOPED_TRACE(testing::Message() << "colour type " << kind.colourType << ", " << depth << " bits, "
                                                << (interlaced ? "interlaced, " : "") << "width " << width
                                                << ", filters " << filters << (transparency ? ", tRNS" : "")
                                                << ", gamma " << gamma);
                // This is the direct decoder's whole range here: 8 bits and not interlaced, for
                // all five colour types and any filter, gamma or tRNS. The check works both ways,
                // so it also fails if the decoder starts taking a kind outside that range.
                const bool common = depth == 8 && !interlaced;
                const bool wasTaken = expectSameBothWays(encodePngForTest(s));
                EXPECT_EQ(common, wasTaken);
                taken += wasTaken;
              }
            }
          }
        }
      }
    }
  }
  EXPECT_GT(taken, 0);
}

TEST(PngDirect, GammaTablesMatchLibpngAcrossFileGammas) {
  // Every grey level, corrected for the file's gamma; the values around libpng's
  // threshold of 5% and its fixed-point edges included.
  PngRecipe s;
  s.width = 256;
  s.colourType = PNG_COLOR_TYPE_GRAY;
  std::vector<uint8_t> row(256);
  // Pixel x holds grey level x, so the pixel number in a failure names the level that was
  // corrected wrongly.
  for (int i = 0; i < 256; ++i) row[i] = static_cast<uint8_t>(i);
  s.rows = {row};
  std::vector<double> gammas = {0.00016, 0.001, 0.1, 0.45, 0.45455, 0.5, 1.0, 2.2, 10.0, 127.99999, 128.0, 6250.0};
  // gAMA stores the gamma times 100000. These steps run from 0.431 to 0.478, a little more than 5%
  // to either side of 1/2.2 = 0.45455, so both edges of the band are crossed in steps of 3 units.
  for (int fixed = 43100; fixed <= 47800; fixed += 3) gammas.push_back(fixed / 100000.0);
  for (double gamma : gammas) {
    SCOPED_TRACE(testing::Message() << "gamma " << gamma);
    s.gamma = gamma;
    // Being taken is required here, otherwise libpng would only be compared with itself and the
    // direct decoder's tables would go untested.
    EXPECT_TRUE(expectSameBothWays(encodePngForTest(s)));
  }
}

// ---- Files assembled chunk by chunk, for what libpng's writer will not make.

void appendU32(std::vector<uint8_t>& out, uint32_t v) {
  // Highest byte first, the order PNG uses for its numbers.
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

// Writes length, type, data and CRC. The type needs four characters. Nothing checks that the chunk
// makes sense or stands in a proper place, which is what lets the tests build odd files with
// correct CRCs.
void appendChunk(std::vector<uint8_t>& file, const char* type, const std::vector<uint8_t>& data) {
  appendU32(file, static_cast<uint32_t>(data.size()));
  // Taken after the length has been written, because the CRC covers the type and the data but not
  // the length.
  const size_t start = file.size();
  file.insert(file.end(), type, type + 4);
  file.insert(file.end(), data.begin(), data.end());
  appendU32(file, static_cast<uint32_t>(::crc32(0, file.data() + start, static_cast<uInt>(file.size() - start))));
}

std::vector<uint8_t> headerData(uint32_t width, uint32_t height, uint8_t colourType, uint8_t depth = 8) {
  std::vector<uint8_t> d;
  appendU32(d, width);
  appendU32(d, height);
  // Depth, colour type, compression, filter method and interlacing bring IHDR to 13 bytes. The
  // interlace flag is byte 12, which a case below sets to 1.
  d.insert(d.end(), {depth, colourType, 0, 0, 0});
  return d;
}

std::vector<uint8_t> compressed(const std::vector<uint8_t>& raw) {
  // compressBound gives room for the worst case; compress2 then sets size to the bytes really
  // used, and the vector is cut to that.
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::vector<uint8_t> out(size);
  EXPECT_EQ(Z_OK, compress2(out.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 9));
  out.resize(size);
  return out;
}

// Filtered rows of a width x height image of `channels` bytes per pixel, row y with
// filter y % 5; the samples repeat with a period of 700 bytes.
std::vector<uint8_t> filteredRows(uint32_t width, uint32_t height, int channels, uint32_t seed = 1) {
  std::mt19937 random(seed);
  std::vector<uint8_t> pattern(700);
  for (uint8_t& b : pattern) b = static_cast<uint8_t>(random());
  std::vector<uint8_t> raw;
  size_t k = 0;
  for (uint32_t y = 0; y < height; ++y) {
    // The row filters are numbered 0 to 4, so y % 5 goes through all of them. The bytes after it
    // are random and simply count as already filtered data, since any byte is valid there.
    raw.push_back(static_cast<uint8_t>(y % 5));
    // k runs on across the rows, so the repetition ignores row ends. A 9 x 7 RGBA image has 252
    // sample bytes and never repeats; 64 x 8 has 2048 and does.
    for (size_t i = 0; i < size_t(width) * channels; ++i) raw.push_back(pattern[k++ % pattern.size()]);
  }
  return raw;
}

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

// A file under construction, starting with the signature. Each call appends a chunk and returns
// the same object, so calls can be chained and the file taken at the end. Chunks appear in the
// order of the calls, whether or not PNG allows it.
struct Assembled {
  std::vector<uint8_t> file = std::vector<uint8_t>(std::begin(kSignature), std::end(kSignature));
  Assembled& chunk(const char* type, const std::vector<uint8_t>& data) {
    appendChunk(file, type, data);
    return *this;
  }
  // The stream cut into IDAT chunks of at most `piece` bytes.
  Assembled& imageData(const std::vector<uint8_t>& stream, size_t piece = SIZE_MAX) {
    // A stream of 250 bytes with piece 100 gives chunks of 100, 100 and 50. The test for at == 0
    // lets an empty stream still produce one empty IDAT. piece must be at least 1, or the loop
    // would not advance.
    for (size_t at = 0; at < stream.size() || at == 0; at += piece) {
      // Taking the smaller of piece and the bytes left before adding keeps at + SIZE_MAX, the
      // default piece, from overflowing.
      const size_t end = std::min(stream.size(), at + std::min(piece, stream.size() - at));
      chunk("IDAT", {stream.begin() + at, stream.begin() + end});
      if (end == stream.size()) break;
    }
    return *this;
  }
  Assembled& end() { return chunk("IEND", {}); }
};

std::vector<uint8_t> rgbaFile(uint32_t width, uint32_t height) {
  return Assembled().chunk("IHDR", headerData(width, height, 6)).imageData(compressed(filteredRows(width, height, 4))).end().file;
}

std::vector<uint8_t> paletteEntries(size_t count) {
  std::vector<uint8_t> plte;
  // The casts wrap the larger values: entry 7 has red 280, stored as 24.
  for (size_t i = 0; i < count; ++i) plte.insert(plte.end(), {uint8_t(i * 40), uint8_t(200 - i), uint8_t(i * 7)});
  return plte;
}

// Files outside the ordinary that the direct decoder must still take itself, so returning true is
// part of each check.
TEST(PngDirect, UnusualButSoundFilesAreTaken) {
  const auto rows = filteredRows(9, 7, 4);
  std::vector<uint8_t> longStream = compressed(rows);
  std::vector<uint8_t> indexRows;  // indices past the three palette entries are black
  for (int y = 0; y < 4; ++y) {
    // Filter 0 leaves a row as it is, so the four rows hold the values 0 to 255 in order. Cases
    // use them both as palette indices and as grey levels.
    indexRows.push_back(0);
    for (int x = 0; x < 64; ++x) indexRows.push_back(static_cast<uint8_t>(y * 64 + x));
  }
  std::vector<uint8_t> trailing = compressed(rows);
  // Four bytes after the Adler-32 checksum, still inside the IDAT chunk.
  trailing.insert(trailing.end(), {1, 2, 3, 4});
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
  };
  // gAMA values are gammas times 100000: 0xB18F is 45455, the value that goes with sRGB, and
  // 0xAFC8 is 45000, 1% below it and still near enough to be taken. In the grey key case 0x186A0
  // is 100000, a gamma of 1.0.
  const Case cases[] = {
      {"one-byte IDAT chunks", Assembled().chunk("IHDR", headerData(9, 7, 6)).imageData(longStream, 1).end().file},
      {"empty IDAT chunks between", Assembled().chunk("IHDR", headerData(9, 7, 6)).chunk("IDAT", {})
                                        .imageData(longStream, 100).chunk("IDAT", {}).end().file},
      {"RGBA far higher than wide (rows inflated apart from the layer)", rgbaFile(1, 40)},
      {"no IEND", Assembled().chunk("IHDR", headerData(9, 7, 6)).imageData(longStream).file},
      {"garbage after the IDAT run", [&] {
         auto f = Assembled().chunk("IHDR", headerData(9, 7, 6)).imageData(longStream).file;
         // Reads as a chunk header cut short: a length of 0xFFFFFFFF and two of the four letters
         // of a type.
         f.insert(f.end(), {0xFF, 0xFF, 0xFF, 0xFF, 'I', 'E'});
         return f;
       }()},
      {"bytes after the stream's end", Assembled().chunk("IHDR", headerData(9, 7, 6)).imageData(trailing).end().file},
      {"ancillary chunks of all kinds", Assembled().chunk("IHDR", headerData(9, 7, 6)).chunk("teXt", {'a', 0, 'b'})
                                            .chunk("pHYs", {0, 0, 0, 1, 0, 0, 0, 1, 0}).chunk("bKGD", {1, 2, 3})
                                            .chunk("sBIT", {9, 9}).imageData(longStream).chunk("gAMA", {0, 0, 0, 0})
                                            .end().file},
      {"palette of three, indices to 255, short tRNS",
       Assembled().chunk("IHDR", headerData(64, 4, 3)).chunk("PLTE", paletteEntries(3)).chunk("tRNS", {9, 200})
           .imageData(compressed(indexRows)).end().file},
      {"palette with gAMA", Assembled().chunk("IHDR", headerData(64, 4, 3)).chunk("gAMA", {0, 0, 0x86, 0xA0})
                                .chunk("PLTE", paletteEntries(256)).imageData(compressed(indexRows)).end().file},
      {"sRGB", Assembled().chunk("IHDR", headerData(9, 7, 6)).chunk("sRGB", {0}).imageData(longStream).end().file},
      {"sRGB, gAMA and cHRM as encoders write them",
       Assembled().chunk("IHDR", headerData(9, 7, 6)).chunk("sRGB", {0}).chunk("gAMA", {0, 0, 0xB1, 0x8F})
           .chunk("cHRM", {0, 0, 0x7A, 0x26, 0, 0, 0x80, 0x84, 0, 0, 0xFA, 0, 0, 0, 0x80, 0xE8,
                           0, 0, 0x75, 0x30, 0, 0, 0xEA, 0x60, 0, 0, 0x3A, 0x98, 0, 0, 0x17, 0x70})
           .imageData(longStream).end().file},
      {"gAMA near sRGB's, then a damaged sRGB and a bad cHRM",
       Assembled().chunk("IHDR", headerData(9, 7, 6)).chunk("gAMA", {0, 0, 0xAF, 0xC8}).chunk("sRGB", {9, 9})
           .chunk("sRGB", {7}).chunk("cHRM", std::vector<uint8_t>(32, 1)).imageData(longStream).end().file},
      {"grey key and gAMA", Assembled().chunk("IHDR", headerData(64, 4, 0)).chunk("gAMA", {0, 1, 0x86, 0xA0})
                                .chunk("tRNS", {0, 70}).imageData(compressed(indexRows)).end().file},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_TRUE(expectSameBothWays(c.file));
  }
}

// A stream whose zlib header claims a 512-byte window while its matches reach
// 700 bytes back: libpng's inflate refuses it, so the direct decoder must too.
std::vector<uint8_t> narrowWindowHeader(std::vector<uint8_t> stream) {
  // The low four bits, 8, mean deflate and the high four, 1, a window of 2^(1+8) = 512 bytes.
  stream[0] = 0x18;  // deflate, 2^9-byte window
  stream[1] = static_cast<uint8_t>((stream[1] & 0xE0) | 0);
  // zlib requires the two header bytes, read as one number, to be a multiple of 31. With a second
  // byte of 0xDA, the mask above leaves 0xC0; 0x18C0 is 6336, which leaves 12, so 19 is added and
  // 0x18D3 is 6355 = 31 * 205. The outer % 31 adds nothing when the number already divides.
  stream[1] = static_cast<uint8_t>(stream[1] + (31 - (stream[0] * 256 + stream[1]) % 31) % 31);
  return stream;
}

// Files the direct decoder must decline without a report. Whether libpng then accepts or refuses
// one is not fixed here; decodePng only has to end with the same result, codes and size.
TEST(PngDirect, FilesLibpngRefusesOrBendsAreLeftToIt) {
  const auto rows = filteredRows(9, 7, 4);
  const std::vector<uint8_t> stream = compressed(rows);
  // The lambda returns the builder by value, as plain auto drops the reference that chunk gives
  // back. The copy is made before the temporary goes away, and each case can extend its own.
  auto rgba = [&] { return Assembled().chunk("IHDR", headerData(9, 7, 6)); };
  std::vector<uint8_t> badFilter = rows;
  // A row is its filter byte and 36 sample bytes, so this is byte 111, the filter of row 3. The
  // highest filter defined is 4.
  badFilter[(9 * 4 + 1) * 3] = 5;
  // Eight rows for a header that says seven; the stream itself is sound, it just goes on after the
  // image is complete.
  std::vector<uint8_t> moreRows = filteredRows(9, 8, 4);
  // Wide enough for the sample pattern to repeat, which the narrow window case needs: the 9 x 7
  // stream has no matches that reach back beyond 512 bytes.
  auto wide = [] { return Assembled().chunk("IHDR", headerData(64, 8, 6)); };
  const std::vector<uint8_t> wideStream = compressed(filteredRows(64, 8, 4));
  std::vector<uint8_t> badAdler = stream;
  // The last byte belongs to the Adler-32 checksum, so the compressed data still inflates to the
  // right rows and only the final comparison fails.
  badAdler.back() ^= 1;
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
  };
  // The gAMA at the edge is 0xBA7F = 47743, about 5.03% above 45455, and the one out of range is
  // 15, one below the 16 that the gamma test above has taken. The size cases have matching data,
  // such as 8193 rows of a filter byte and one pixel for 16386 bytes, so that the size alone is
  // unusual.
  const Case cases[] = {
      {"unknown critical chunk", rgba().chunk("TEST", {1}).imageData(stream).end().file},
      {"sRGB and a gAMA far from it", rgba().chunk("gAMA", {0, 0, 0x27, 0x10}).chunk("sRGB", {0}).imageData(stream)
                                          .end().file},
      {"sRGB, then a gAMA at the edge of its band", rgba().chunk("sRGB", {0}).chunk("gAMA", {0, 0, 0xBA, 0x7F}).imageData(stream)
                                            .end().file},
      {"cHRM and a gAMA to correct for", rgba().chunk("cHRM", std::vector<uint8_t>(32, 1)).chunk("gAMA", {0, 1, 0x86, 0xA0})
                                             .imageData(stream).end().file},
      {"iCCP", rgba().chunk("iCCP", {'a', 0, 0, 0x78, 0x9C, 3, 0, 0, 0, 0, 1}).imageData(stream).end().file},
      {"two gAMA", rgba().chunk("gAMA", {0, 0, 0x27, 0x10}).chunk("gAMA", {0, 0, 0xB1, 0x8F}).imageData(stream).end().file},
      {"gAMA out of range", rgba().chunk("gAMA", {0, 0, 0, 15}).imageData(stream).end().file},
      {"gAMA too short", rgba().chunk("gAMA", {0, 0, 1}).imageData(stream).end().file},
      {"gAMA after PLTE", Assembled().chunk("IHDR", headerData(4, 2, 3)).chunk("PLTE", paletteEntries(4))
                              .chunk("gAMA", {0, 0, 0x27, 0x10}).imageData(compressed({0, 0, 1, 2, 3, 0, 3, 2, 1, 0}))
                              .end().file},
      {"tRNS before PLTE", Assembled().chunk("IHDR", headerData(4, 2, 3)).chunk("tRNS", {0})
                               .chunk("PLTE", paletteEntries(4)).imageData(compressed({0, 0, 1, 2, 3, 0, 3, 2, 1, 0}))
                               .end().file},
      {"tRNS longer than the palette", Assembled().chunk("IHDR", headerData(4, 2, 3)).chunk("PLTE", paletteEntries(2))
                                           .chunk("tRNS", {0, 0, 0}).imageData(compressed({0, 0, 1, 1, 0, 0, 1, 1, 0, 1}))
                                           .end().file},
      {"no PLTE", Assembled().chunk("IHDR", headerData(4, 2, 3)).imageData(compressed({0, 0, 1, 1, 0, 0, 1, 1, 0, 1}))
                      .end().file},
      {"PLTE in a grey image", Assembled().chunk("IHDR", headerData(4, 2, 0)).chunk("PLTE", paletteEntries(4))
                                   .imageData(compressed({0, 0, 1, 1, 0, 0, 1, 1, 0, 1})).end().file},
      {"grey key above 255", Assembled().chunk("IHDR", headerData(4, 2, 0)).chunk("tRNS", {1, 1})
                                 .imageData(compressed({0, 0, 1, 1, 0, 0, 1, 1, 0, 1})).end().file},
      {"tRNS with alpha", rgba().chunk("tRNS", {0, 1, 0, 1, 0, 1}).imageData(stream).end().file},
      {"window narrower than the matches", wide().imageData(narrowWindowHeader(wideStream)).end().file},
      {"unknown row filter", rgba().imageData(compressed(badFilter)).end().file},
      {"more rows than the image", rgba().imageData(compressed(moreRows)).end().file},
      {"fewer rows than the image", rgba().imageData(compressed(filteredRows(9, 6, 4))).end().file},
      {"Adler-32 mismatch", rgba().imageData(badAdler).end().file},
      {"stream split by another chunk", rgba().imageData({stream.begin(), stream.begin() + 20})
                                            .chunk("teXt", {'a', 0, 'b'})
                                            .imageData({stream.begin() + 20, stream.end()}).end().file},
      {"IEND before IDAT", rgba().end().imageData(stream).file},
      {"second IHDR", rgba().chunk("IHDR", headerData(9, 7, 6)).imageData(stream).end().file},
      {"interlaced", Assembled().chunk("IHDR", [] { auto h = headerData(9, 7, 6); h[12] = 1; return h; }())
                         .imageData(stream).end().file},
      {"8193 wide", Assembled().chunk("IHDR", headerData(8193, 1, 0)).imageData(compressed(std::vector<uint8_t>(8194)))
                        .end().file},
      {"8193 high", Assembled().chunk("IHDR", headerData(1, 8193, 0)).imageData(compressed(std::vector<uint8_t>(16386)))
                        .end().file},
      {"beyond libpng's limits", Assembled().chunk("IHDR", headerData(2000000, 1, 0)).imageData(stream).end().file},
      {"0 wide", Assembled().chunk("IHDR", headerData(0, 1, 0)).imageData(stream).end().file},
      {"width over 2^31", Assembled().chunk("IHDR", headerData(0x80000001u, 1, 0)).imageData(stream).end().file},
      {"bit depth 7", Assembled().chunk("IHDR", headerData(4, 2, 0, 7)).imageData(stream).end().file},
      {"colour type 5", Assembled().chunk("IHDR", headerData(4, 2, 5)).imageData(stream).end().file},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(expectSameBothWays(c.file));
  }
  // The narrow window really is what libpng refuses.
  EXPECT_EQ(kDecodeOk, decodeWith(decodePngWithLibpng, wide().imageData(wideStream).end().file).result);
  // These bytes differ from those of the check above only in the two zlib header bytes, so the
  // refusal can only come from the narrower window.
  EXPECT_EQ(kDecodeFailed, decodeWith(decodePngWithLibpng, wide().imageData(narrowWindowHeader(wideStream)).end().file).result);
}

// The return value is ignored: the direct decoder may take or decline a damaged file, but the
// outcome has to match libpng's either way. The image is small because every byte of the file
// costs several decodes.
TEST(PngDirect, EveryCutAndEveryDamagedByteFailsAlikeBothWays) {
  const std::vector<uint8_t> good = rgbaFile(5, 4);
  // Starts at 0, so the empty file is tried as well; the whole file is left out.
  for (size_t length = 0; length < good.size(); ++length) {
    SCOPED_TRACE(testing::Message() << "cut to " << length);
    expectSameBothWays({good.begin(), good.begin() + length});
  }
  // Each byte damaged, and damaged behind a CRC made to match it, so that the
  // damage reaches the header fields, the stream and the filter bytes.
  const size_t firstChunk = 8;
  for (size_t at = 0; at < good.size(); ++at) {
    for (bool fixCrc : {false, true}) {
      SCOPED_TRACE(testing::Message() << "byte " << at << (fixCrc ? ", CRC matched" : ""));
      std::vector<uint8_t> bad = good;
      // Flips four bits, so the byte changes whatever its value was.
      bad[at] ^= 0x55;
      // The first 8 bytes are the signature, which no CRC covers, so for them both rounds decode
      // the same file.
      if (fixCrc && at >= firstChunk) {
        size_t chunk = firstChunk;
        while (true) {
          // The lengths are read from the good file. Taken from the damaged one, a changed length
          // byte would lead the walk to a wrong place.
          const uint32_t length = uint32_t(good[chunk]) << 24 | good[chunk + 1] << 16 | good[chunk + 2] << 8 | good[chunk + 3];
          if (at < chunk + 12 + length) {
            // Only damage in the type or the data calls for a new CRC; a damaged length or CRC
            // field stays as it is. For IHDR, at byte 8 with 13 data bytes, that means bytes 12 to
            // 28, with the CRC in 29 to 32 and the next chunk at 33.
            if (at >= chunk + 4 && at < chunk + 8 + length) {
              const uint32_t crc = static_cast<uint32_t>(::crc32(0, bad.data() + chunk + 4, length + 4));
              for (int i = 0; i < 4; ++i) bad[chunk + 8 + length + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
            }
            break;
          }
          chunk += 12 + length;
        }
      }
      expectSameBothWays(bad);
    }
  }
}

// No outcome is expected of a seed beyond both decoders agreeing on it, so new seeds can be added
// to the folder without touching this test.
TEST(PngDirect, FuzzSeedsDecodeAlikeBothWays) {
  size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(test::sourcePath("fuzz/corpus/image_png"))) {
    SCOPED_TRACE(entry.path().string());
    const std::string bytes = test::readWholeFile(entry.path().string());
    expectSameBothWays({bytes.begin(), bytes.end()});
    ++files;
  }
  // An empty folder would otherwise pass without a single comparison.
  EXPECT_GT(files, 0u);
}

}  // namespace
}  // namespace tamsel
