/*
 * Turns layer pixels into a complete file in memory and only then opens the target, so a failed
 * encoding leaves a file already at that path untouched. The writers share one route: check the
 * pixels, encode, and hand the bytes to writeWholeFile, the one place here that shows a message.
 * BMP is encoded here, while PNG and JPEG go through encodePng and encodeJpeg.
 */
#include "graphics/image_writer.h"

#include <cstdio>

#include "resource/error_report.h"
#include "shared/byte_writer.h"

namespace tamsel {
namespace {

bool validPixels(const uint8_t* pixels, int32_t width, int32_t height) {
  return pixels && width > 0 && height > 0;
}

int writeWholeFile(Runtime& rt, const std::vector<uint8_t>& bytes, const std::string& pathUtf8) {
  std::FILE* file = std::fopen(pathUtf8.c_str(), "wb");
  bool written = false;
  if (file) {
    written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose stands first in the condition so that it runs even after a short write. Its result
    // counts because buffered bytes may reach the disk only at this point.
    written = std::fclose(file) == 0 && written;
  }
  if (written) return kWriteOk;
  showPlainMessage(rt, "", "File Create Error.");
  return kWriteFileFailed;
}

}  // namespace

std::vector<uint8_t> encodeBmp(const uint8_t* pixels, int32_t width, int32_t height) {
  // Rounds the row up to a multiple of 4: width 5 gives 15 bytes, and (15 + 3) & ~3 is 16, so one
  // zero byte ends each row.
  const uint32_t stride = (3 * static_cast<uint32_t>(width) + 3) & ~3u;
  const uint32_t imageBytes = stride * static_cast<uint32_t>(height);
  ByteWriter w;
  w.bytes.reserve(54 + imageBytes);
  w.raw("BM");
  w.u32(54 + imageBytes);
  w.u16(0);
  w.u16(0);
  w.u32(54);
  w.u32(40);
  w.i32(width);
  w.i32(height);
  w.u16(1);
  w.u16(24);
  w.zeros(24);
  // The positive height in the header declares bottom-up rows, hence the backward walk; the
  // layer's blue, green, red order is already that of BMP.
  for (int32_t y = height - 1; y >= 0; --y) {
    const uint8_t* in = pixels + static_cast<size_t>(y) * static_cast<size_t>(width) * 4;
    for (int32_t x = 0; x < width; ++x, in += 4) w.raw(in, 3);
    w.zeros(stride - 3 * static_cast<uint32_t>(width));
  }
  return w.bytes;
}

int writeBmpFile(Runtime& rt, const uint8_t* pixels, int32_t width, int32_t height, const std::string& pathUtf8) {
  if (!validPixels(pixels, width, height)) return kWriteEncodeFailed;
  return writeWholeFile(rt, encodeBmp(pixels, width, height), pathUtf8);
}

int writePngFile(Runtime& rt, const uint8_t* pixels, int32_t width, int32_t height, bool useAlpha, int level,
                 const std::string& pathUtf8) {
  std::vector<uint8_t> bytes;
  if (!validPixels(pixels, width, height) || !encodePng(pixels, width, height, !useAlpha, level, bytes)) {
    return kWriteEncodeFailed;
  }
  return writeWholeFile(rt, bytes, pathUtf8);
}

int writeJpegFile(Runtime& rt, const uint8_t* pixels, int32_t width, int32_t height, int quality,
                  const std::string& pathUtf8) {
  std::vector<uint8_t> bytes;
  if (!validPixels(pixels, width, height) || !encodeJpeg(pixels, width, height, quality, bytes)) {
    return kWriteEncodeFailed;
  }
  return writeWholeFile(rt, bytes, pathUtf8);
}

}  // namespace tamsel
