// JPEG through libjpeg, read from the file image in memory. The library reports
// fatal errors through error_exit, which must not return: ours jumps back to
// decodeJpeg, so no object with a destructor may be alive in this file across a
// library call.

#include <cstdio>
#include <jpeglib.h>

#include <csetjmp>

#include "graphics/image_decode.h"

namespace tamsel {
namespace {

// A progressive file may hold any number of scans, each a full pass over the image's
// coefficients; beyond this many the file is treated as damaged.
constexpr int kMaxJpegScans = 500;

struct JpegErrors {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

[[noreturn]] void onJpegError(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->jump, 1); }

// Warnings about damaged data are not shown.
void onJpegMessage(j_common_ptr) {}

void onJpegProgress(j_common_ptr info) {
  auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
  if (decompress->input_scan_number > kMaxJpegScans) info->err->error_exit(info);
}

// Everything from the header to the last row; longjmps out on library errors. An
// image file's size is checked as image files are; a frame stream's size meets the
// buffer allocation's own limits.
int readJpeg(Runtime& rt, jpeg_decompress_struct& info, Layer& image, std::string_view name, bool frameStream) {
  jpeg_read_header(&info, TRUE);
  // The size is checked before decompression starts: a progressive image keeps all
  // its coefficients in memory.
  if (frameStream) {
    if (info.image_width > kMaxLayerWidth) {
      image.pixels = allocatePixels(rt, image.pixels, static_cast<int32_t>(info.image_width),
                                    static_cast<int32_t>(info.image_height), name);
      return kDecodeReported;
    }
  } else if (!checkImageSize(rt, info.image_width, info.image_height, name)) {
    return kDecodeReported;
  }

  // Grey, YCbCr and RGB files are converted by the library straight into blue, green,
  // red, 255. Any other kind is read as it comes: three components as red, green,
  // blue, otherwise each byte of the row as a grey value.
  const bool direct = (info.jpeg_color_space == JCS_GRAYSCALE && info.num_components == 1) ||
                      ((info.jpeg_color_space == JCS_YCbCr || info.jpeg_color_space == JCS_RGB) &&
                       info.num_components == 3);
  if (direct) info.out_color_space = JCS_EXT_BGRA;
  jpeg_start_decompress(&info);
  const int32_t width = static_cast<int32_t>(info.output_width);
  const int32_t height = static_cast<int32_t>(info.output_height);
  if (frameStream) {
    image.width = width;
    image.height = height;
    image.pixels = allocatePixels(rt, image.pixels, width, height, name);
    if (!image.pixels) return kDecodeReported;
  } else if (!checkImageSize(rt, width, height, name) || !allocateImagePixels(rt, image, width, height, name)) {
    return kDecodeReported;
  }

  if (direct) {
    constexpr int kBatch = 16;
    JSAMPROW rows[kBatch];
    while (info.output_scanline < info.output_height) {
      const int32_t first = static_cast<int32_t>(info.output_scanline);
      int count = 0;
      for (; count < kBatch && first + count < height; ++count) rows[count] = pixelRow(image, first + count);
      jpeg_read_scanlines(&info, rows, static_cast<JDIMENSION>(count));
    }
  } else {
    JSAMPARRAY scratch = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                                    info.output_width * info.output_components, 1);
    while (info.output_scanline < info.output_height) {
      uint8_t* out = pixelRow(image, static_cast<int32_t>(info.output_scanline));
      jpeg_read_scanlines(&info, scratch, 1);
      const JSAMPLE* in = scratch[0];
      if (info.output_components == 3) {
        for (int32_t x = 0; x < width; ++x, out += 4, in += 3) {
          out[0] = in[2];
          out[1] = in[1];
          out[2] = in[0];
          out[3] = 0xFF;
        }
      } else {
        for (int32_t x = 0; x < width; ++x, out += 4) {
          out[0] = out[1] = out[2] = in[x];
          out[3] = 0xFF;
        }
      }
    }
  }
  return kDecodeOk;
}

int decodeJpegData(Runtime& rt, Layer& image, const uint8_t* data, size_t size, std::string_view name,
                   bool frameStream) {
  jpeg_decompress_struct info{};
  JpegErrors errors{};
  info.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = onJpegError;
  errors.manager.output_message = onJpegMessage;
  jpeg_progress_mgr progress{};
  progress.progress_monitor = onJpegProgress;

  int result = kDecodeFailed;
  if (setjmp(errors.jump) == 0) {
    jpeg_create_decompress(&info);
    info.progress = &progress;
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    result = readJpeg(rt, info, image, name, frameStream);
  }
  jpeg_destroy_decompress(&info);
  return result;
}

}  // namespace

int decodeJpeg(Runtime& rt, Layer& image, const uint8_t* data, size_t size, std::string_view name) {
  return decodeJpegData(rt, image, data, size, name, false);
}

int decodeJpegFrame(Runtime& rt, Layer& image, const uint8_t* data, size_t size, std::string_view name) {
  return decodeJpegData(rt, image, data, size, name, true);
}

}  // namespace tamsel
