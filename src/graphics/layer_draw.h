#pragma once
// The layer drawing command's work: one operation on a source layer, chosen by the
// first selector argument present, with an optional destination (and a second one
// for the cross-fade). The command handler (commands/layer_draw_command.cpp) reads
// the arguments into a LayerDrawRequest; everything else happens here.

#include <array>
#include <cstdint>
#include <string>

namespace tamsel {

struct Runtime;

// Argument ids, as the command's definition numbers them.
enum LayerDrawArgument : int {
  kDrawSource = 0,
  kDrawDestination = 1,
  kDrawSecondDestination = 2,
  kDrawParameter = 4,  // P, evaluated by the handler
  kDrawText = 5,
  kDrawLeft = 6,
  kDrawTop = 7,
  kDrawRight = 8,
  kDrawBottom = 9,
  kDrawScaleWidth = 10,
  kDrawScaleHeight = 11,
  kDrawScaleLeft = 12,  // 12..15: the scaling rectangle in hundredths
  kDrawScaleTop = 13,
  kDrawScaleRight = 14,
  kDrawScaleBottom = 15,
  kDrawScaleWidthHundredths = 16,
  kDrawScaleHeightHundredths = 17,
  kDrawScaleNearest = 18,
  kDrawScaleBilinear = 19,
  kDrawScaleBicubic = 20,
  kDrawScaleReduce = 21,
  kDrawScaleLanczos = 22,
  kDrawRotate = 23,
  kDrawSaturation = 25,
  kDrawTone = 26,
  kDrawSepia = 27,
  kDrawPasteOver = 28,
  kDrawPasteOverScaled = 29,
  kDrawCrossFade = 30,
  kDrawDifferenceMask = 31,
  kDrawEqualityMask = 32,
  kDrawTrim = 33,
  kDrawMargins = 34,
  kDrawBrightness = 35,
  kDrawThreshold = 36,
  kDrawFlip = 37,
  kDrawMirror = 38,
  kDrawMosaic = 39,
  kDrawBlur = 40,
  kDrawShuffle = 41,
  kDrawNegative = 42,
  kDrawFillColour = 43,
  kDrawFillAlpha = 44,
  kDrawFillPixel = 45,
  kDrawTextStyle = 46,
  kDrawTextString = 47,
  kDrawCopyWithAttributes = 48,
  kDrawCopy = 49,
  kDrawSwap = 50,
  kDrawSwapWithAttributes = 51,
  kDrawSpritePaste = 52,
  kDrawArgumentCount = 53,
};

struct LayerDrawRequest {
  std::string commandName;                            // for messages
  std::array<std::string, kDrawArgumentCount> names;  // argument names, for messages
  std::array<bool, kDrawArgumentCount> present{};
  std::array<int64_t, kDrawArgumentCount> values{};   // numeric arguments (P included)
  std::array<std::string, 3> paths;                   // source, destination, second destination
  std::string text;                                   // argument 5

  bool has(int id) const { return present[static_cast<size_t>(id)]; }
  int64_t value(int id, int64_t fallback) const { return has(id) ? values[static_cast<size_t>(id)] : fallback; }
};

// Carries out one command: 0, or -1 after a reported error (range errors of P and
// of the scaling size 101000, a group destination 101291, rectangle arguments where
// none are allowed 101281..101284, missing destinations 101296..101298, an empty
// canvas, allocation failures). A missing source layer does nothing and succeeds.
// The text operations: 46 chooses the text style slot, 47 draws argument 5 into the
// source layer (without argument 5 the command fails).
int layerDraw(Runtime& rt, const LayerDrawRequest& request);

}  // namespace tamsel
