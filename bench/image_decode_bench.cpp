// Decoding a 1280 x 720 RGBA PNG and a 1280 x 720 JPEG from memory into a layer
// buffer, next to the libraries decoding the same files on their own (PNG as RGBA
// rows, JPEG as RGB rows, into a buffer allocated, not cleared, for each image).
// The PNG goes through the engine's direct decoder and, for comparison, through its
// libpng path; libdeflate alone inflating the same image data shows the floor.

#include <benchmark/benchmark.h>
#include <libdeflate.h>
#include <png.h>

#include <cstdio>
#include <jpeglib.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "app/runtime.h"
#include "graphics/image_decode.h"
#include "graphics/image_png.h"
#include "graphics/png_unfilter.h"
#include "graphics/processor_features.h"
#include "graphics/image_writer.h"

namespace {

// Builds one synthetic picture, encodes it as PNG and as JPEG, and times several ways of turning
// those bytes back into pixels. Each encoded file sits in a function-local static, so encoding
// happens once, on first use, ahead of the timing loops. The engine's decoders fill a Layer, while
// the bare benchmarks drive libpng, libjpeg and libdeflate by hand. Output buffers are allocated
// and freed inside each iteration, so that cost is part of the times.
constexpr int32_t kWidth = 1280;
constexpr int32_t kHeight = 720;

// A picture that compresses like a game image: smooth shapes, some noise, an
// alpha edge.
std::vector<uint8_t> scene() {
  std::vector<uint8_t> pixels(tamsel::pixelBufferBytes(kWidth, kHeight));
  std::mt19937 random(5);
  for (int32_t y = 0; y < kHeight; ++y) {
    for (int32_t x = 0; x < kWidth; ++x) {
      uint8_t* p = pixels.data() + (static_cast<size_t>(y) * kWidth + x) * 4;
      const double d = std::hypot(x - 640.0, y - 360.0);
      // The sine term stays within -100 to 100 and the noise adds 0 to 7, so red lies between 28
      // and 235 and fits the byte.
      p[0] = static_cast<uint8_t>(128 + 100 * std::sin(d / 40) + random() % 8);
      p[1] = static_cast<uint8_t>(x * 255 / kWidth);
      p[2] = static_cast<uint8_t>(y * 255 / kHeight);
      // Opaque inside radius 300, then a 40-pixel ramp: at d = 320 alpha is 20 * 6 = 120, and from
      // d = 340 outwards it is 0.
      p[3] = d < 300 ? 255 : d < 340 ? static_cast<uint8_t>((340 - d) * 6) : 0;
    }
  }
  return pixels;
}

const std::vector<uint8_t>& pngFile() {
  static const std::vector<uint8_t> file = [] {
    std::vector<uint8_t> out;
    tamsel::encodePng(scene().data(), kWidth, kHeight, false, 6, out);
    return out;
  }();
  return file;
}

const std::vector<uint8_t>& jpegFile() {
  static const std::vector<uint8_t> file = [] {
    std::vector<uint8_t> out;
    tamsel::encodeJpeg(scene().data(), kWidth, kHeight, 90, out);
    return out;
  }();
  return file;
}

// The unfilters of the processor's best level, as start-up binds them.
tamsel::PrimitiveLevel bestLevel() {
  const tamsel::ProcessorFeatures features = tamsel::detectProcessor();
  // Strongest level first, because the first available one is returned; with neither on offer the
  // reference form is used.
  for (auto level : {tamsel::PrimitiveLevel::Avx2, tamsel::PrimitiveLevel::Sse2}) {
    if (tamsel::primitiveLevelAvailable(features, level)) return level;
  }
  return tamsel::PrimitiveLevel::Reference;
}

void decodeIntoLayer(benchmark::State& state, tamsel::MediaKind kind, const std::vector<uint8_t>& file,
                     tamsel::PrimitiveLevel level = bestLevel()) {
  tamsel::Runtime rt;
  tamsel::bindPngUnfilterTable(rt.graphics.pngUnfilters, level);
  for (auto _ : state) {
    tamsel::Layer image;
    const int result = tamsel::decodeImage(rt, image, kind, file.data(), file.size(), "bench");
    benchmark::DoNotOptimize(image.pixels);
    // The pixels are freed before the result is looked at, so a failed decode goes through the
    // same clean-up; free accepts null.
    std::free(image.pixels);
    if (result != 0) {
      state.SkipWithError("decoding failed");
      break;
    }
  }
  state.counters["file_bytes"] = static_cast<double>(file.size());
}

void BM_PngIntoLayer(benchmark::State& state) { decodeIntoLayer(state, tamsel::MediaKind::Png, pngFile()); }
// Differs from BM_PngIntoLayer only in the unfilter level. Where bestLevel finds no vector level,
// both do the same work.
void BM_PngIntoLayerPlainUnfilters(benchmark::State& state) {
  decodeIntoLayer(state, tamsel::MediaKind::Png, pngFile(), tamsel::PrimitiveLevel::Reference);
}

void BM_PngIntoLayerThroughLibpng(benchmark::State& state) {
  const std::vector<uint8_t>& file = pngFile();
  tamsel::Runtime rt;
  for (auto _ : state) {
    tamsel::Layer image;
    const int result = tamsel::decodePngWithLibpng(rt, image, file.data(), file.size(), "bench");
    benchmark::DoNotOptimize(image.pixels);
    std::free(image.pixels);
    if (result != 0) {
      state.SkipWithError("decoding failed");
      break;
    }
  }
}

// Each byte is widened to unsigned 32 bits first, since a bare byte would promote to signed int
// before the shift by 24. The bytes 00 00 01 02 give 258.
uint32_t bigEndian32(const uint8_t* p) { return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3]; }

