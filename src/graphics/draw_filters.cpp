// The per-pixel colour filters. Brightness and negative run through the kernel
// table (they have vector forms); the others are per-pixel arithmetic, tone through
// one table per channel.

#include <algorithm>

#include "graphics/draw_operations.h"

namespace tamsel {
namespace {

uint8_t* rowAt(uint8_t* pixels, size_t stride, int32_t y) { return pixels + static_cast<size_t>(y) * stride; }

template <class PerPixel>
void eachPixel(uint8_t* pixels, size_t stride, int32_t width, int32_t rows, const PerPixel& perPixel) {
  for (int32_t y = 0; y < rows; ++y) {
    uint8_t* row = rowAt(pixels, stride, y);
    for (int32_t x = 0; x < width; ++x) perPixel(row + static_cast<size_t>(x) * 4);
  }
}

// c + floor((255 - c) * up / 128) - floor(c * down / 128), up and down from the
// channel's byte t of the tone.
void toneTable(int t, uint8_t* table) {
  // At most one of the two is nonzero, and t = 128 leaves the channel unchanged. For t = 192, up
  // is 64 and c = 100 becomes 100 + 77 = 177.
  const int up = t >= 128 ? t - 128 : 0;
  const int down = t <= 128 ? 128 - t : 0;
  for (int c = 0; c < 256; ++c) table[c] = static_cast<uint8_t>(c + (255 - c) * up / 128 - c * down / 128);
}

// p = 128 changes nothing, and p = 0 moves each channel all the way to the mean g.
void saturate(uint8_t* px, int p) {
  const int g = (px[0] + px[1] + px[2]) / 3;
  if (p < 128) {
    for (int ch = 0; ch < 3; ++ch) px[ch] = static_cast<uint8_t>(px[ch] + (((g - px[ch]) * (128 - p)) >> 7));
    return;
  }
  // The gain shrinks until no channel leaves 0..255.
  int k = p - 128;
  // For 200, 100, 60 and p = 228, g is 120 and k starts at 100. The first channel would reach 262,
  // so k drops to 55 * 128 / 80 = 88, and the result is 255, 86, 18. A channel only overshoots
  // when its distance is nonzero, so the divisions are defined.
  for (int ch = 0; ch < 3; ++ch) {
    const int c = px[ch], distance = c - g;
    const int v = c + ((distance * k) >> 7);
    if (v > 255) k = std::min(k, (255 - c) * 128 / distance);
    else if (v < 0) k = std::min(k, -128 * c / distance);
  }
  // Written in a second pass because the gain must be final, and equal for the three channels,
  // before a pixel changes.
  for (int ch = 0; ch < 3; ++ch) px[ch] = static_cast<uint8_t>(px[ch] + (((px[ch] - g) * k) >> 7));
}

// Y = (117 blue + 601 green + 306 red) * 1024.
void sepia(uint8_t* px) {
  // The weights add up to 1024, so y is the brightness scaled by 1048576. A grey of 100 becomes
  // blue 55, green 99, red 117. y is taken before the bytes are overwritten.
  const int64_t y = (117 * px[0] + 601 * px[1] + 306 * px[2]) * int64_t{1024};
  px[0] = static_cast<uint8_t>(std::max<int64_t>((y - 46347025) / 1048576, 0));
  px[1] = static_cast<uint8_t>(std::max<int64_t>((y - 287585) / 1048576, 0));
  px[2] = static_cast<uint8_t>(std::min<int64_t>((y + 18748416) >> 20, 255));
}

}  // namespace

// Works in place on the calling thread and keeps the alpha byte in each case.
void applyColourFilter(const DrawContext& context, ColourFilter filter, int64_t p, uint8_t* pixels, size_t stride,
                       int32_t width, int32_t rows) {
  if (width <= 0 || rows <= 0) return;
  switch (filter) {
    case ColourFilter::Brightness:
      for (int32_t y = 0; y < rows; ++y) context.kernels->brightnessRow(rowAt(pixels, stride, y), width, static_cast<int>(p));
      return;
    case ColourFilter::Negative:
      for (int32_t y = 0; y < rows; ++y) context.kernels->negativeRow(rowAt(pixels, stride, y), width);
      return;
    case ColourFilter::Threshold: {
      // Comparing the sum with 3 * p avoids a division: for p = 100, a sum of 299 turns black and
      // 300 white.
      const int64_t limit = 3 * p;
      eachPixel(pixels, stride, width, rows, [&](uint8_t* px) {
        const uint8_t v = px[0] + px[1] + px[2] >= limit ? 255 : 0;
        px[0] = px[1] = px[2] = v;
      });
      return;
    }
    case ColourFilter::Tone: {
      uint8_t tables[3][256];
      // The low byte of p drives blue, the next green, the third red.
      for (int ch = 0; ch < 3; ++ch) toneTable(static_cast<int>((p >> (8 * ch)) & 0xFF), tables[ch]);
      eachPixel(pixels, stride, width, rows, [&](uint8_t* px) {
        for (int ch = 0; ch < 3; ++ch) px[ch] = tables[ch][px[ch]];
      });
      return;
    }
    case ColourFilter::Saturation:
      eachPixel(pixels, stride, width, rows, [&](uint8_t* px) { saturate(px, static_cast<int>(p)); });
      return;
    case ColourFilter::Sepia:
      eachPixel(pixels, stride, width, rows, sepia);
      return;
  }
}

}  // namespace tamsel
