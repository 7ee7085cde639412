// The drawing command's argument rules and the order in which its selectors are
// examined; the work itself is in draw_placement.cpp, layer_scale.cpp and the
// draw_* files.

#include "graphics/layer_draw.h"

#include <algorithm>
#include <string>

#include "app/runtime.h"
#include "graphics/compositor.h"
#include "graphics/draw_placement.h"
#include "graphics/glyphs.h"
#include "graphics/layer.h"
#include "graphics/layer_scale.h"
#include "graphics/node_tree.h"
#include "graphics/sprite_tiles.h"
#include "resource/error_report.h"
#include "shared/message_codes.h"

namespace tamsel {
namespace {

// Largest side in pixels accepted for a scaling result, itself included.
constexpr int64_t kLargestScaledSize = 8192;

struct Command {
  Runtime& rt;
  const LayerDrawRequest& request;
  DrawLayers layers;

  int64_t p() const { return request.value(kDrawParameter, 0); }

  // Returns -1 so that a caller can report and leave in one expression; `selector` is also the
  // index of the argument's name for the message.
  int fail(uint32_t code, int selector) {
    reportAt(rt, code, true, request.commandName, request.names[static_cast<size_t>(selector)]);
    return -1;
  }

  // P within 0..maximum, else 101000.
  bool parameterWithin(int64_t maximum) {
    const int64_t value = p();
    if (value >= 0 && value <= maximum) return true;
    reportAt(rt, kOutOfRangeCode, true, request.commandName, request.names[kDrawParameter], value, 0, maximum);
    return false;
  }

  // A single given edge is enough to count as a rectangle; operations that work on the whole layer
  // use this to reject one.
  bool hasRectangle() const {
    return request.has(kDrawLeft) || request.has(kDrawTop) || request.has(kDrawRight) || request.has(kDrawBottom);
  }

  // The rectangle limited to the source layer; empty when right < left or bottom < top.
  PixelRect rectangle() const {
    const Layer& s = *layers.source;
    // Each edge is limited on its own and is inclusive. With a source 100 wide, left 90 and right
    // 150 become 90 and 99, a width of 10; left 60 and right 40 would give -19 and are raised to
    // 0. Missing edges default to the full layer.
    const int64_t x0 = std::clamp<int64_t>(request.value(kDrawLeft, 0), 0, s.width - 1);
    const int64_t y0 = std::clamp<int64_t>(request.value(kDrawTop, 0), 0, s.height - 1);
    const int64_t x1 = std::clamp<int64_t>(request.value(kDrawRight, s.width - 1), 0, s.width - 1);
    const int64_t y1 = std::clamp<int64_t>(request.value(kDrawBottom, s.height - 1), 0, s.height - 1);
    return PixelRect{static_cast<int32_t>(x0), static_cast<int32_t>(y0), static_cast<int32_t>(std::max<int64_t>(x1 - x0 + 1, 0)),
                     static_cast<int32_t>(std::max<int64_t>(y1 - y0 + 1, 0))};
  }

  bool drawable() const { return layers.source->pixels && layers.source->width > 0 && layers.source->height > 0; }

  int crop(CropWork work, ColourFilter filter = ColourFilter::Negative) {
    const PixelRect r = rectangle();
    // Nothing to draw counts as success, so the command returns 0 without a message.
    if (!drawable() || r.width <= 0 || r.height <= 0) return 0;
    return cropAndPlace(rt, layers, r, CropOperation{work, filter, p()});
  }

  // The value is passed in instead of read from P, because the fill operations take it from their
  // own selector.
  int inPlace(InPlaceWork work, int64_t value) {
    const PixelRect r = rectangle();
    if (!drawable() || r.width <= 0 || r.height <= 0) return 0;
    return drawInPlace(rt, layers, r, work, value);
  }

  // P is checked first, so a value out of range is reported even when there is nothing to draw.
  int filter(ColourFilter f, int64_t maximum) { return parameterWithin(maximum) ? crop(CropWork::Filter, f) : -1; }

