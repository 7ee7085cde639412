#pragma once
// Layers: 32-bit pixel buffers with a position, a size and drawing attributes,
// held as the payload of the nodes of the layer tree (graphics/node_tree.h).
//
// Pixel buffer: one pixel is 4 bytes in memory order blue, green, red, alpha (a
// little-endian 0xAARRGGBB); rows run top-down with a stride of exactly width * 4
// bytes. A buffer of width x height pixels holds width * 4 * height + width * 4 + 4
// bytes: the image, one spare row and 4 spare bytes, so a filter may read one pixel
// to the right of or one row below the last image pixel. Pixel (x, y) starts at
// pixels + (y * width + x) * 4. Alpha counts only when `useAlpha` is set.
//
// The display layer of a window (DisplayWindow::displayLayer, "W0" for the main
// window) is a group layer: after composeWindows its buffer holds the composed
// screen, and `presentRect` the area recomposed since the last presentation (the
// whole layer after `presentAll`). The presenter reads `pixels`, `width`, `height`
// and `presentRect`; the frame resets the dirty state after presenting.
//
// Ownership: a record belongs to the nodes that refer to it (`refCount`); its
// buffer belongs to the record and is released with it (std::free). Layers are
// changed only by the thread that runs the frames, and read by the blend workers
// only while that thread waits for them.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/node_tree.h"

namespace tamsel {

struct Runtime;

// The colour every fully transparent pixel of a loaded image is rewritten to.
constexpr uint32_t kTransparentPixel = 0x00808080u;
constexpr int32_t kMaxLayerWidth = 8192;

// An inclusive rectangle (left, top, right, bottom).
struct LayerRect {
  int64_t left = 0, top = 0, right = 0, bottom = 0;
};
// The empty present rectangle the frame leaves behind.
constexpr LayerRect kEmptyPresentRect{999999999, 999999999, -999999999, -999999999};

// One tile of a sprite paste: a copy of the source pixels at (x, y) of the source,
// width x height of them (stride width * 4). The tile's texture side is a power of
// two at least this size; only these pixels are drawn.
struct SpriteTile {
  int32_t x = 0, y = 0, width = 0, height = 0;
  std::vector<uint8_t> pixels;
};

struct Layer {
  uint8_t displayRef = 0;        // a window uses this layer as its display layer
  uint8_t otherRef = 0;          // one further holder keeps `otherHolder` pointing here
  int32_t dirtyCount = 0;        // dirty marks since the last presentation
  LayerRect presentRect;         // recomposed since the last presentation (own pixels)
  LayerRect dirtyRect;           // to be recomposed from the children (own pixels)
  uint8_t needsCompose = 0;      // dirtyRect is valid and pending
  uint8_t presentAll = 0;        // the next presentation covers the whole layer
  std::string maskLayerName;     // path of the mask layer, "" for none
  int64_t refCount = 1;          // nodes referring to this record
  int64_t x = 0, y = 0;          // top-left pixel in the parent's buffer
  int32_t width = 1, height = 1;
  int16_t opacity = 256;         // 0 invisible .. 256 opaque (may hold any value; clamped when drawn)
  int16_t maskLevel = 256;       // threshold of the mask; 0 hides the layer when a mask is named
  int16_t maskSoftness = 0;      // width of the soft edge of the mask threshold
  uint8_t useAlpha = 0;          // the alpha byte of each pixel weights the blend
  uint8_t blendMode = 0;         // BlendMode 0..18 (may hold any value; clamped when drawn)
  uint8_t visible = 1;
  uint8_t* pixels = nullptr;     // null until an image or a size is given
  uint8_t changed = 0;           // something here or below changed since the last presentation
  uint8_t keepBuffer = 0;        // a smaller scaling result goes into the existing buffer
  void** otherHolder = nullptr;  // the further holder's pointer, cleared by destroyLayer

