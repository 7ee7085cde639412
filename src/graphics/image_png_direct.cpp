// The direct PNG decoder: chunks parsed here, the image data inflated whole with
// libdeflate, rows unfiltered and converted here. It takes a file only when libpng,
// set up as image_png.cpp sets it up, would read it without complaint and give the
// same pixels; on any doubt it leaves the file to libpng having reported nothing,
// so damaged files fail the same way on both paths.

#include <libdeflate.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "graphics/image_decode.h"
#include "app/runtime.h"
#include "graphics/image_png.h"
#include "graphics/png_unfilter.h"
#include "shared/whole_inflate.h"

namespace tamsel {
namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

// libpng refuses chunks longer than its chunk allocation limit (image data may be
// longer in large images); anything that long is left to it.
constexpr uint32_t kLongestChunk = 8000000;

// libpng's range for a gAMA value; outside it the chunk voids the colour space.
constexpr uint32_t kLowestGamma = 16;
constexpr uint32_t kHighestGamma = 625000000;

// gAMA values near sRGB's 45455 that libpng never corrects for, whether it keeps
// them, replaces them by sRGB's, or drops them with a colour space an sRGB or cHRM
// chunk made invalid. Only these may stand beside such chunks.
constexpr uint32_t kLowestNeutralGamma = 44000;
constexpr uint32_t kHighestNeutralGamma = 47000;

enum ColourType : uint8_t { kGrey = 0, kRgb = 2, kPalette = 3, kGreyAlpha = 4, kRgba = 6 };

constexpr uint32_t chunkType(const char (&name)[5]) {
  return uint32_t{static_cast<uint8_t>(name[0])} << 24 | uint32_t{static_cast<uint8_t>(name[1])} << 16 |
         uint32_t{static_cast<uint8_t>(name[2])} << 8 | uint32_t{static_cast<uint8_t>(name[3])};
}

uint32_t readU32BE(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}
uint16_t readU16BE(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }

bool isLetter(uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

struct Chunk {
  uint32_t type = 0;
  const uint8_t* data = nullptr;
  uint32_t length = 0;
};

// Reads the chunk at `position` and moves past it; false when it is cut short, its
// length or type is malformed, or its CRC does not match.
bool nextChunk(const uint8_t* file, size_t size, size_t& position, Chunk& chunk) {
  if (size - position < 12) return false;
  const uint8_t* header = file + position;
  const uint32_t length = readU32BE(header);
  if (length > kLongestChunk || length > size - position - 12) return false;
  for (int i = 4; i < 8; ++i) {
    if (!isLetter(header[i])) return false;
  }
  if (libdeflate_crc32(0, header + 4, length + 4) != readU32BE(header + 8 + length)) return false;
  chunk.type = readU32BE(header + 4);
  chunk.data = header + 8;
  chunk.length = length;
  position += size_t{length} + 12;
  return true;
}

// What the chunks before the image data say.
struct PngHeader {
  uint32_t width = 0;
  uint32_t height = 0;
  uint8_t colourType = 0;
  uint32_t channels = 0;
  uint32_t paletteEntries = 0;
  uint8_t palette[256][3] = {};  // entries past the chunk's stay black, as in libpng
  uint32_t paletteAlphas = 0;
  uint8_t paletteAlpha[256] = {};
  bool hasKey = false;
  uint8_t key[3] = {};  // grey, or red, green, blue
  uint32_t gamma = 0;   // the gAMA value, 0 without one
};

bool readHeaderChunk(const Chunk& chunk, PngHeader& png) {
  if (chunk.type != chunkType("IHDR") || chunk.length != 13) return false;
  const uint8_t* d = chunk.data;
  png.width = readU32BE(d);
  png.height = readU32BE(d + 4);
  const uint8_t bitDepth = d[8];
  png.colourType = d[9];
  // Compression, filter method and interlacing must all be 0.
  if (png.width < 1 || png.width > kMaxImageSide || png.height < 1 || png.height > kMaxImageSide ||
      bitDepth != 8 || d[10] != 0 || d[11] != 0 || d[12] != 0) {
    return false;
  }
  switch (png.colourType) {
    case kGrey: png.channels = 1; break;
    case kGreyAlpha: png.channels = 2; break;
    case kRgb: png.channels = 3; break;
    case kRgba: png.channels = 4; break;
    case kPalette: png.channels = 1; break;
    default: return false;
  }
  return true;
}

// The chunks libpng reads before the image data, in the order and forms it takes
// without a warning. Files with an ICC profile, with sRGB or cHRM beside a gAMA
// value libpng might correct for, and with any misplaced, repeated or malformed
// chunk that matters to the pixels are left to libpng.
bool readChunksBeforeImageData(const uint8_t* file, size_t size, size_t& position, PngHeader& png) {
  Chunk chunk;
  if (!nextChunk(file, size, position, chunk) || !readHeaderChunk(chunk, png)) return false;
  bool seenTransparency = false;
  bool seenColourSpace = false;
  for (;;) {
    // The image data is checked with the rest of its run.
    if (size - position >= 8 && readU32BE(file + position + 4) == chunkType("IDAT")) {
      if (seenColourSpace && png.gamma != 0 &&
          (png.gamma < kLowestNeutralGamma || png.gamma > kHighestNeutralGamma)) {
        return false;
      }
      return png.colourType != kPalette || png.paletteEntries > 0;
    }
    if (!nextChunk(file, size, position, chunk)) return false;
    switch (chunk.type) {
      case chunkType("PLTE"):
        if (png.colourType != kPalette || png.paletteEntries > 0 || seenTransparency || chunk.length == 0 ||
            chunk.length > 768 || chunk.length % 3 != 0) {
          return false;
        }
        png.paletteEntries = chunk.length / 3;
        std::memcpy(png.palette, chunk.data, chunk.length);
        break;
      case chunkType("tRNS"):
        if (seenTransparency) return false;
        seenTransparency = true;
        if (png.colourType == kPalette) {
          if (png.paletteEntries == 0 || chunk.length == 0 || chunk.length > png.paletteEntries) return false;
          png.paletteAlphas = chunk.length;
          std::memcpy(png.paletteAlpha, chunk.data, chunk.length);
        } else if (png.colourType == kGrey || png.colourType == kRgb) {
          const uint32_t samples = png.colourType == kGrey ? 1 : 3;
          if (chunk.length != samples * 2) return false;
          for (uint32_t i = 0; i < samples; ++i) {
            // A key above 255 cannot be an 8-bit sample; libpng's handling of it is its own.
            const uint16_t value = readU16BE(chunk.data + i * 2);
            if (value > 255) return false;
            png.key[i] = static_cast<uint8_t>(value);
          }
          png.hasKey = true;
        } else {
          return false;
        }
        break;
      case chunkType("gAMA"):
        if (png.gamma != 0 || png.paletteEntries > 0 || chunk.length != 4) return false;
        png.gamma = readU32BE(chunk.data);
        if (png.gamma < kLowestGamma || png.gamma > kHighestGamma) return false;
        break;
      case chunkType("sRGB"):
      case chunkType("cHRM"):
        // Whatever their form, these leave the samples alone unless a gAMA chunk
        // asks for a correction (checked at the end).
        seenColourSpace = true;
        break;
      case chunkType("IHDR"):
      case chunkType("IEND"):
      case chunkType("iCCP"):
        return false;
      default:
        // Other critical chunks are refused by libpng; ancillary ones do not change pixels.
        if ((chunk.type & 0x20000000u) == 0) return false;
        break;
    }
  }
}

// The image data: the run of IDAT chunks at `position`, joined when there are several.
bool gatherImageData(const uint8_t* file, size_t size, size_t position, std::vector<uint8_t>& joined,
                     const uint8_t*& data, size_t& length) {
  Chunk chunk;
  size_t chunks = 0;
  while (position < size) {
    const size_t start = position;
    if (!nextChunk(file, size, position, chunk)) {
      // A damaged chunk after the data is of no concern unless the data runs into it.
      if (chunks > 0 && (size - start < 8 || readU32BE(file + start + 4) != chunkType("IDAT"))) break;
      return false;
    }
    if (chunk.type != chunkType("IDAT")) break;
    if (chunks == 0) {
      data = chunk.data;
      length = chunk.length;
    } else {
      if (chunks == 1) joined.assign(data, data + length);
      joined.insert(joined.end(), chunk.data, chunk.data + chunk.length);
      data = joined.data();
      length = joined.size();
    }
    ++chunks;
  }
  return chunks > 0;
}

// libpng's gamma correction for a screen gamma of 2.2 and the file's gAMA value,
// step by step as it computes it (its fixed-point values are 100000ths): false
// when libpng would leave the samples alone.
bool buildGammaTable(uint32_t fileGammaValue, uint8_t table[256]) {
  // The engine passes the file gamma to libpng as a double; libpng rounds it back to
  // fixed point, taking values of 128 and above as fixed point already.
  double fileGamma = .00001 * fileGammaValue;
  if (fileGamma > 0 && fileGamma < 128) fileGamma *= 100000;
  const double file = std::floor(fileGamma + .5);
  const double screen = std::floor(2.2 * 100000 + .5);
  auto significant = [](double fixed) { return fixed < 100000 - 5000 || fixed > 100000 + 5000; };
  double product = screen;
  product *= file;
  product /= 100000;
  if (!significant(std::floor(product + .5))) return false;
  double exponent = 1E15 / file;
  exponent /= screen;
  exponent = std::floor(exponent + .5);
  if (!significant(exponent)) return false;
  table[0] = 0;
  table[255] = 255;
  for (int i = 1; i < 255; ++i) {
    table[i] = static_cast<uint8_t>(std::floor(255 * std::pow(i / 255., exponent * .00001) + .5));
  }
  return true;
}

void storePixel(uint8_t* out, uint8_t blue, uint8_t green, uint8_t red, uint8_t alpha) {
  out[0] = blue;
  out[1] = green;
  out[2] = red;
  out[3] = alpha;
}

// Samples of one unfiltered row into blue, green, red, alpha pixels. `lookup` maps
// a grey or palette sample to its whole pixel; `gamma` corrects colour samples.
template <bool kGamma>
void convertRow(const PngHeader& png, const uint8_t* in, uint8_t* out, const uint32_t* lookup,
                const uint8_t* gamma) {
  auto g = [gamma](uint8_t v) { return kGamma ? gamma[v] : v; };
  const uint32_t width = png.width;
  switch (png.colourType) {
    case kGrey:
    case kPalette:
      for (uint32_t x = 0; x < width; ++x) std::memcpy(out + x * 4, &lookup[in[x]], 4);
      break;
    case kGreyAlpha:
      for (uint32_t x = 0; x < width; ++x) {
        const uint8_t v = g(in[x * 2]);
        storePixel(out + x * 4, v, v, v, in[x * 2 + 1]);
      }
      break;
    case kRgb:
      for (uint32_t x = 0; x < width; ++x) {
        const uint8_t* s = in + x * 3;
        const bool keyed = png.hasKey && s[0] == png.key[0] && s[1] == png.key[1] && s[2] == png.key[2];
        storePixel(out + x * 4, g(s[2]), g(s[1]), g(s[0]), keyed ? 0 : 0xFF);
      }
      break;
    case kRgba:
      if (!kGamma) {
        // Red and blue trade places: whole words, which the compiler vectorises.
        for (uint32_t x = 0; x < width; ++x) {
          uint32_t word;
          std::memcpy(&word, in + x * 4, 4);
          word = (word & 0xFF00FF00u) | (word >> 16 & 0xFFu) | (word & 0xFFu) << 16;
          std::memcpy(out + x * 4, &word, 4);
        }
        break;
      }
      for (uint32_t x = 0; x < width; ++x) {
        const uint8_t* s = in + x * 4;
        storePixel(out + x * 4, g(s[2]), g(s[1]), g(s[0]), s[3]);
      }
      break;
    default:
      break;
  }
}

// The pixel of each grey value or palette index, in the layer's byte order.
void buildLookup(const PngHeader& png, const uint8_t* gamma, uint32_t lookup[256]) {
  for (uint32_t i = 0; i < 256; ++i) {
    uint8_t red, green, blue, alpha = 0xFF;
    if (png.colourType == kPalette) {
      red = gamma[png.palette[i][0]];
      green = gamma[png.palette[i][1]];
      blue = gamma[png.palette[i][2]];
      if (i < png.paletteAlphas) alpha = png.paletteAlpha[i];
    } else {
      red = green = blue = gamma[i];
      if (png.hasKey && i == png.key[0]) alpha = 0;
    }
    uint8_t bytes[4];
    storePixel(bytes, blue, green, red, alpha);
    std::memcpy(&lookup[i], bytes, 4);
  }
}

// The zlib header names the window the writer used; libpng's inflate keeps no more
// than that between rows, so a stream that reaches further back fails there. Such
// streams (possible only when the data is longer than the window) are left to it.
bool windowCoversData(const uint8_t* data, size_t length, size_t inflatedSize) {
  if (length < 2 || (data[0] & 0x0F) != 8) return false;
  const unsigned windowBits = (data[0] >> 4) + 8u;
  return windowBits == 15 || (windowBits < 15 && inflatedSize <= (size_t{1} << windowBits));
}

}  // namespace

int decodePngDirect(Runtime& rt, Layer& image, const uint8_t* data, size_t size, std::string_view name) {
  if (size < sizeof kSignature || std::memcmp(data, kSignature, sizeof kSignature) != 0) return kPngNotTaken;
  size_t position = sizeof kSignature;
  auto png = std::make_unique<PngHeader>();
  if (!readChunksBeforeImageData(data, size, position, *png)) return kPngNotTaken;
  std::vector<uint8_t> joined;
  const uint8_t* compressed = nullptr;
  size_t compressedLength = 0;
  if (!gatherImageData(data, size, position, joined, compressed, compressedLength)) return kPngNotTaken;
  const size_t rowBytes = size_t{png->width} * png->channels;
  const size_t stride = rowBytes + 1;  // each row starts with its filter byte
  const size_t inflatedSize = stride * png->height;
  if (!windowCoversData(compressed, compressedLength, inflatedSize)) return kPngNotTaken;

  // From here on the file is as sound as libpng needs to give the layer its size
  // and buffer; only the image data itself may still send it there.
  const auto width = static_cast<int32_t>(png->width);
  const auto height = static_cast<int32_t>(png->height);
  if (!allocateImagePixels(rt, image, width, height, name)) return kDecodeReported;
  // The filtered rows go at the end of the layer's own buffer when they fit (they
  // do unless an RGBA image is over four times higher than wide): row y is turned
  // into pixels after rows up to y are read, and its pixels end before row y + 1.
  const size_t bufferBytes = static_cast<size_t>(pixelBufferBytes(width, height));
  std::unique_ptr<uint8_t[]> separate;
  uint8_t* rows = image.pixels + (bufferBytes - inflatedSize);
  if (inflatedSize > bufferBytes) {
    separate.reset(new (std::nothrow) uint8_t[inflatedSize]);
    rows = separate.get();
  }
  // A row of zeros above the image, then two rows unfiltered in turn.
  std::unique_ptr<uint8_t[]> work(new (std::nothrow) uint8_t[rowBytes * 3]());
  size_t produced = 0;
  if (!rows || !work || !inflateWholeZlib(compressed, compressedLength, rows, inflatedSize, produced) ||
      produced != inflatedSize) {
    return kPngNotTaken;
  }
  for (int32_t y = 0; y < height; ++y) {
    if (rows[y * stride] > 4) return kPngNotTaken;  // libpng stops at an unknown filter
  }

  uint8_t gamma[256];
  const bool corrected = png->gamma != 0 && buildGammaTable(png->gamma, gamma);
  if (!corrected) {
    for (int i = 0; i < 256; ++i) gamma[i] = static_cast<uint8_t>(i);
  }
  uint32_t lookup[256];
  buildLookup(*png, gamma, lookup);

  const PngUnfilterTable& unfilter = rt.graphics.pngUnfilters;
  const PngUnfilterRow byFilter[5] = {nullptr, unfilter.sub, unfilter.up, unfilter.average, unfilter.paeth};
  const size_t bpp = png->channels;
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* filtered = rows + y * stride;
    uint8_t* current = work.get() + rowBytes * (1 + (y & 1));
    const uint8_t* prior = y == 0 ? work.get() : work.get() + rowBytes * (2 - (y & 1));
    if (filtered[0] == 0) std::memcpy(current, filtered + 1, rowBytes);
    else byFilter[filtered[0]](filtered + 1, current, prior, rowBytes, bpp);
    if (corrected) convertRow<true>(*png, current, pixelRow(image, y), lookup, gamma);
    else convertRow<false>(*png, current, pixelRow(image, y), lookup, gamma);
  }
  image.useAlpha = png->colourType == kGreyAlpha || png->colourType == kRgba;
  return kDecodeOk;
}

}  // namespace tamsel