  int scale(int selector) {
    const Layer& s = *layers.source;
    // These edges are not limited to the source layer, unlike those of rectangle().
    const int64_t x0 = request.value(kDrawLeft, 0), y0 = request.value(kDrawTop, 0);
    const int64_t x1 = request.value(kDrawRight, s.width - 1), y1 = request.value(kDrawBottom, s.height - 1);
    // The nearest mode insists on whole-pixel sizes: a missing width or height counts as 0 and is
    // reported, even if the size in hundredths is given.
    if (selector == kDrawScaleNearest) {
      for (int id : {kDrawScaleWidth, kDrawScaleHeight}) {
        if (!sizeWithin(id, request.value(id, 0))) return -1;
      }
    }
    ScaleRequest r;
    // Source edges are in hundredths of a pixel. The finer argument wins, otherwise the
    // whole-pixel edge is multiplied: on a source 640 wide without a right edge, 639 becomes
    // 63900.
    r.left = request.value(kDrawScaleLeft, 100 * x0);
    r.top = request.value(kDrawScaleTop, 100 * y0);
    r.right = request.value(kDrawScaleRight, 100 * x1);
    r.bottom = request.value(kDrawScaleBottom, 100 * y1);
    r.widthHundredths = request.value(kDrawScaleWidthHundredths, 100 * request.value(kDrawScaleWidth, 0));
    r.heightHundredths = request.value(kDrawScaleHeightHundredths, 100 * request.value(kDrawScaleHeight, 0));
    // The division truncates, so 99 hundredths count as 0 pixels and are rejected, while 819299
    // still count as 8192 and pass.
    if (!sizeWithin(kDrawScaleWidth, r.widthHundredths / 100) || !sizeWithin(kDrawScaleHeight, r.heightHundredths / 100)) {
      return -1;
    }
    const int64_t value = request.value(selector, 0);
    switch (selector) {
      case kDrawScaleNearest: r.mode = 10; break;
      // The method gives the base and the selector's value is added to it: bilinear with 1 is mode
      // 21. The value is not held within its ten, so bilinear with 15 gives 35, the same as
      // bicubic with 5.
      case kDrawScaleBilinear: r.mode = static_cast<int>(std::clamp<int64_t>(20 + value, 0, 99)); break;
      case kDrawScaleBicubic: r.mode = static_cast<int>(std::clamp<int64_t>(30 + value, 0, 99)); break;
      case kDrawScaleReduce: r.mode = static_cast<int>(std::clamp<int64_t>(40 + value, 0, 99)); break;
      // Lanczos, the one scaling selector without a case of its own.
      default: r.mode = static_cast<int>(std::clamp<int64_t>(50 + value, 0, 99)); break;
    }
    return scaleLayer(rt, layers.sourceNode, layers.destinationNode, r);
  }

  bool sizeWithin(int id, int64_t pixels) {
    if (pixels >= 1 && pixels <= kLargestScaledSize) return true;
    reportAt(rt, kOutOfRangeCode, true, request.commandName, request.names[static_cast<size_t>(id)], pixels, 1,
             kLargestScaledSize);
    return false;
  }

  int rotate() {
    if (hasRectangle()) return fail(kRotateWithRectangleCode, kDrawRotate);
    // Just the selector values 1 and 2 reach rotateLayer; the others return 0.
    const int64_t kind = 10 + request.value(kDrawRotate, 0);
    // Both kinds find the same pixels here; other kinds draw nothing.
    if ((kind != 11 && kind != 12) || !drawable()) return 0;
    return rotateLayer(rt, layers, p());
  }

