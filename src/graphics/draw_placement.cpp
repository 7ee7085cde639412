/*
 * Carries out operations on whole layers and gives the result to the receiving layer, which is the
 * destination when there is one and otherwise the source. Cropping, rotation and canvas resizing
 * allocate a new image, fill it from the source and pass it to placeImage, which frees the old
 * buffer and takes ownership of the new one. Since the receiver can be the source itself, the
 * source pixels must be read before that call. Fills and thresholds write straight into the
 * receiver's buffer, and swapping exchanges names and places while the buffers stay put. When an
 * allocation fails, -1 is returned before the receiver has changed.
 */
#include "graphics/draw_placement.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "app/runtime.h"
#include "graphics/layer.h"
#include "graphics/node_tree.h"
#include "resource/error_report.h"

namespace tamsel {
namespace {

const char kBadCanvasSizeMessage[] = "リサイズ後のサイズが不正です。";

TreeNode* receiverOf(const DrawLayers& l) { return l.destinationNode ? l.destinationNode : l.sourceNode; }

// The caller owns the image until placeImage takes it over, and has to check for null.
uint8_t* newImage(Runtime& rt, const DrawLayers& l, int32_t width, int32_t height) {
  return allocatePixels(rt, nullptr, width, height, receiverOf(l)->name);
}

// The image replaces the receiving layer's buffer; a destination other than the
// source takes the source's useAlpha.
void placeImage(const DrawLayers& l, uint8_t* image, int32_t width, int32_t height) {
  TreeNode* node = receiverOf(l);
  Layer* target = layerOf(node);
  // If the receiver is the source, this frees the pixels the image was made from, and the width
  // and height set below change the source too.
  std::free(target->pixels);
  target->pixels = image;
  target->width = width;
  target->height = height;
  if (target != l.source) target->useAlpha = l.source->useAlpha;
  markChildArea(node);
}

size_t strideOf(int32_t width) { return static_cast<size_t>(width) * 4; }

// The row step is the width of the whole layer, not of the rectangle, and the rectangle must lie
// inside the layer.
uint8_t* rectStart(uint8_t* pixels, int32_t width, const PixelRect& r) {
  return pixels + (static_cast<size_t>(r.y) * width + static_cast<size_t>(r.x)) * 4;
}

}  // namespace

int cropAndPlace(Runtime& rt, const DrawLayers& l, PixelRect r, const CropOperation& op) {
  const Layer& source = *l.source;
  uint8_t* image = newImage(rt, l, r.width, r.height);
  if (!image) return -1;
  // Mirror and Flip happen during this copy, so the switch below has no case for them; the other
  // works run on the finished copy.
  copyRectangle(image, source.pixels, strideOf(source.width), source.width, r.x, r.y, r.width, r.height,
                op.work == CropWork::Mirror, op.work == CropWork::Flip);
  const DrawContext context = drawContextOf(rt);
  const size_t stride = strideOf(r.width);
  switch (op.work) {
    case CropWork::Filter:
      applyColourFilter(context, op.filter, op.p, image, stride, r.width, r.height);
      break;
    case CropWork::Blur:
      blurPixels(context, image, stride, r.width, r.height, static_cast<int32_t>(std::max<int64_t>(op.p, 1)),
                 source.useAlpha != 0);
      break;
    // The origin is relative to the cropped image and can be negative: r.x = 60 with width 40
    // gives 50 - 60 = -10, which mosaicPixels folds into the first block.
    case CropWork::Mosaic:
      // Block boundaries meet at the middle of the layer.
      mosaicPixels(image, stride, r.width, r.height, static_cast<int32_t>(std::max<int64_t>(op.p, 1)),
                   (r.x + r.width) / 2 - r.x, (r.y + r.height) / 2 - r.y);
      break;
    case CropWork::Shuffle:
      // The generator state lives in the runtime and is advanced here, so the next shuffle
      // continues the sequence.
      shufflePixels(image, r.width, r.height, op.p, rt.graphics.pixelRandomState);
      break;
    default:
      break;
  }
  placeImage(l, image, r.width, r.height);
  return 0;
}

// With a separate destination the whole source is copied first, not just the rectangle, so the
// rectangle's coordinates hold for the receiver as well.
int drawInPlace(Runtime& rt, const DrawLayers& l, PixelRect r, InPlaceWork work, int64_t value) {
  TreeNode* node = receiverOf(l);
  Layer* target = layerOf(node);
  if (target != l.source) {
    uint8_t* image = newImage(rt, l, l.source->width, l.source->height);
    if (!image) return -1;
    std::memcpy(image, l.source->pixels, pixelBufferBytes(l.source->width, l.source->height));
    placeImage(l, image, l.source->width, l.source->height);
  }
  // Taken only now, because placeImage may just have replaced the receiver's buffer and width.
  uint8_t* start = rectStart(target->pixels, target->width, r);
  const size_t stride = strideOf(target->width);
  const bool whole = r.x == 0 && r.y == 0 && r.width == target->width && r.height == target->height;
  switch (work) {
    case InPlaceWork::Threshold:
      applyColourFilter(drawContextOf(rt), ColourFilter::Threshold, value, start, stride, r.width, r.height);
      break;
    case InPlaceWork::FillColour:
      // The top byte of value is dropped and the pixels become opaque: 0x123456 is written as
      // 0xFF123456.
      fillPixels(start, stride, r.width, r.height, (static_cast<uint32_t>(value) & 0xFFFFFFu) | 0xFF000000u);
      break;
    case InPlaceWork::FillAlpha: {
      const uint8_t alpha = static_cast<uint8_t>(value & 0xFF);
      fillAlpha(start, stride, r.width, r.height, alpha);
      // Alpha can be ignored only when the fill made every pixel opaque. After a partial fill the
      // pixels outside the rectangle may hold other alpha values, so useAlpha is set even for
      // alpha 255.
      target->useAlpha = alpha != 255 || !whole;
      break;
    }
    case InPlaceWork::FillPixel:
      fillPixels(start, stride, r.width, r.height, static_cast<uint32_t>(value));
      target->useAlpha = (static_cast<uint32_t>(value) >> 24) < 255 || !whole;
      break;
  }
  markChildArea(node);
  return 0;
}

int rotateLayer(Runtime& rt, const DrawLayers& l, int64_t angle) {
  const Layer& source = *l.source;
  uint8_t* image = newImage(rt, l, source.width, source.height);
  if (!image) return -1;
  rotatePixels(drawContextOf(rt), reinterpret_cast<uint32_t*>(image), reinterpret_cast<const uint32_t*>(source.pixels),
               source.width, source.height, angle);
  // Turns by 0 and 180 degrees cover the whole image with source pixels, so the source's setting
  // still holds. Other angles can leave transparent areas, which need alpha.
  const uint8_t useAlpha = foldAngle(angle) % 180 == 0 ? source.useAlpha : 1;
  placeImage(l, image, source.width, source.height);
  // Set after placeImage, which would otherwise leave the source's value in a separate
  // destination.
  layerOf(receiverOf(l))->useAlpha = useAlpha;
  return 0;
}

// Bits 1, 2, 4 and 8 of flags trim the right, left, bottom and top side. The bounds are inclusive:
// in a layer 100 wide with visible columns 10..59, flags 3 gives r.x = 10 and width 59 - 10 + 1 =
// 50.
int trimLayer(Runtime& rt, const DrawLayers& l, int64_t flags) {
  const Layer& source = *l.source;
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  PixelRect r{0, 0, source.width, source.height};
  // Without any visible pixel the layer stays as it is.
  if (opaqueBounds(source.pixels, source.width, source.height, left, top, right, bottom)) {
    const int32_t x1 = flags & 1 ? right : source.width - 1;
    const int32_t y1 = flags & 4 ? bottom : source.height - 1;
    r.x = flags & 2 ? left : 0;
    r.y = flags & 8 ? top : 0;
    r.width = x1 - r.x + 1;
    r.height = y1 - r.y + 1;
  }
  // The default operation is a plain copy, so a separate destination receives the image even when
  // nothing was trimmed.
  return cropAndPlace(rt, l, r, CropOperation{});
}

int extendCanvas(Runtime& rt, const DrawLayers& l, int64_t left, int64_t top, int64_t right, int64_t bottom) {
  const Layer& source = *l.source;
  const int64_t width = left + right + source.width, height = top + bottom + source.height;
  // Besides refusing empty canvases this keeps both sizes within int32, which the casts below rely
  // on.
  if (width <= 0 || height <= 0 || width > INT32_MAX || height > INT32_MAX) {
    showPlainMessage(rt, "", kBadCanvasSizeMessage);
    rt.app.stop = true;
    rt.app.fatalErrorSeen = true;
    return -1;
  }
  uint8_t* image = newImage(rt, l, static_cast<int32_t>(width), static_cast<int32_t>(height));
  if (!image) return -1;
  // The copy below may cover only part of the canvas, so all of it is made transparent first.
  fillPixels(image, strideOf(static_cast<int32_t>(width)), static_cast<int32_t>(width), static_cast<int32_t>(height),
             kTransparentPixel);
  // The old image at (left, top), clipped to the new canvas.
  const int64_t fromX = std::max<int64_t>(0, -left), fromY = std::max<int64_t>(0, -top);
  const int64_t toX = std::max<int64_t>(0, left), toY = std::max<int64_t>(0, top);
  // Limited by what is left of the source and by the room on the canvas. The result can be
  // negative: left -150 and right 100 on a source 100 wide give a canvas of 50 and -50 columns,
  // and the loop condition then skips the copy before the cast to size_t.
  const int64_t columns = std::min<int64_t>(source.width - fromX, width - toX);
  const int64_t rows = std::min<int64_t>(source.height - fromY, height - toY);
  for (int64_t k = 0; k < rows && columns > 0; ++k) {
    std::memcpy(image + ((toY + k) * width + toX) * 4, source.pixels + ((fromY + k) * source.width + fromX) * 4,
                static_cast<size_t>(columns) * 4);
  }
  // An added margin is transparent and needs alpha; pure cropping keeps the source's setting.
  const uint8_t useAlpha = left > 0 || top > 0 || right > 0 || bottom > 0 ? 1 : source.useAlpha;
  placeImage(l, image, static_cast<int32_t>(width), static_cast<int32_t>(height));
  layerOf(receiverOf(l))->useAlpha = useAlpha;
  return 0;
}

// A destination must be given. The rectangle becomes its new image, so its size changes to that of
// the rectangle.
int copyToDestination(Runtime& rt, const DrawLayers& l, PixelRect r, bool withAttributes) {
  if (cropAndPlace(rt, l, r, CropOperation{}) < 0) return -1;
  Layer& d = *l.destination;
  const Layer& s = *l.source;
  if (withAttributes && &d != &s) {
    d.visible = s.visible;
    d.opacity = s.opacity;
    d.x = s.x;
    d.y = s.y;
    d.maskLevel = s.maskLevel;
    d.maskSoftness = s.maskSoftness;
    d.blendMode = s.blendMode;
    d.useAlpha = s.useAlpha;
    d.maskLayerName = s.maskLayerName;
    d.gpuText = s.gpuText;
    // cropAndPlace marked the area before the position and visibility were changed, so it is
    // marked again.
    markChildArea(l.destinationNode);
  }
  return 0;
}

// Each node takes the other's name, priority and position but keeps its own pixels. A name
// therefore leads to the other picture afterwards, at the place and priority that name had before.
void swapLayers(const DrawLayers& l, bool withAttributes) {
  TreeNode* a = l.sourceNode;
  TreeNode* b = l.destinationNode;
  if (a == b) return;
  std::swap(a->name, b->name);
  std::swap(a->nameHash, b->nameHash);
  // Both priorities are read before either node moves, so the second move still uses the original
  // value of a.
  const int64_t priorityA = a->priority, priorityB = b->priority;
  moveNode(a, priorityB);
  moveNode(b, priorityA);
  Layer& s = *l.source;
  Layer& d = *l.destination;
  std::swap(s.x, d.x);
  std::swap(s.y, d.y);
  if (withAttributes) {
    std::swap(s.visible, d.visible);
    std::swap(s.opacity, d.opacity);
    std::swap(s.maskLevel, d.maskLevel);
    std::swap(s.maskSoftness, d.maskSoftness);
    std::swap(s.blendMode, d.blendMode);
  }
  markChildArea(a);
  markChildArea(b);
}

}  // namespace tamsel
