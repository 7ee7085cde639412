#pragma once
// Where the drawing operations put their results: a new image replaces the buffer
// of destination 1 when it is given, else the source's own buffer. Also the
// operations that work on whole layers (crop-and-filter, in-place filters, rotation,
// trim, canvas margins, copies, swaps).

#include <cstdint>

#include "graphics/draw_context.h"
#include "graphics/draw_operations.h"

namespace tamsel {

struct Runtime;
struct TreeNode;
struct Layer;

struct DrawLayers {
  TreeNode* sourceNode = nullptr;
  Layer* source = nullptr;
  TreeNode* destinationNode = nullptr;  // null when not given
  Layer* destination = nullptr;
  TreeNode* secondNode = nullptr;
  Layer* second = nullptr;
};

// A rectangle inside the source layer.
struct PixelRect {
  int32_t x = 0, y = 0, width = 0, height = 0;
};

// What a cropped image gets done to it before it is placed.
enum class CropWork : uint8_t { None, Mirror, Flip, Filter, Blur, Mosaic, Shuffle };
struct CropOperation {
  CropWork work = CropWork::None;
  ColourFilter filter = ColourFilter::Negative;
  int64_t p = 0;
};

// The rectangle's pixels, worked on, as the new image of the receiving layer
// (destination or source): 0 or -1 after a reported allocation failure.
int cropAndPlace(Runtime& rt, const DrawLayers& layers, PixelRect rect, const CropOperation& operation);

// Threshold and fills keep the layer's size: with a destination the source is copied
// into it first; then `work` runs on the rectangle of the receiving layer.
enum class InPlaceWork : uint8_t { Threshold, FillColour, FillAlpha, FillPixel };
int drawInPlace(Runtime& rt, const DrawLayers& layers, PixelRect rect, InPlaceWork work, int64_t value);

int rotateLayer(Runtime& rt, const DrawLayers& layers, int64_t angle);
int trimLayer(Runtime& rt, const DrawLayers& layers, int64_t flags);
// Margins may be negative (cropping); a size of 0 or less is refused with the
// message, and nothing changes.
int extendCanvas(Runtime& rt, const DrawLayers& layers, int64_t left, int64_t top, int64_t right, int64_t bottom);
// Copies the rectangle into the destination; `withAttributes` copies the drawing
// attributes as well.
int copyToDestination(Runtime& rt, const DrawLayers& layers, PixelRect rect, bool withAttributes);
void swapLayers(const DrawLayers& layers, bool withAttributes);

}  // namespace tamsel