  // Selectors 1..20 of the order: the first present one decides. 1: handled (with
  // `result`), 0: none present.
  bool exclusiveOperation(int& result) {
    // When several scaling selectors are present, their order in this list decides, not their
    // order in the command.
    for (int s : {kDrawScaleNearest, kDrawScaleBilinear, kDrawScaleBicubic, kDrawScaleReduce, kDrawScaleLanczos}) {
      if (request.has(s)) {
        result = drawable() ? scale(s) : 0;
        return true;
      }
    }
    // The comma operator stores the outcome in `result` and then returns true; the lines below use
    // the same form.
    if (request.has(kDrawRotate)) return result = rotate(), true;
    if (request.has(kDrawSaturation)) return result = filter(ColourFilter::Saturation, 256), true;
    if (request.has(kDrawTone)) return result = filter(ColourFilter::Tone, 0xFFFFFF), true;
    if (request.has(kDrawSepia)) return result = filter(ColourFilter::Sepia, 0xFFFFFF), true;
    if (request.has(kDrawBrightness)) return result = filter(ColourFilter::Brightness, 256), true;
    if (request.has(kDrawThreshold)) {
      result = parameterWithin(256) ? inPlace(InPlaceWork::Threshold, p()) : -1;
      return true;
    }
    if (request.has(kDrawFlip)) return result = parameterWithin(1) ? crop(CropWork::Flip) : -1, true;
    if (request.has(kDrawMirror)) return result = parameterWithin(1) ? crop(CropWork::Mirror) : -1, true;
    if (request.has(kDrawMosaic)) {
      // The rectangle is checked before P, so with both wrong the rectangle error is the one
      // reported.
      result = hasRectangle() ? fail(kMosaicWithRectangleCode, kDrawMosaic)
               : parameterWithin(256) ? crop(CropWork::Mosaic) : -1;
      return true;
    }
    if (request.has(kDrawBlur)) return result = parameterWithin(256) ? crop(CropWork::Blur) : -1, true;
    if (request.has(kDrawShuffle)) {
      result = hasRectangle() ? fail(kShuffleWithRectangleCode, kDrawShuffle)
               : parameterWithin(256) ? crop(CropWork::Shuffle) : -1;
      return true;
    }
    if (request.has(kDrawNegative)) return result = filter(ColourFilter::Negative, 1), true;
    // The fills take their value from their own selector, and no range check is made on it here.
    if (request.has(kDrawFillColour)) return result = inPlace(InPlaceWork::FillColour, request.value(kDrawFillColour, 0)), true;
    if (request.has(kDrawFillAlpha)) return result = inPlace(InPlaceWork::FillAlpha, request.value(kDrawFillAlpha, 0)), true;
    if (request.has(kDrawFillPixel)) return result = inPlace(InPlaceWork::FillPixel, request.value(kDrawFillPixel, 0)), true;
    return false;
  }

  int transfer(int selector) {
    if (!layers.destination) return fail(kTransferWithoutDestinationCode, selector);
    // Here left and top are the position handed to the transfer, not the edges of a source
    // rectangle.
    const int64_t x = request.value(kDrawLeft, 0), y = request.value(kDrawTop, 0);
    Layer& d = *layers.destination;
    const Layer& s = *layers.source;
    const DrawContext context = drawContextOf(rt);
    switch (selector) {
      case kDrawPasteOver:
      case kDrawPasteOverScaled:
        // An invisible source ends the plain paste before the destination's useAlpha is switched
        // on. The scaled paste has no such shortcut.
        if (selector == kDrawPasteOver && s.opacity == 0) return 0;
        pasteOver(context, d, s, x, y, selector == kDrawPasteOverScaled);
        // Lets the destination's alpha bytes count when it is composed; the mark that follows
        // makes that happen.
        d.useAlpha = 1;
        markChildArea(layers.destinationNode);
        return 0;
      case kDrawCrossFade: {
        if (!layers.second) return fail(kTransferWithoutDestinationCode, selector);
        // P from 0 to 255 maps to weights 1 to 256. A P of -1 gives 0, and larger values stay at
        // 256.
        const int32_t weight = static_cast<int32_t>(std::clamp<int64_t>(p() + 1, 0, 256));
        crossFade(context, *layers.second, s, d, x, y, weight);
        // The flag and the mark go to the second destination here, not to the first as in the
        // other transfers.
        layers.second->useAlpha = 1;
        markChildArea(layers.secondNode);
        return 0;
      }
      default:
        differenceMask(d, s, x, y, selector == kDrawEqualityMask);
        d.useAlpha = 1;
        markChildArea(layers.destinationNode);
        return 0;
    }
  }

