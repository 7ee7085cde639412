#pragma once
// The pixel work of the layer drawing operations, on plain images: `pixels` with
// `stride` bytes per row, 32-bit pixels (bytes blue, green, red, alpha). Unless a
// routine says otherwise every pixel keeps its own alpha byte. Each family lives in
// its own file (draw_filters, draw_geometry, draw_rotate, draw_blur, draw_mosaic,
// draw_shuffle, draw_fills, draw_transfers).

#include <cstddef>
#include <cstdint>

#include "graphics/draw_context.h"

namespace tamsel {

struct Layer;

// --- per-pixel colour filters (draw_filters.cpp), on width x rows pixels ---------
enum class ColourFilter : uint8_t { Saturation, Tone, Sepia, Brightness, Threshold, Negative };
void applyColourFilter(const DrawContext& context, ColourFilter filter, int64_t p, uint8_t* pixels, size_t stride,
                       int32_t width, int32_t rows);

// --- geometry (draw_geometry.cpp) -------------------------------------------------
// Copies the rectangle (x, y, width x height) of a source with `srcStride` into dst
// (stride width x 4); `mirror` takes each row's pixels from the mirrored source row
// (column srcWidth - 1 - column), `flip` takes output row k from source row
// height - 1 - k (counted from the rectangle's top: rows y .. y + height - 1).
void copyRectangle(uint8_t* dst, const uint8_t* src, size_t srcStride, int32_t srcWidth, int32_t x, int32_t y,
                   int32_t width, int32_t height, bool mirror, bool flip);
// The bounding box of the pixels with alpha not 0; false when there is none.
bool opaqueBounds(const uint8_t* pixels, int32_t width, int32_t height, int32_t& left, int32_t& top,
                  int32_t& right, int32_t& bottom);

// --- rotation (draw_rotate.cpp) ----------------------------------------------------
// dst (width x height, stride width x 4) := src turned by `angle` degrees
// (counter-clockwise on screen for positive angles; any value, folded into 0..359).
void rotatePixels(const DrawContext& context, uint32_t* dst, const uint32_t* src, int32_t width, int32_t height,
                  int64_t angle);
// The angle in 0..359 that a rotation by `angle` uses.
int32_t foldAngle(int64_t angle);

// --- blur (draw_blur.cpp) ------------------------------------------------------------
// Separable box blur of width x rows pixels in place, rows first; with useAlpha the
// alpha bytes are averaged too, else kept.
void blurPixels(const DrawContext& context, uint8_t* pixels, size_t stride, int32_t width, int32_t rows,
                int32_t radius, bool useAlpha);

// --- mosaic (draw_mosaic.cpp) -------------------------------------------------------
// Blocks of `block` x `block` pixels over width x rows pixels; block boundaries fall
// at columns and rows congruent to (originX, originY) modulo `block`. Each block's
// colour bytes become their truncated mean; alpha is kept per pixel.
void mosaicPixels(uint8_t* pixels, size_t stride, int32_t width, int32_t rows, int32_t block, int64_t originX,
                  int64_t originY);

// --- shuffle (draw_shuffle.cpp) -----------------------------------------------------
// The pixel generator: state := state * 214013 + 2531011; output (state >> 16) & 0x7FFF.
uint32_t nextPixelRandom(uint32_t& state);
// p / 2 passes of 2 x 2 cell shuffles over the whole image (stride width x 4).
void shufflePixels(uint8_t* pixels, int32_t width, int32_t height, int64_t p, uint32_t& state);

// --- fills (draw_fills.cpp) ---------------------------------------------------------
void fillPixels(uint8_t* pixels, size_t stride, int32_t width, int32_t rows, uint32_t value);
void fillAlpha(uint8_t* pixels, size_t stride, int32_t width, int32_t rows, uint8_t alpha);

// --- transfers (draw_transfers.cpp) ---------------------------------------------------
// The source layer placed at (x, y) of the destination, clipped to both.
struct TransferArea {
  int32_t sourceX = 0, sourceY = 0;  // first source pixel
  int32_t destinationX = 0, destinationY = 0;
  int32_t width = 0, height = 0;     // 0 when nothing overlaps
};
TransferArea transferArea(const Layer& source, const Layer& destination, int64_t x, int64_t y);
// Paste over (28), or with the destination's alpha scaled by its opacity first (29).
void pasteOver(const DrawContext& context, Layer& destination, const Layer& source, int64_t x, int64_t y,
               bool scaleDestinationAlpha);
// Cross-fade (30): `into` at (x, y) := source + (first - source) * w >> 8 per byte, with
// `first` read at the same source coordinates (transparent black outside it).
void crossFade(const DrawContext& context, Layer& into, const Layer& source, const Layer& first, int64_t x,
               int64_t y, int32_t weight);
// Difference (31) and equality (32) masks.
void differenceMask(Layer& destination, const Layer& source, int64_t x, int64_t y, bool keepEqual);

}  // namespace tamsel
