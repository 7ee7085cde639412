// The JPEG encoder through libjpeg. Library errors jump back to encodeJpeg, so no
// object with a destructor may be alive across a library call in this file.

#include <cstdio>
#include <jpeglib.h>

#include <csetjmp>
#include <cstdlib>

#include "graphics/image_writer.h"

namespace tamsel {
namespace {

struct JpegWriteErrors {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

[[noreturn]] void onJpegWriteError(j_common_ptr info) {
  std::longjmp(reinterpret_cast<JpegWriteErrors*>(info->err)->jump, 1);
}
void onJpegWriteMessage(j_common_ptr) {}

// Layer pixels, or one grey sample a pixel.
void compressRows(jpeg_compress_struct& info, const uint8_t* pixels, int32_t width, int32_t height, int quality,
                  bool grey) {
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  // The fourth byte of each pixel is skipped by the library's colour conversion.
  info.input_components = grey ? 1 : 4;
  info.in_color_space = grey ? JCS_GRAYSCALE : JCS_EXT_BGRX;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  const size_t stride = static_cast<size_t>(width) * static_cast<size_t>(info.input_components);
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(pixels + info.next_scanline * stride);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
}

bool encodeJpegRows(const uint8_t* pixels, int32_t width, int32_t height, int quality, bool grey,
                    std::vector<uint8_t>& out) {
  out.clear();
  jpeg_compress_struct info{};
  JpegWriteErrors errors{};
  info.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = onJpegWriteError;
  errors.manager.output_message = onJpegWriteMessage;
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  bool ok = false;
  if (setjmp(errors.jump) == 0) {
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &buffer, &size);
    compressRows(info, pixels, width, height, quality < 1 ? 1 : quality > 100 ? 100 : quality, grey);
    ok = true;
  }
  jpeg_destroy_compress(&info);
  // The destination buffer outlives the compressor and is the caller's to free.
  if (ok && buffer) out.assign(buffer, buffer + size);
  std::free(buffer);
  return ok;
}

}  // namespace

bool encodeJpeg(const uint8_t* pixels, int32_t width, int32_t height, int quality, std::vector<uint8_t>& out) {
  return encodeJpegRows(pixels, width, height, quality, false, out);
}

bool encodeJpegGrey(const uint8_t* samples, int32_t width, int32_t height, int quality, std::vector<uint8_t>& out) {
  return encodeJpegRows(samples, width, height, quality, true, out);
}

}  // namespace tamsel