  // Selectors 22..33 of the order (after the text selectors).
  int laterOperation() {
    // The first selector present in list order decides, and the groups below are not reached after
    // it.
    for (int s : {kDrawPasteOver, kDrawPasteOverScaled, kDrawCrossFade, kDrawDifferenceMask, kDrawEqualityMask}) {
      if (request.has(s)) return transfer(s);
    }
    if (request.has(kDrawTrim)) {
      if (!parameterWithin(15)) return -1;
      return drawable() ? trimLayer(rt, layers, p()) : 0;
    }
    if (request.has(kDrawMargins)) {
      if (!drawable()) return 0;
      // The four edge arguments are passed on as given, defaulting to 0 and not limited to the
      // source layer.
      return extendCanvas(rt, layers, request.value(kDrawLeft, 0), request.value(kDrawTop, 0),
                          request.value(kDrawRight, 0), request.value(kDrawBottom, 0));
    }
    for (int s : {kDrawCopyWithAttributes, kDrawCopy}) {
      if (!request.has(s)) continue;
      if (!layers.destination) return fail(kCopyWithoutDestinationCode, s);
      const PixelRect r = rectangle();
      if (!drawable() || r.width <= 0 || r.height <= 0) return 0;
      return copyToDestination(rt, layers, r, s == kDrawCopyWithAttributes);
    }
    for (int s : {kDrawSwap, kDrawSwapWithAttributes}) {
      if (!request.has(s)) continue;
      if (hasRectangle()) return fail(kSwapWithRectangleCode, s);
      if (!layers.destination) return fail(kSwapWithoutDestinationCode, s);
      swapLayers(layers, s == kDrawSwapWithAttributes);
      return 0;
    }
    // Without a destination the sprite paste does nothing, and the command still returns 0.
    if (request.has(kDrawSpritePaste) && layers.destination) pasteSprite(rt, *layers.source, *layers.destination);
    return 0;
  }

  // The destination path's layer, created as an image layer when missing. 0, or -1
  // after a reported error.
  int destination(const std::string& path, TreeNode*& node) {
    std::string normalised;
    const int groupFlag = resolvePath(rt, path, treeBasePath(rt, TreeBase::Layers), false, normalised);
    if (groupFlag < 0) return -1;
    if (groupFlag == kMatchGroup) {
      reportAt(rt, kGroupDestinationCode, true, path);
      return -1;
    }
    // A null result from findNode can mean "not there" or "failed". Comparing the stop flag before
    // and after tells them apart: a stop newly set during the search is a failure, while one set
    // earlier is not blamed on it.
    const bool stopBefore = rt.app.stop;
    node = findNode(rt, rt.graphics.layerRoot, normalised, kMatchNonGroup);
    if (!node && rt.app.stop && !stopBefore) return -1;
    if (node && layerOf(node)) return 0;
    if (!node) node = createNode(rt, rt.graphics.layerRoot, normalised, kMatchNonGroup, 1);
    // Also reached for an existing node without a record. The new record has the defaults, 1 x 1
    // and no pixels, until an operation gives it an image.
    if (!node || !createLayerRecord(rt, node)) return -1;
    return 0;
  }