// The image data of the file's IDAT chunks, joined.
std::vector<uint8_t> imageData(const std::vector<uint8_t>& file) {
  std::vector<uint8_t> data;
  // Offset 8 skips the PNG signature. A chunk is a 4-byte length, a 4-byte type, the data and a
  // 4-byte checksum, so the next one lies 12 + length further: IHDR at 8 with 13 data bytes leads
  // to 33. After the final IEND chunk nothing remains and the loop ends.
  for (size_t at = 8; at + 12 <= file.size();) {
    const uint32_t length = bigEndian32(file.data() + at);
    if (std::memcmp(file.data() + at + 4, "IDAT", 4) == 0) {
      // A PNG may split its single zlib stream over several IDAT chunks, so the pieces are joined
      // without their headers and checksums before inflating.
      data.insert(data.end(), file.begin() + at + 8, file.begin() + at + 8 + length);
    }
    at += 12 + length;
  }
  return data;
}

void BM_BareLibdeflateOfPngData(benchmark::State& state) {
  const std::vector<uint8_t> data = imageData(pngFile());
  libdeflate_decompressor* decompressor = libdeflate_alloc_decompressor();
  for (auto _ : state) {
    // Each row carries a leading filter byte: (1280 * 4 + 1) * 720 = 3687120 bytes. With null for
    // the produced size, libdeflate reports success only if the stream fills exactly this many.
    const size_t size = (static_cast<size_t>(kWidth) * 4 + 1) * kHeight;
    std::unique_ptr<uint8_t[]> rows(new uint8_t[size]);
    if (libdeflate_zlib_decompress(decompressor, data.data(), data.size(), rows.get(), size, nullptr) !=
        LIBDEFLATE_SUCCESS) {
      state.SkipWithError("libdeflate failed");
      break;
    }
    benchmark::DoNotOptimize(rows.get());
  }
  libdeflate_free_decompressor(decompressor);
}
void BM_JpegIntoLayer(benchmark::State& state) { decodeIntoLayer(state, tamsel::MediaKind::Jpeg, jpegFile()); }

struct MemoryReader {
  const uint8_t* data;
  size_t position;
};

void readPngBytes(png_structp png, png_bytep out, png_size_t count) {
  auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
  std::memcpy(out, reader->data + reader->position, count);
  reader->position += count;
}

void BM_BareLibpng(benchmark::State& state) {
  const std::vector<uint8_t>& file = pngFile();
  for (auto _ : state) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    MemoryReader reader{file.data(), 0};
    // libpng keeps the address of the reader, so it has to outlive the last png_read_row.
    png_set_read_fn(png, &reader, readPngBytes);
    png_read_info(png, info);
    const size_t stride = png_get_rowbytes(png, info);
    std::unique_ptr<uint8_t[]> pixels(new uint8_t[stride * kHeight]);
    for (int32_t y = 0; y < kHeight; ++y) png_read_row(png, pixels.get() + y * stride, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    benchmark::DoNotOptimize(pixels.get());
  }
}

void BM_BareLibjpeg(benchmark::State& state) {
  const std::vector<uint8_t>& file = jpegFile();
  for (auto _ : state) {
    jpeg_decompress_struct info;
    jpeg_error_mgr errors;
    // The error manager must be in place before jpeg_create_decompress, which may already report
    // through it.
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, file.data(), file.size());
    jpeg_read_header(&info, TRUE);
    jpeg_start_decompress(&info);
    // The output dimensions are settled by jpeg_start_decompress; with three RGB components a row
    // is 1280 * 3 = 3840 bytes.
    const size_t stride = static_cast<size_t>(info.output_width) * info.output_components;
    std::unique_ptr<uint8_t[]> pixels(new uint8_t[stride * info.output_height]);
    while (info.output_scanline < info.output_height) {
      JSAMPROW row = pixels.get() + info.output_scanline * stride;
      jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    benchmark::DoNotOptimize(pixels.get());
  }
}

BENCHMARK(BM_BareLibpng)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngIntoLayer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngIntoLayerPlainUnfilters)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngIntoLayerThroughLibpng)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareLibdeflateOfPngData)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareLibjpeg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegIntoLayer)->Unit(benchmark::kMillisecond);

}  // namespace
