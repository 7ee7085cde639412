/*
 * Encodes GIF files in memory and checks how the decoder handles LZW data, interlacing, placement,
 * transparency and damage. makeGif writes whole files from GifFrame values, putting rows in
 * interlaced order if asked, packing them with lzwEncode and cutting the result with subBlocks.
 * rawGif instead takes image data byte by byte, for code sequences the encoder would not produce.
 * Tests pass the bytes to the fixture's decode and compare image, pixel and codes with values
 * worked out from the frames.
 */
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "graphics/image_test_support.h"
#include "shared/byte_writer.h"

namespace tamsel {
namespace {

// A plain GIF LZW encoder. With `clearWhenFull` it starts a new table when the
// 4096 codes are used up; without, it goes on with the full table, as encoders
// may.
std::vector<uint8_t> lzwEncode(const std::vector<uint8_t>& indices, int minCodeSize, bool clearWhenFull) {
  // Needs at least one index, since the last string is emitted after the loop without a check. A
  // string is held as the code of its prefix plus one more index, so the table maps that pair to
  // the code of the longer string.
  std::vector<uint8_t> out;
  uint32_t bits = 0;
  int bitCount = 0;
  int width = minCodeSize + 1;
  auto emit = [&](int code) {
    // Codes are packed from the lowest bit up. At most 7 bits wait here and a code has at most 12,
    // so 32 bits are ample. Code 256 at width 9 puts out 0x00 and leaves a single 1 bit waiting.
    bits |= static_cast<uint32_t>(code) << bitCount;
    bitCount += width;
    while (bitCount >= 8) {
      out.push_back(static_cast<uint8_t>(bits));
      bits >>= 8;
      bitCount -= 8;
    }
  };
  const int clear = 1 << minCodeSize;
  std::map<std::pair<int, int>, int> table;
  int next = clear + 2;
  // The decoder adds its entry one code later than the encoder, so the width grows
  // once `next` has passed the width's range.
  auto added = [&] {
    if (next < 4096) ++next;
    // For width 9, handing out code 511 makes next 512 and keeps the width; handing out 512 makes
    // it 513, and the following code has 10 bits. Width stops at 12, the longest a GIF code may
    // be.
    if (next > (1 << width) && width < 12) ++width;
  };
  emit(clear);
  int prefix = -1;
  for (uint8_t c : indices) {
    if (prefix < 0) {
      prefix = c;
      continue;
    }
    const auto it = table.find({prefix, c});
    if (it != table.end()) {
      prefix = it->second;
      continue;
    }
    emit(prefix);
    if (next < 4096) {
      table[{prefix, c}] = next;
      added();
    } else if (clearWhenFull) {
      // The clear code still goes out at the old width, because the decoder shortens its codes
      // after reading it. The index c has not been emitted yet and starts the first string of the
      // new table.
      emit(clear);
      table.clear();
      next = clear + 2;
      width = minCodeSize + 1;
    }
    prefix = c;
  }
  emit(prefix);
  // No string is added here, but the decoder still makes its delayed entry on reading the last
  // code. Without this step the end code could be one bit too narrow when that entry crosses a
  // width limit.
  added();
  emit(clear + 1);
  if (bitCount > 0) out.push_back(static_cast<uint8_t>(bits));
  return out;
}

void subBlocks(ByteWriter& w, const std::vector<uint8_t>& data) {
  // A block's length is one byte, so 600 bytes become blocks of 255, 255 and 90. The closing zero
  // length ends the run; empty data gives that zero alone.
  for (size_t at = 0; at < data.size(); at += 255) {
    const size_t n = std::min<size_t>(255, data.size() - at);
    w.u8(static_cast<uint8_t>(n));
    w.raw(data.data() + at, n);
  }
  w.u8(0);
}

void colourTable(ByteWriter& w, const std::vector<uint32_t>& colours) {
  for (uint32_t c : colours) {
    w.u8(static_cast<uint8_t>(c >> 16));
    w.u8(static_cast<uint8_t>(c >> 8));
    w.u8(static_cast<uint8_t>(c));
  }
}

// The low bits n announce a table of 2 << n colours: 2 entries give 0x80, 4 give 0x81, 256 give
// 0x87. colourTable adds no filler, so the entry count must be a power of two for flag and table
// to agree.
uint8_t tableFlag(size_t entries) {
  uint8_t n = 0;
  while ((2u << n) < entries) ++n;
  return static_cast<uint8_t>(0x80 | n);
}

struct GifFrame {
  uint16_t left = 0, top = 0, width = 0, height = 0;
  std::vector<uint8_t> indices;       // rows top-down
  std::vector<uint32_t> localColours; // 0xRRGGBB; none: the global table
  bool interlaced = false;
  int controlTransparent = -2;        // -2: no graphic control; -1: one without transparency
  bool clearWhenFull = false;
};

std::vector<uint8_t> makeGif(uint16_t width, uint16_t height, const std::vector<uint32_t>& globalColours,
                             const std::vector<GifFrame>& frames) {
  ByteWriter w;
  w.raw("GIF89a");
  w.u16(width);
  w.u16(height);
  w.u8(globalColours.empty() ? 0 : tableFlag(globalColours.size()));
  w.u16(0);
  colourTable(w, globalColours);
  // Two marker bytes and the sub-block for "hi" with its length and end make 6 bytes, which the
  // offsets in the damage test count on.
  w.raw("!\xFE");  // a comment to skip
  subBlocks(w, {'h', 'i'});
  for (const GifFrame& f : frames) {
    if (f.controlTransparent >= -1) {
      w.raw("!\xF9");
      w.u8(4);
      w.u8(f.controlTransparent >= 0 ? 1 : 0);
      w.u16(10);
      w.u8(static_cast<uint8_t>(f.controlTransparent >= 0 ? f.controlTransparent : 0));
      w.u8(0);
    }
    w.u8(',');
    w.u16(f.left);
    w.u16(f.top);
    w.u16(f.width);
    w.u16(f.height);
    w.u8(static_cast<uint8_t>((f.localColours.empty() ? 0 : tableFlag(f.localColours.size())) |
                              (f.interlaced ? 0x40 : 0)));
    colourTable(w, f.localColours);
    std::vector<uint8_t> ordered;
    if (f.interlaced) {
      // The four passes of a GIF interlace. Eight rows are stored in the order 0, 4, 2, 6, 1, 3,
      // 5, 7.
      const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
      for (int p = 0; p < 4; ++p) {
        for (int y = start[p]; y < f.height; y += step[p]) {
          ordered.insert(ordered.end(), f.indices.begin() + y * f.width, f.indices.begin() + (y + 1) * f.width);
        }
      }
    } else {
      ordered = f.indices;
    }
    // The minimum code size is 8 whatever the table's size, so the clear code is 256 and indices
    // up to 255 can be encoded.
    w.u8(8);
    subBlocks(w, lzwEncode(ordered, 8, f.clearWhenFull));
  }
  w.u8(';');
  return w.bytes;
}

using GifDecodeTest = test::ImageDecodeTest;

TEST_F(GifDecodeTest, CompressedImagesRoundTrip) {
  std::vector<uint32_t> colours(256);
  // The multiplier is odd, so its products stay distinct in the low 24 bits for all 256 indices,
  // and a wrong index shows up as a wrong colour.
  for (uint32_t i = 0; i < 256; ++i) colours[i] = (i * 0x9E3779B9u) & 0xFFFFFF;
  struct Case {
    const char* what;
    bool interlaced;
    bool clearWhenFull;
  };
  const Case cases[] = {{"full table kept", false, false}, {"cleared when full", false, true}, {"interlaced", true, false}};
  std::mt19937 random(7);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    resetEngine();
    // Enough pixels to fill the 4096-entry table several times; few colours in
    // places give long strings.
    GifFrame f;
    f.width = 173;
    f.height = 97;
    for (int i = 0; i < f.width * f.height; ++i) {
      f.indices.push_back(static_cast<uint8_t>(i % 300 < 150 ? random() % 3 : random() % 256));
    }
    f.interlaced = c.interlaced;
    f.clearWhenFull = c.clearWhenFull;
    ASSERT_EQ(0, decode(MediaKind::Gif, makeGif(f.width, f.height, colours, {f})));
    ASSERT_EQ(f.width, image.width);
    ASSERT_EQ(f.height, image.height);
    EXPECT_EQ(0, image.useAlpha);
    int wrong = 0;
    for (int y = 0; y < f.height; ++y) {
      for (int x = 0; x < f.width; ++x) {
        wrong += pixel(x, y) != (0xFF000000u | colours[f.indices[y * f.width + x]]);
      }
    }
    EXPECT_EQ(0, wrong);
  }
}

TEST_F(GifDecodeTest, OnlyTheFirstImageIsDrawnAtItsPosition) {
  const std::vector<uint32_t> global = {0x000000, 0xFFFFFF};
  GifFrame first;
  // 3 x 3 at (4, 2) on a 6 x 4 screen: the right column and the bottom row fall
  // outside and are dropped.
  first.left = 4;
  first.top = 2;
  first.width = 3;
  first.height = 3;
  first.indices = {0, 1, 2, 3, 0, 1, 2, 3, 0};
  first.localColours = {0x112233, 0x445566, 0x778899, 0xAABBCC};
  first.controlTransparent = 1;
  GifFrame second;
  second.width = 6;
  second.height = 4;
  // This frame would cover the whole screen in white, so drawing it by mistake would be seen at
  // every pixel.
  second.indices.assign(24, 1);

  for (bool laterControl : {false, true}) {
    SCOPED_TRACE(laterControl ? "a later control without transparency" : "one control");
    resetEngine();
    second.controlTransparent = laterControl ? -1 : -2;
    ASSERT_EQ(0, decode(MediaKind::Gif, makeGif(6, 4, global, {first, second})));
    ASSERT_EQ(6, image.width);
    ASSERT_EQ(4, image.height);
    // The last graphic control read decides whether alpha is used.
    EXPECT_EQ(laterControl ? 0 : 1, image.useAlpha);
    for (int y = 0; y < 4; ++y) {
      for (int x = 0; x < 6; ++x) {
        uint32_t expected = kTransparentPixel;
        if (x >= 4 && y >= 2) {
          // At (4, 3) the index is first.indices[3] = 3, so 0xFFAABBCC is expected; at (5, 2) it
          // is 1, the transparent one. Both runs expect the same pixels, even when useAlpha ends
          // up 0.
          const uint8_t index = first.indices[(y - 2) * 3 + (x - 4)];
          if (index != 1) expected = 0xFF000000u | first.localColours[index];
        }
        EXPECT_EQ(expected, pixel(x, y)) << x << "," << y;
      }
    }
  }
}

// A 2 x 2 image on a 2-colour screen, its data given as raw bytes after the descriptor.
std::vector<uint8_t> rawGif(const std::vector<uint8_t>& imageData, bool trailer = true) {
  // The image data starts with the minimum code size, followed by its sub-blocks; the caller also
  // supplies the closing zero length.
  ByteWriter w;
  w.raw("GIF87a");
  w.u16(2);
  w.u16(2);
  w.u8(0x80);
  w.u16(0);
  colourTable(w, {0x000000, 0xFFFFFF});
  w.u8(',');
  w.zeros(4);
  w.u16(2);
  w.u16(2);
  w.u8(0);
  w.raw(imageData.data(), imageData.size());
  if (trailer) w.u8(';');
  return w.bytes;
}

TEST_F(GifDecodeTest, DamagedFilesFailWithTheirCodes) {
  GifFrame frame;
  frame.width = 3;
  frame.height = 2;
  frame.indices = {0, 1, 1, 0, 0, 1};
  const std::vector<uint8_t> good = makeGif(3, 2, {0x000000, 0xFFFFFF}, {frame});
  auto changed = [&](size_t at, uint8_t value) {
    std::vector<uint8_t> bytes = good;
    bytes[at] = value;
    return bytes;
  };
  auto cut = [&](const std::vector<uint8_t>& bytes, size_t size) {
    return std::vector<uint8_t>(bytes.begin(), bytes.begin() + size);
  };
  // The frame has no graphic control, so its descriptor follows the comment at once. It takes 10
  // bytes with the ',' included, which puts the minimum code size at imageStart + 10.
  const size_t imageStart = 13 + 6 + 6;  // header, global table, comment
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    uint32_t code;  // 0: decodes
  };
  // Codes of 3 bits after clear code 4: clear, then 6 (no entry yet); clear, 0, 7
  // (the next free entry is 6).
  const std::vector<Case> cases = {
      {"header cut short", cut(good, 10), 100215},
      {"screen 0 wide", changed(6, 0), 100091},
      {"screen 8193 high", [&] { auto b = changed(8, 0x01); b[9] = 0x20; return b; }(), 100091},
      {"global table past the end", cut(changed(10, 0x87), 40), 100215},
      {"unknown block", changed(imageStart, '?'), 100215},
      {"extension cut short", cut(good, 20), 100215},
      {"minimum code size 12", changed(imageStart + 10, 12), 100215},
      {"minimum code size 1", changed(imageStart + 10, 1), 100215},
      {"first code not a literal", rawGif({2, 1, 0x34, 0}), 100215},
      {"code beyond the table", rawGif({2, 2, 0xC4, 0x01, 0}), 100215},
      {"data cut short", rawGif({2, 5, 0x04}, false), 100215},
      {"data ends before the pixels", rawGif({2, 1, 0x04, 0}), 0},
      {"no trailer", cut(good, good.size() - 1), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    resetEngine();
    EXPECT_EQ(c.code ? -1 : 0, decode(MediaKind::Gif, c.bytes));
    EXPECT_EQ(c.code ? std::vector<uint32_t>{c.code} : std::vector<uint32_t>{}, codes());
  }
}

}  // namespace
}  // namespace tamsel
