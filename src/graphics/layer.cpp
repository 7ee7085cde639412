/*
 * Manages the pixel records attached to the layer tree: creating and sharing them, sizing their
 * buffers, noting which areas need recomposing, and taking them down again. Several nodes may
 * refer to one record, so teardown counts references and frees the buffer with the last one. Dirty
 * marks travel upwards from a node to the root, each level widening a rectangle until
 * resetDirtyState clears the tree. The marks use the position and size stored at the time of the
 * call, so a caller that moves a layer has to mark it before the change as well as after it.
 */
#include "graphics/layer.h"

#include <cstdlib>
#include <new>
#include <string>

#include "app/runtime.h"
#include "platform/text_encoding.h"
#include "resource/error_report.h"
#include "shared/message_codes.h"
#include "shared/text_format.h"
#include "shared/engine_texts.h"

namespace tamsel {
namespace {


// The detail text (a UTF-8 format) goes to a plain message box before the coded
// message.
void showDetail(Runtime& rt, std::string_view format, std::initializer_list<FormatArg> args) {
  showPlainMessage(rt, "", formatText(format, args));
}

// The edges are inclusive and summed in 64 bits, so a position near the 32-bit limit does not
// overflow: x 10 with width 5 covers 10..14. A width of 0 gives a right edge one less than the
// left.
LayerRect rectangleOf(const Layer& layer) {
  const int64_t x = static_cast<int32_t>(layer.x);
  const int64_t y = static_cast<int32_t>(layer.y);
  return {x, y, x + layer.width - 1, y + layer.height - 1};
}

// Grows to the bounding box, so the gap between two distant areas is included: (0, 0, 9, 9) with
// (90, 90, 99, 99) becomes (0, 0, 99, 99).
void unite(LayerRect& into, const LayerRect& r) {
  if (r.left < into.left) into.left = r.left;
  if (r.top < into.top) into.top = r.top;
  if (r.right > into.right) into.right = r.right;
  if (r.bottom > into.bottom) into.bottom = r.bottom;
}

// The node's share of its record; the last one frees the record and its buffer.
void dropRecord(TreeNode* node) {
  Layer* layer = layerOf(node);
  // Cleared before the count is lowered, so the node does not keep a pointer to a record that may
  // be freed next.
  node->payload = nullptr;
  if (layer && --layer->refCount <= 0) {
    std::free(layer->pixels);
    delete layer;
  }
}

// Clears the window and holder references a record's flags announce, then drops the
// node's share of the record.
void dropReferences(Runtime& rt, TreeNode* node) {
  Layer* layer = layerOf(node);
  if (layer && layer->displayRef) {
    for (DisplayWindow& window : rt.display.windows) {
      // Compares records, not nodes: a window whose display node is another node sharing this
      // record is cleared too.
      if (window.displayLayer && layerOf(window.displayLayer) == layer) window.displayLayer = nullptr;
    }
    layer->displayRef = 0;
  }
  if (rt.app.input.dragLayer == node) rt.app.input.dragLayer = nullptr;
  if (layer && layer->otherRef) {
    if (layer->otherHolder) *layer->otherHolder = nullptr;
    layer->otherHolder = nullptr;
    layer->otherRef = 0;
  }
  // Comes last because the steps above still read the record, which may be gone afterwards.
  dropRecord(node);
}

}  // namespace

Layer* createLayerRecord(Runtime& rt, TreeNode* node) {
  Layer* layer = new (std::nothrow) Layer;
  if (!layer) {
    reportOutOfMemory(rt);
    return nullptr;
  }
  // The new record starts with a refCount of 1, which stands for this node. An earlier payload
  // would be overwritten without being dropped, so the node must not have one yet.
  node->payload = layer;
  return layer;
}

void shareLayer(TreeNode* node, Layer* layer) {
  node->payload = layer;
  ++layer->refCount;
}

Layer* createGroupLayer(Runtime& rt, std::string_view path, int32_t width, int32_t height, int64_t priority) {
  TreeNode* node = createNode(rt, rt.graphics.layerRoot, path, kMatchGroup, priority);
  if (!node) return nullptr;
  Layer* layer = createLayerRecord(rt, node);
  if (!layer) return nullptr;
  layer->width = width;
  layer->height = height;
  layer->pixels = allocatePixels(rt, nullptr, width, height, node->name);
  if (!layer->pixels) return nullptr;
  // The byte count includes the spare row and the 4 spare bytes, so these are cleared too: 2 x 2
  // pixels take 16 + 8 + 4 = 28 bytes.
  rt.graphics.primitives.zeroBytes(layer->pixels, pixelBufferBytes(width, height));
  markWhole(*layer);
  markLayerArea(node);
  return layer;
}

uint8_t* allocatePixels(Runtime& rt, uint8_t* old, int32_t width, int32_t height, std::string_view name,
                        bool forImageFile) {
  if (width > kMaxLayerWidth) {
    std::free(old);
    showDetail(rt, engineText(EngineText::ImageTooLarge, rt.app.language), {width, height});
    reportOutOfMemory(rt);
    return nullptr;
  }
  uint8_t* buffer = nullptr;
  if (width >= 0 && height >= 0) {
    const uint64_t bytes = pixelBufferBytes(width, height);
    // A null `old` makes realloc allocate afresh. When realloc fails it leaves `old` allocated,
    // and a negative size never gets here, so the failure branch below has to free it in both
    // cases.
    if (bytes <= SIZE_MAX) buffer = static_cast<uint8_t*>(std::realloc(old, static_cast<size_t>(bytes)));
  }
  if (!buffer) {
    std::free(old);
    showDetail(rt, engineText(EngineText::MemoryAllocation, rt.app.language), {cp932ToUtf8(name), width, height});
    if (forImageFile) reportOutOfMemory(rt);
    else report(rt, kAllocationFailedCode, true, name);
    return nullptr;
  }
  return buffer;
}

void markChildArea(TreeNode* node) {
  for (TreeNode* current = node; current && current->parent; current = current->parent) {
    const Layer* child = layerOf(current);
    Layer* parent = layerOf(current->parent);
    if (!child || !parent) continue;
    const LayerRect r = rectangleOf(*child);
    // An overlap test with inclusive edges: a child at x -5 with width 5 ends at -1 and is
    // skipped, while width 6 reaches column 0 and marks the parent. Skipping one level does not
    // end the walk.
    if (!(r.left < parent->width && r.top < parent->height && r.right >= 0 && r.bottom >= 0)) continue;
    parent->changed = 1;
    // With needsCompose clear, the stored rectangle is a leftover and must be replaced, not
    // extended.
    if (parent->dirtyCount == 0 || !parent->needsCompose) {
      parent->dirtyRect = r;
      parent->needsCompose = 1;
      ++parent->dirtyCount;
    } else {
      unite(parent->dirtyRect, r);
    }
  }
}

void markLayerArea(TreeNode* node) {
  // Unlike markChildArea, this marks the node's own record as well and makes no overlap test.
  for (TreeNode* current = node; current; current = current->parent) {
    Layer* layer = layerOf(current);
    if (!layer) continue;
    const LayerRect r = rectangleOf(*layer);
    layer->changed = 1;
    if (layer->dirtyCount == 0) layer->dirtyRect = {0, 0, r.right, r.bottom};
    else unite(layer->dirtyRect, r);
    layer->needsCompose = 1;
    ++layer->dirtyCount;
  }
}

// Leaves dirtyCount alone, so a markLayerArea that follows at count 0 replaces this rectangle.
void markWhole(Layer& layer) {
  layer.dirtyRect = {0, 0, layer.width - 1, layer.height - 1};
  layer.needsCompose = 1;
  layer.presentAll = 1;
}

void destroyLayer(Runtime& rt, TreeNode* node) {
  // Must run while the node still has its payload, since the references are found through the
  // record.
  dropReferences(rt, node);
  unlinkNode(node);
  freeNode(node);
}

void destroyLayerTree(Runtime& rt, TreeNode* node) {
  destroyTree(node, [](void* context, TreeNode* n) { dropReferences(*static_cast<Runtime*>(context), n); }, &rt);
}

void freeLayerTree(TreeNode* root) {
  destroyTree(root, [](void*, TreeNode* n) { dropRecord(n); }, nullptr);
}

void resetDirtyState(TreeNode* root) {
  // Pre-order without recursion: script-built trees may be deep.
  TreeNode* node = root;
  while (node) {
    if (Layer* layer = layerOf(node)) {
      // presentAll is not among the fields reset here.
      layer->dirtyCount = 0;
      layer->changed = 0;
      layer->needsCompose = 0;
      layer->presentRect = kEmptyPresentRect;
    }
    if (node->firstChild) {
      node = node->firstChild;
      continue;
    }
    while (node != root && !node->next) node = node->parent;
    // After the climb the node is either the root, which ends the walk without visiting the root's
    // own siblings, or one with a next sibling to continue from.
    node = node == root ? nullptr : node->next;
  }
}

}  // namespace tamsel
