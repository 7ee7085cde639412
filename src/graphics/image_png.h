#pragma once
// The two PNG decoders behind decodePng (image_decode.h). The direct decoder takes
// the common images (8 bits per sample, not interlaced, grey, grey with alpha, RGB,
// RGBA or palette) when every chunk it must read is sound, and gives the same pixels
// as libpng set up as the engine sets it up; everything else goes to libpng, which
// then also decides every failure, so both forms report alike.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "graphics/layer.h"

namespace tamsel {

struct Runtime;

// Returned by decodePngDirect for a file it leaves to libpng: nothing has been
// reported; the layer may have been given the size and buffer that libpng gives
// it before reading the image data.
constexpr int kPngNotTaken = 1;

// kDecodeOk, kDecodeReported (allocation), or kPngNotTaken.
int decodePngDirect(Runtime& rt, Layer& image, const uint8_t* data, size_t size, std::string_view name);

// Through libpng, for every kind of PNG: kDecodeOk, kDecodeFailed or kDecodeReported.
int decodePngWithLibpng(Runtime& rt, Layer& image, const uint8_t* data, size_t size, std::string_view name);

}  // namespace tamsel
