// GIF87a/89a. Only the first image of a file is drawn, into a buffer of the logical
// screen size at the image's position; later images are skipped over.
//
//   header        6-byte signature (not checked), u16 screen width, u16 screen height,
//                 u8 flags (bit 7: global colour table of 2^((flags & 7) + 1) RGB entries),
//                 u8 background index, u8 aspect ratio
//   blocks        ',' image | '!' extension | ';' end
//   image         u16 left, top, width, height; u8 flags (bit 7: local colour table,
//                 bit 6: interlaced); u8 minimum code size; data sub-blocks
//   extension     u8 label, then sub-blocks; 0xF9 graphic control: u8 flags (bit 0
//                 transparency), u16 delay, u8 transparent index
//   sub-blocks    u8 length (0 ends them), that many bytes

#include <cstring>

#include "graphics/image_decode.h"
#include "resource/error_report.h"
#include "shared/byte_reader.h"

namespace tamsel {
namespace {

constexpr int kMaxCodes = 4096;

// Skips data sub-blocks up to and including their terminator; false when the file ends first.
bool skipSubBlocks(ByteReader& in) {
  for (;;) {
    const uint8_t length = in.u8();
    if (in.failed) return false;
    if (length == 0) return true;
    if (!in.skip(length)) return false;
  }
}

// Colour table entries as layer pixels with alpha 0xFF; entries the file does not
// give stay opaque black.
void readColourTable(ByteReader& in, uint32_t count, uint32_t* table) {
  for (int i = 0; i < 256; ++i) table[i] = 0xFF000000u;
  const uint8_t* p = in.take(size_t{count} * 3);
  if (!p) return;
  for (uint32_t i = 0; i < count; ++i) {
    table[i] = 0xFF000000u | (uint32_t{p[i * 3]} << 16) | (uint32_t{p[i * 3 + 1]} << 8) | p[i * 3 + 2];
  }
}

// Bits of the image data, least significant first, taken from the sub-blocks.
struct CodeReader {
  ByteReader* in = nullptr;
  uint32_t blockLeft = 0;
  bool blocksEnded = false;  // the zero-length terminator has been read
  bool truncated = false;    // the file ended inside the sub-blocks
  uint32_t bits = 0;
  int bitCount = 0;

  // Next code of `width` bits, or -1 when the data has ended.
  int next(int width) {
    while (bitCount < width) {
      if (blockLeft == 0) {
        if (blocksEnded) return -1;
        const uint8_t length = in->u8();
        if (in->failed) {
          truncated = true;
          return -1;
        }
        if (length == 0) {
          blocksEnded = true;
          return -1;
        }
        blockLeft = length;
      }
      const uint8_t byte = in->u8();
      if (in->failed) {
        truncated = true;
        return -1;
      }
      --blockLeft;
      bits |= uint32_t{byte} << bitCount;
      bitCount += 8;
    }
    const int code = static_cast<int>(bits & ((1u << width) - 1));
    bits >>= width;
    bitCount -= width;
    return code;
  }

  // Passes over what is left of the image data; false when the file ends first.
  bool finish() {
    if (truncated) return false;
    if (blocksEnded) return true;
    if (!in->skip(blockLeft)) return false;
    return skipSubBlocks(*in);
  }
};

// Places the decoded indices of the first image on the screen buffer, row by row in
// the file's row order.
struct PixelSink {
  Layer* image = nullptr;
  const uint32_t* colours = nullptr;
  int transparentIndex = -1;  // -1: no transparency
  int32_t left = 0, top = 0, width = 0, height = 0;
  bool interlaced = false;
  int pass = 0;
  int32_t row = 0;        // image row being written
  int32_t column = 0;
  int32_t lastVisibleRow = -1;  // the last image row that lands on the screen...
  int lastVisiblePass = 0;      // ...and, when interlaced, its pass
  bool done = false;            // no further index can land on the screen

  static constexpr int kPassStart[4] = {0, 4, 2, 1};
  static constexpr int kPassStep[4] = {8, 8, 4, 2};

  void start() {
    const int32_t visibleRows = image->height - top;
    if (width <= 0 || height <= 0 || left >= image->width || visibleRows <= 0) {
      done = true;
      return;
    }
    const int32_t lastRow = (height < visibleRows ? height : visibleRows) - 1;
    if (!interlaced) {
      lastVisibleRow = lastRow;
      return;
    }
    // The pass that writes the last image row on the screen last: the latest pass
    // with a row in range, and its last such row.
    for (int p = 3; p >= 0; --p) {
      if (kPassStart[p] <= lastRow) {
        lastVisiblePass = p;
        lastVisibleRow = kPassStart[p] + (lastRow - kPassStart[p]) / kPassStep[p] * kPassStep[p];
        break;
      }
    }
    while (pass < 4 && kPassStart[pass] >= height) ++pass;
    row = kPassStart[pass];
  }

