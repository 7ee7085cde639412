#pragma once
// Scaling a rectangle of a layer to a new size with one of eight filters, chosen by
// a mode number:
//   10  nearest neighbour (the presentation scaler), whole pixels
//   21  sharpened bilinear (the presentation scaler), hundredths of a pixel
//   31  bicubic, cubic convolution with a = -1, positions in 1/256 pixel
//   41  reduction by four bilinear samples per destination pixel
//   42  reduction by eight point samples
//   43  reduction by four point samples
//   44  integer box reduction (the presentation's box-downscale job)
//   51  Lanczos-2, positions in 1/256 pixel
//
// The position of destination column i is, per mode (S the rectangle's width in
// pixels, W the destination width; rows the same with T and H):
//   31, 51: X[i] = (S * floor(65536 i / W)) >> 8, i < W, in 1/256 pixel
//   41:     X[i] = (S * floor(65536 i / (2W))) >> 8, i < 2W, in 1/256 pixel
//   42:     X[i] = floor(i S / (4W)), i < 4W, whole pixels
//   43:     X[i] = floor(i S / (2W)), i < 2W, whole pixels
// Destination column c starts at X[c], X[2c] or X[4c]. The covered columns begin
// after the last column whose start (whole part) plus x0 is negative and end at the
// first one whose start reaches the source width; rows likewise. Everything outside
// the covered rows and columns is transparent black (0), and so is every pixel a
// mode leaves undrawn: an unknown mode, a reduction asked to enlarge, an empty or
// absurd rectangle, and the last two rows and last column of mode 41.

#include <cstdint>

#include "graphics/draw_context.h"

namespace tamsel {

struct Runtime;
struct TreeNode;

// The source rectangle (inclusive, hundredths of a pixel) and destination size
// (hundredths) of one scaling, with its mode.
struct ScaleRequest {
  int64_t left = 0, top = 0, right = 0, bottom = 0;
  int64_t widthHundredths = 0, heightHundredths = 0;
  int mode = 0;
};

// Writes the scaled image, width x height = the request's size / 100, into `dst`
// (stride width x 4) from a source of srcWidth x srcHeight pixels with the layer
// buffer's spare row and bytes.
void scalePixels(const DrawContext& context, uint8_t* dst, const uint8_t* src, int32_t srcWidth, int32_t srcHeight,
                 const ScaleRequest& request);

// Scales the source layer's rectangle into the destination layer (or, without one,
// into the source layer itself). The destination's buffer is reused when it has
// exactly the new size, or when it has keepBuffer and is larger in both directions
// (the rows then have the new width as stride); otherwise a new buffer replaces the
// old one and the destination takes the source's useAlpha. The receiving layer is
// marked before and after. 0, or -1 after a reported allocation failure (the layer
// keeps its buffer). A source without pixels changes nothing.
int scaleLayer(Runtime& rt, TreeNode* sourceNode, TreeNode* destinationNode, const ScaleRequest& request);

}  // namespace tamsel
