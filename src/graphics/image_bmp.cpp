// Windows bitmaps: a 14-byte file header and a 40-byte information header, all
// fields little-endian, the palette at file offset 54, rows stored bottom-up.
//
//   file header  0 "BM"   2 u32 file size   6 2 x u16 reserved   10 u32 pixel data offset
//   info header  0 u32 header size   4 i32 width   8 i32 height   12 u16 planes
//                14 u16 bits per pixel   16 u32 compression   20 u32 image size
//                24/28 resolution   32 u32 colours used   36 u32 colours important

#include <cstring>

#include "graphics/image_decode.h"
#include "resource/error_report.h"
#include "shared/byte_reader.h"
#include "shared/message_codes.h"

namespace tamsel {
namespace {

constexpr size_t kFileHeaderSize = 14;
constexpr size_t kPaletteOffset = 54;

size_t bmpRowStride(uint32_t bits, size_t width) {
  switch (bits) {
    case 1: return (width + 31) / 32 * 4;
    case 4: return (width + 7) / 8 * 4;
    case 8: return (width + 3) & ~size_t{3};
    case 24: return (3 * width + 3) & ~size_t{3};
    case 32: return 4 * width;
    default: return 0;
  }
}

}  // namespace

int decodeBmp(Runtime& rt, Layer& image, const uint8_t* data, size_t size, std::string_view name) {
  if (size < 2 || data[0] != 'B' || data[1] != 'M') {
    reportAt(rt, kBmpBadSignatureCode, true, name);
    return kDecodeReported;
  }
  ByteReader header(data, size);
  header.seek(10);
  const uint32_t dataOffset = header.u32();
  header.seek(kFileHeaderSize + 4);
  const int32_t width = header.i32();
  const int32_t height = header.i32();
  header.skip(2);
  const uint32_t bits = header.u16();
  const uint32_t compression = header.u32();
  header.skip(12);
  const uint32_t coloursUsed = header.u32();
  if (header.failed) return kDecodeFailed;

  if (dataOffset < 11) {
    reportAt(rt, kBmpBadDataOffsetCode, true, name);
    return kDecodeReported;
  }
  if (width > kMaxImageSide || height > kMaxImageSide) {
    reportAt(rt, kImageTooLargeCode, true, name);
    return kDecodeReported;
  }
  if (height < 0) {
    reportAt(rt, kBmpTopDownCode, true, name);
    return kDecodeReported;
  }
  if (!checkImageSize(rt, width, height, name)) return kDecodeReported;
  if ((bits == 4 || bits == 8) && compression != 0) {
    reportAt(rt, kBmpCompressedCode, true, name);
    return kDecodeReported;
  }

  // Entries past the palette the file gives are opaque black.
  uint32_t palette[256];
  for (uint32_t& entry : palette) entry = 0xFF000000u;
  if (bits == 1 || bits == 4 || bits == 8) {
    const uint32_t limit = 1u << bits;
    const uint32_t count = coloursUsed == 0 || coloursUsed > limit ? limit : coloursUsed;
    if (kPaletteOffset + size_t{count} * 4 > size) return kDecodeFailed;
    for (uint32_t i = 0; i < count; ++i) {
      palette[i] = readU32LE(data + kPaletteOffset + size_t{i} * 4) | 0xFF000000u;
    }
  }

  const size_t stride = bmpRowStride(bits, static_cast<size_t>(width));
  if (stride != 0 && (dataOffset > size || (size - dataOffset) / stride < static_cast<size_t>(height))) {
    return kDecodeFailed;
  }
  if (!allocateImagePixels(rt, image, width, height, name)) return kDecodeReported;
  if (stride == 0) {
    // Bit counts without a decoder: the layer keeps its size, cleared.
    std::memset(image.pixels, 0, static_cast<size_t>(width) * 4 * static_cast<size_t>(height));
    return kDecodeOk;
  }

  for (int32_t k = 0; k < height; ++k) {
    const uint8_t* in = data + dataOffset + static_cast<size_t>(k) * stride;
    uint8_t* out = pixelRow(image, height - 1 - k);
    switch (bits) {
      case 1:
        for (int32_t x = 0; x < width; ++x) {
          const uint32_t v = palette[(in[x >> 3] >> (7 - (x & 7))) & 1];
          std::memcpy(out + x * 4, &v, 4);
        }
        break;
      case 4:
        for (int32_t x = 0; x < width; ++x) {
          const uint32_t v = palette[(x & 1) ? (in[x >> 1] & 0x0F) : (in[x >> 1] >> 4)];
          std::memcpy(out + x * 4, &v, 4);
        }
        break;
      case 8:
        for (int32_t x = 0; x < width; ++x) std::memcpy(out + x * 4, &palette[in[x]], 4);
        break;
      case 24:
        for (int32_t x = 0; x < width; ++x, in += 3, out += 4) {
          out[0] = in[0];
          out[1] = in[1];
          out[2] = in[2];
          out[3] = 0xFF;
        }
        break;
      case 32:
        std::memcpy(out, in, static_cast<size_t>(width) * 4);
        break;
    }
  }
  if (bits == 32) image.useAlpha = 1;
  return kDecodeOk;
}

}  // namespace tamsel