  // The source layer: 1 found, 0 none (nothing to do), -1 after a reported error.
  int source() {
    std::string normalised;
    const int groupFlag =
        resolvePath(rt, request.paths[0], treeBasePath(rt, TreeBase::Layers), false, normalised);
    if (groupFlag < 0) return -1;
    const bool stopBefore = rt.app.stop;
    TreeNode* node = findNode(rt, rt.graphics.layerRoot, normalised, groupFlag);
    if (!node && rt.app.stop && !stopBefore) return -1;
    // layerOf accepts null, so a missing node and a node without a record both end here.
    if (!layerOf(node)) return 0;
    layers.sourceNode = node;
    layers.source = layerOf(node);
    // A group's buffer holds the result of its last composition, so it is marked whole and
    // composed now, before any operation reads its pixels.
    if (groupFlag == kMatchGroup) {
      markWhole(*layers.source);
      markLayerArea(node);
      if (composeLayer(rt, node, true) < 0) return -1;
    }
    return 1;
  }

  // Each character of argument 5 in the chosen style slot, from (argument 6,
  // argument 7) rightwards, thickened by P.
  int drawText() {
    // A text string without kDrawText ends the command with -1, before any later selector is
    // examined.
    if (!request.has(kDrawText)) return -1;
    const int64_t slotValue = rt.graphics.drawTextStyleSlot;
    // A slot number outside the table falls back to slot 0.
    const int slot = slotValue >= 0 && slotValue < kTextStyleSlots ? static_cast<int>(slotValue) : 0;
    const TextStyle& style = rt.graphics.glyphs.styles[static_cast<size_t>(slot)];
    const auto thickness = static_cast<int32_t>(request.value(kDrawParameter, 0));
    int64_t x = request.value(kDrawLeft, 0);
    const int64_t y = request.value(kDrawTop, 0);
    const std::string& text = request.text;
    // The loop has no step of its own: nextCharacter has to move `pos` past the character it
    // returns.
    for (size_t pos = 0; pos < text.size();) {
      const uint16_t character = nextCharacter(text, pos);
      // drawGlyph's return value is the advance, so each character starts where the previous one
      // ended; y stays fixed.
      x += drawGlyph(rt, slot, character, style.colour, style.colour2, style.glyphWidth, style.glyphHeight, style.bold,
                     style.smooth, thickness, x, y, style.fillMode, layers.sourceNode);
    }
    return 0;
  }

  int run() {
    const int found = source();
    // No source layer (0) and a reported error (-1) both end the command before any destination is
    // created.
    if (found <= 0) return found;
    if (request.has(kDrawDestination)) {
      if (destination(request.paths[1], layers.destinationNode) < 0) return -1;
      layers.destination = layerOf(layers.destinationNode);
    }
    if (request.has(kDrawSecondDestination)) {
      if (destination(request.paths[2], layers.secondNode) < 0) return -1;
      layers.second = layerOf(layers.secondNode);
    }
    // Marks the area the destinations cover now, since an operation may change their size or image
    // afterwards.
    if (layers.destinationNode) markChildArea(layers.destinationNode);
    if (layers.secondNode) markChildArea(layers.secondNode);

    int result = 0;
    // An exclusive operation ends the command here, so a text style or text given along with it is
    // not processed.
    if (exclusiveOperation(result)) return result;
    // Stored before the text is drawn, so a style chosen in this command applies to its own text.
    if (request.has(kDrawTextStyle)) rt.graphics.drawTextStyleSlot = static_cast<int32_t>(request.value(kDrawTextStyle, 0));
    if (request.has(kDrawTextString) && drawText() < 0) return -1;
    return laterOperation();
  }
};

bool hasTransfer(const LayerDrawRequest& r) {
  return r.has(kDrawPasteOver) || r.has(kDrawPasteOverScaled) || r.has(kDrawCrossFade) ||
         r.has(kDrawDifferenceMask) || r.has(kDrawEqualityMask);
}

}  // namespace

int layerDraw(Runtime& rt, const LayerDrawRequest& request) {
  Command command{rt, request, {}};
  const int result = command.run();
  // Runs after failures too. A chosen style slot therefore carries over to the next command just
  // when this one names a transfer selector; otherwise it returns to slot 0.
  if (!hasTransfer(request)) rt.graphics.drawTextStyleSlot = 0;
  return result;
}

}  // namespace tamsel
