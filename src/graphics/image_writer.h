#pragma once
// Writing layer pixels (blue, green, red, alpha; rows top-down, stride width * 4)
// as image files: BMP, PNG and JPEG. The encoders build the file in memory; the
// file writers then create the file.

#include <cstdint>
#include <string>
#include <vector>

namespace tamsel {

struct Runtime;

// Results of the file writers.
constexpr int kWriteOk = 0;
constexpr int kWriteFileFailed = -1;   // the file could not be created or written: "File Create Error." shown
constexpr int kWriteEncodeFailed = -2; // the library failed, or there are no pixels; nothing shown

// 24 bits per pixel, uncompressed, rows bottom-up padded to 4 bytes, alpha dropped:
// a 14-byte file header ("BM", file size 54 + image bytes, two zero words, data
// offset 54) and a 40-byte information header (width, height, 1 plane, 24 bits,
// six zero fields).
std::vector<uint8_t> encodeBmp(const uint8_t* pixels, int32_t width, int32_t height);

// 8-bit RGBA, not interlaced, every row filter allowed, zlib level `level` (0..9,
// clamped), a gAMA chunk of 1/2.2. With `opaque` every alpha byte is written as
// 255 (the pixels themselves are left alone). False when the library fails.
bool encodePng(const uint8_t* pixels, int32_t width, int32_t height, bool opaque, int level,
               std::vector<uint8_t>& out);

// Baseline JPEG of the colour channels with the library's defaults and the given
// quality (1..100, clamped). False when the library fails.
bool encodeJpeg(const uint8_t* pixels, int32_t width, int32_t height, int quality, std::vector<uint8_t>& out);
// The same for one grey sample a pixel (rows of `width` bytes).
bool encodeJpegGrey(const uint8_t* samples, int32_t width, int32_t height, int quality, std::vector<uint8_t>& out);

// The file writers of the layer export: `pathUtf8` is a host path. PNG writes the
// alpha bytes only when `useAlpha` is set, else 255.
int writeBmpFile(Runtime& rt, const uint8_t* pixels, int32_t width, int32_t height, const std::string& pathUtf8);
int writePngFile(Runtime& rt, const uint8_t* pixels, int32_t width, int32_t height, bool useAlpha, int level,
                 const std::string& pathUtf8);
int writeJpegFile(Runtime& rt, const uint8_t* pixels, int32_t width, int32_t height, int quality,
                  const std::string& pathUtf8);

}  // namespace tamsel
