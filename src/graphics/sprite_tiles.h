#pragma once
// The two GPU layer features, done in software while GPU drawing is active: the
// sprite paste keeps a copy of a layer's pixels, cut into power-of-two texture
// tiles, in another layer; that layer's capture draws its tiles onto an opaque
// black screen-sized picture with its opacity and blend mode, and takes the picture
// as its pixels. Without GPU drawing both do nothing.

#include <cstdint>
#include <vector>

namespace tamsel {

struct Runtime;
struct Layer;
struct TreeNode;

// At most this many tiles along each side of a pasted layer.
constexpr int kMaxSpriteTilesPerSide = 32;

// Cuts `extent` pixels into tile sides, first to last: each the largest power of two
// from 8192 (or `largestSide` when smaller) down to 16 that fits what is left, 16
// for a rest below 16. False when more than 32 tiles would be needed; `rest` is then
// what the first 32 left over.
bool splitIntoTileSides(int64_t extent, int32_t largestSide, std::vector<int32_t>& sides, int64_t& rest);

// Copies the source's pixels into tiles held by the destination, replacing its
// earlier tiles. Too many columns show "TXNUM Overflow Error.", too many rows
// "TYNUM Overflow Error. SX = %d, SY = %d, mRest = %d" (source width, height and the
// rows left over); the destination's tiles then stay as they were. A source without
// pixels pastes nothing.
void pasteSprite(Runtime& rt, const Layer& source, Layer& destination);

// The layer's tiles drawn onto a new buffer of the main window's screen size,
// cleared to 0xFF000000, at the layer's first two GPU placement values (hundredths
// of a pixel, rounded to the nearest pixel), with its opacity and blend mode; the
// buffer becomes the layer's pixels and its area is marked. 0, or -1 after a
// reported allocation failure.
int captureLayer(Runtime& rt, TreeNode* node);

}  // namespace tamsel