  void put(int index) {
    const int32_t x = left + column;
    const int32_t y = top + row;
    if (x < image->width && y < image->height) {
      uint32_t v = index < 256 ? colours[index] : 0xFF000000u;
      if (index == transparentIndex) v &= 0x00FFFFFFu;
      std::memcpy(pixelRow(*image, y) + static_cast<size_t>(x) * 4, &v, 4);
    }
    if (++column < width) return;
    column = 0;
    if (row == lastVisibleRow && (!interlaced || pass == lastVisiblePass)) {
      done = true;
      return;
    }
    if (!interlaced) {
      ++row;
      return;
    }
    row += kPassStep[pass];
    while (row >= height) {
      if (++pass == 4) {
        done = true;
        return;
      }
      row = kPassStart[pass];
    }
  }
};

// Decodes one image's LZW data into the sink. False on a code that cannot occur in a
// valid stream or on a file that ends inside the data.
bool decodeLzw(ByteReader& in, PixelSink& sink) {
  const int minCodeSize = in.u8();
  if (in.failed || minCodeSize < 2 || minCodeSize > 11) return false;
  const int clearCode = 1 << minCodeSize;
  const int endCode = clearCode + 1;

  // prefix[k] < k for every entry, so walking a chain always ends at a literal.
  uint16_t prefix[kMaxCodes];
  uint16_t suffix[kMaxCodes];
  uint16_t stack[kMaxCodes + 1];
  for (int i = 0; i < clearCode; ++i) suffix[i] = static_cast<uint16_t>(i);

  CodeReader codes;
  codes.in = &in;
  int width = minCodeSize + 1;
  int nextFree = clearCode + 2;
  int previous = -1;
  int previousFirst = 0;
  while (!sink.done) {
    const int code = codes.next(width);
    if (code < 0 || code == endCode) break;
    if (code == clearCode) {
      width = minCodeSize + 1;
      nextFree = clearCode + 2;
      previous = -1;
      continue;
    }
    if (previous < 0) {
      if (code > clearCode) return false;
      sink.put(code);
      previous = code;
      previousFirst = code;
      continue;
    }
    int depth = 0;
    int walk = code;
    if (code == nextFree) {
      stack[depth++] = static_cast<uint16_t>(previousFirst);
      walk = previous;
    } else if (code > nextFree) {
      return false;
    }
    while (walk >= clearCode) {
      stack[depth++] = suffix[walk];
      walk = prefix[walk];
    }
    stack[depth++] = static_cast<uint16_t>(walk);
    const int first = walk;
    while (depth > 0 && !sink.done) sink.put(stack[--depth]);

    // A full table takes no entries until the next clear code.
    if (nextFree < kMaxCodes) {
      prefix[nextFree] = static_cast<uint16_t>(previous);
      suffix[nextFree] = static_cast<uint16_t>(first);
      ++nextFree;
      if (nextFree == (1 << width) && width < 12) ++width;
    }
    previous = code;
    previousFirst = first;
  }
  return codes.finish();
}

}  // namespace

int decodeGif(Runtime& rt, Layer& image, const uint8_t* data, size_t size, std::string_view name) {
  ByteReader in(data, size);
  in.skip(6);
  const uint16_t screenWidth = in.u16();
  const uint16_t screenHeight = in.u16();
  const uint8_t screenFlags = in.u8();
  in.skip(2);
  if (in.failed) return kDecodeFailed;
  if (!checkImageSize(rt, screenWidth, screenHeight, name)) return kDecodeReported;

  uint32_t globalColours[256];
  readColourTable(in, (screenFlags & 0x80) ? 2u << (screenFlags & 7) : 0, globalColours);
  if (in.failed) return kDecodeFailed;

  if (!allocateImagePixels(rt, image, screenWidth, screenHeight, name)) return kDecodeReported;
  std::memset(image.pixels, 0, static_cast<size_t>(screenWidth) * 4 * screenHeight);

  bool transparency = false;  // of the last graphic control extension read
  int transparentIndex = 0;
  bool drawn = false;
  for (;;) {
    const uint8_t block = in.u8();
    // A file that ends where a block would start is taken as complete.
    if (in.failed || block == ';') break;
    if (block == '!') {
      const uint8_t label = in.u8();
      if (label == 0xF9) {
        const uint8_t length = in.u8();
        if (length >= 4) {
          const uint8_t* fields = in.take(length);
          if (!fields) return kDecodeFailed;
          transparency = (fields[0] & 1) != 0;
          transparentIndex = fields[3];
        } else if (!in.skip(length)) {
          return kDecodeFailed;
        }
        if (length == 0) continue;  // that length byte was the terminator
      }
      if (!skipSubBlocks(in)) return kDecodeFailed;
    } else if (block == ',') {
      PixelSink sink;
      sink.left = in.u16();
      sink.top = in.u16();
      sink.width = in.u16();
      sink.height = in.u16();
      const uint8_t flags = in.u8();
      if (in.failed) return kDecodeFailed;
      uint32_t localColours[256];
      if (flags & 0x80) {
        readColourTable(in, 2u << (flags & 7), localColours);
        if (in.failed) return kDecodeFailed;
      }
      if (drawn) {
        if (!in.skip(1) || !skipSubBlocks(in)) return kDecodeFailed;
        continue;
      }
      sink.image = &image;
      sink.colours = (flags & 0x80) ? localColours : globalColours;
      sink.transparentIndex = transparency ? transparentIndex : -1;
      sink.interlaced = (flags & 0x40) != 0;
      sink.start();
      if (!decodeLzw(in, sink)) return kDecodeFailed;
      drawn = true;
    } else {
      return kDecodeFailed;
    }
  }
  image.useAlpha = transparency ? 1 : 0;
  return kDecodeOk;
}

}  // namespace tamsel