  // Parameters of the GPU layer features (capture and sprite paste). The compositor
  // ignores them; the capture reads the first two, the rest are stored for the
  // commands that set and copy them.
  int64_t gpuPlacement[6] = {};  // [0], [1]: where the capture draws the tiles, in hundredths of a pixel
  float gpuReals[3] = {};
  int32_t gpuLevel = 128;        // 0..256
  int32_t gpuColour = 0x808080;  // 0..0x1000000
  uint8_t gpuFlag = 0;
  std::string gpuText;
  int16_t gpuShaderParameter = 0;  // 0..256
  // The last sprite paste into this layer, drawn by its capture; released with the
  // record.
  std::vector<SpriteTile> spriteTiles;
  uint8_t spriteTilesUseAlpha = 0;  // the pasted source's useAlpha
};

// The record of a node (its payload), or null.
inline Layer* layerOf(const TreeNode* node) { return node ? node->payloadAs<Layer>() : nullptr; }

// Bytes of a buffer for width x height pixels (image, spare row, 4 spare bytes).
inline uint64_t pixelBufferBytes(int32_t width, int32_t height) {
  return static_cast<uint64_t>(width) * 4 * static_cast<uint64_t>(height) + static_cast<uint64_t>(width) * 4 + 4;
}

// A zero-filled record with the defaults above, linked to `node`; null after
// reporting 100010.
Layer* createLayerRecord(Runtime& rt, TreeNode* node);

// Links an existing record to another node (both then show the same pixels and
// attributes) and counts the reference.
void shareLayer(TreeNode* node, Layer* layer);

// Creates the group node at the normalised `path` of the layer tree with its record,
// a cleared buffer of width x height, a whole-layer dirty rectangle (`needsCompose`
// and `presentAll` set), and marks it with markLayerArea. Null after a reported
// failure (a node already created stays in the tree, without a buffer).
Layer* createGroupLayer(Runtime& rt, std::string_view path, int32_t width, int32_t height, int64_t priority);

// Grows or allocates a buffer for width x height pixels from `old` (or null);
// `name` names the layer or file in the message. Returns the buffer, or null after
// reporting:
//   width above 8192: "ＣＧサイズが大きすぎます。X=%d, Y=%d" and 100010;
//   a negative size or no memory: "メモリ確保エラーです。[%s](%d, %d)" and 104030
//   (100010 when `forImageFile`).
// On failure `old` has been released as well, so the caller stores the result into
// `pixels` either way. The bytes are not cleared.
uint8_t* allocatePixels(Runtime& rt, uint8_t* old, int32_t width, int32_t height, std::string_view name,
                        bool forImageFile = false);

// After a layer's position, size, image or visibility changed: for the node and each
// ancestor in turn, the node's rectangle (x, y, x + width - 1, y + height - 1, using
// the low 32 bits of x and y) dirties its parent P when it starts inside P (x <
// P.width, y < P.height) and its right and bottom are not negative: P.changed is set,
// and the rectangle either starts P's dirty rectangle (P.dirtyCount 0 or
// P.needsCompose clear; the count goes up) or is added to it. Levels where it does
// not start inside are skipped.
void markChildArea(TreeNode* node);

// After a group layer is created, resized or moved: for the node and each ancestor,
// `changed` and `needsCompose` are set, the dirty count goes up, and the dirty
// rectangle becomes (0, 0, x + width - 1, y + height - 1) when the count was 0, else
// is extended to include (x, y, x + width - 1, y + height - 1).
void markLayerArea(TreeNode* node);

// The whole layer is to be recomposed and presented.
void markWhole(Layer& layer);

// Clears the window and holder references of the record, unlinks and frees the node
// and drops the node's reference to the record; the last reference frees the record
// and its buffer. The node's children are not visited (see destroyLayerTree).
void destroyLayer(Runtime& rt, TreeNode* node);

// Destroys every descendant of `node`, children before parents, then `node`.
void destroyLayerTree(Runtime& rt, TreeNode* node);

// Frees a whole tree with its records, touching nothing outside it (the runtime's
// teardown).
void freeLayerTree(TreeNode* root);

// After presentation: every layer of the tree below and including `root`, in
// sibling order, gets dirtyCount 0, changed 0, needsCompose 0 and an empty present
// rectangle.
void resetDirtyState(TreeNode* root);

}  // namespace tamsel
