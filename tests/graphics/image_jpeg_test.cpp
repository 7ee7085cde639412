/*
 * Compares the JPEG decoder with libjpeg used directly, and checks that damaged files end in an
 * error code. encodeJpegForTest makes a file from a fixed sample pattern, bareDecode gives the
 * library's samples for it, and the first test turns those into the pixels the layer should hold.
 * Comparing with the library's output, not with the samples encoded, keeps the loss of compression
 * out of the result. The second test damages encoded files at known header bytes or cuts them
 * short.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <jpeglib.h>

#include <cstdlib>

#include "graphics/image_test_support.h"

namespace tamsel {
namespace {

// Encodes `components` samples per pixel (1 grey, 3 RGB, 4 CMYK) with the library
// defaults; test images are always valid, so the default error handling suffices.
std::vector<uint8_t> encodeJpegForTest(int width, int height, int components, bool progressive) {
  // The order of calls is the library's: the input colour space must be set before
  // jpeg_set_defaults, which derives the file's settings from it, and quality and progression come
  // after the defaults they change.
  jpeg_compress_struct info;
  jpeg_error_mgr errors;
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = width;
  info.image_height = height;
  info.input_components = components;
  info.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 3 ? JCS_RGB : JCS_CMYK;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 90, TRUE);
  if (progressive) jpeg_simple_progression(&info);
  jpeg_start_compress(&info, TRUE);
  std::vector<uint8_t> row(static_cast<size_t>(width) * components);
  while (info.next_scanline < info.image_height) {
    for (size_t i = 0; i < row.size(); ++i) row[i] = static_cast<uint8_t>(i * 7 + info.next_scanline * 13);
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::vector<uint8_t> bytes(buffer, buffer + size);
  // jpeg_mem_dest allocated the buffer with malloc and leaves it to the caller, so it is copied
  // and then freed; buffer and size are final only after jpeg_finish_compress.
  std::free(buffer);
  return bytes;
}

// The library's own output for the file, in its default colour space.
std::vector<uint8_t> bareDecode(const std::vector<uint8_t>& bytes, int& components) {
  jpeg_decompress_struct info;
  jpeg_error_mgr errors;
  info.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, bytes.data(), bytes.size());
  jpeg_read_header(&info, TRUE);
  jpeg_start_decompress(&info);
  // Known once decompression has started. The caller needs it to step through the rows, which are
  // stored top-down without padding.
  components = info.output_components;
  std::vector<uint8_t> out(static_cast<size_t>(info.output_width) * info.output_height * components);
  while (info.output_scanline < info.output_height) {
    JSAMPROW rows[1] = {out.data() + static_cast<size_t>(info.output_scanline) * info.output_width * components};
    jpeg_read_scanlines(&info, rows, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return out;
}

using JpegDecodeTest = test::ImageDecodeTest;

TEST_F(JpegDecodeTest, PixelsAreTheLibrarysColoursInLayerOrder) {
  struct Case {
    const char* what;
    int width, components;
    bool progressive;
  };
  // Most widths here and the height of 21 are not multiples of 8, so the image ends inside a
  // compressed block and the surplus samples must be dropped.
  const Case cases[] = {
      {"RGB", 37, 3, false}, {"RGB, width a multiple of 4", 32, 3, false}, {"progressive RGB", 19, 3, true},
      {"grey", 13, 1, false}, {"CMYK: each byte of the row read as grey", 9, 4, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    resetEngine();
    const int height = 21;
    const std::vector<uint8_t> file = encodeJpegForTest(c.width, height, c.components, c.progressive);
    int components = 0;
    const std::vector<uint8_t> bare = bareDecode(file, components);
    ASSERT_EQ(0, decode(MediaKind::Jpeg, file));
    ASSERT_EQ(c.width, image.width);
    ASSERT_EQ(height, image.height);
    EXPECT_EQ(0, image.useAlpha);
    int wrong = 0;
    for (int y = 0; y < height; ++y) {
      const uint8_t* in = bare.data() + static_cast<size_t>(y) * c.width * components;
      for (int x = 0; x < c.width; ++x) {
        // For CMYK the library gives 4 bytes per pixel, yet pixel x is expected to be byte x as
        // grey: the 9 pixels come from the first 9 of the row's 36 bytes.
        const uint32_t expected =
            components == 3 ? 0xFF000000u | in[x * 3] << 16 | in[x * 3 + 1] << 8 | in[x * 3 + 2]
                            : 0xFF000000u | in[x] * 0x010101u;
        wrong += pixel(x, y) != expected;
      }
    }
    EXPECT_EQ(0, wrong);
  }
}

// libjpeg's default error handler calls exit, so merely reaching the checks after decode shows
// that its errors are turned into a return value.
TEST_F(JpegDecodeTest, DamagedFilesFailWithoutEndingTheProgram) {
  const std::vector<uint8_t> good = encodeJpegForTest(16, 16, 3, false);
  std::vector<uint8_t> wide = encodeJpegForTest(8, 8, 1, false);
  // The frame header's width field (big-endian) after SOF0 FF C0, length, precision, height.
  for (size_t i = 0; i + 8 < wide.size(); ++i) {
    if (wide[i] == 0xFF && wide[i + 1] == 0xC0) {
      // 0x2001 is 8193, one above the widest size allowed. Only the header changes, so the file
      // must be refused for its size, with 100091 and not the library's 100210.
      wide[i + 7] = 0x20;
      wide[i + 8] = 0x01;  // 8193
      break;
    }
  }
  std::vector<uint8_t> badTable = good;
  badTable[3] = 0xC4;  // the first segment claims to be a Huffman table
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    uint32_t code;
  };
  const std::vector<Case> cases = {
      {"empty", {}, 100210},
      {"not a JPEG", {'B', 'M', 0, 0}, 100210},
      {"cut in the headers", {good.begin(), good.begin() + 40}, 100210},
      {"damaged table", badTable, 100210},
      {"8193 wide", wide, 100091},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    resetEngine();
    EXPECT_EQ(-1, decode(MediaKind::Jpeg, c.bytes));
    EXPECT_EQ(std::vector<uint32_t>{c.code}, codes());
  }
  // Missing scan data is only a warning to the library: the image decodes, grey below.
  resetEngine();
  // The last 100 bytes include the end marker, so the library runs out of input while reading the
  // scan.
  EXPECT_EQ(0, decode(MediaKind::Jpeg, {good.begin(), good.end() - 100}));
  EXPECT_TRUE(codes().empty());
}

}  // namespace
}  // namespace tamsel
