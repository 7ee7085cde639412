/*
 * Decides for a point of a window whether pressing there drags it. The backend calls dragHitTest,
 * which looks up the drag layer anew each time, maps main-window points to the game screen and
 * lets dragTest read the pixel. The context pointer must stay a live Runtime while the hit test is
 * registered.
 */
#include "display/window_drag.h"

#include "app/runtime.h"
#include "graphics/layer.h"

namespace tamsel {
namespace {

bool validWindow(int index) { return index >= 0 && index < kWindowCount; }

}  // namespace

bool dragTest(const PixelView& layer, int x, int y) {
  if (!layer.pixels || x < 0 || y < 0 || x >= layer.width || y >= layer.height) return false;
  const int px = x - layer.x, py = y - layer.y;
  if (px < 0 || py < 0 || px >= layer.width || py >= layer.height) return false;
  const uint8_t* p = layer.pixels + static_cast<size_t>(py) * layer.stride + static_cast<size_t>(px) * 4;
  // The fourth byte is ignored, so a coloured pixel counts even with zero alpha.
  return (p[0] | (p[1] << 8) | (p[2] << 16)) != 0;
}

bool dragLayerOf(Runtime& rt, PixelView& view) {
  const TreeNode* node = rt.app.input.dragLayer;
  const Layer* layer = layerOf(node);
  if (!layer || !layer->pixels) return false;
  // The layer's origin in the window: its position plus its ancestors' below the root.
  int64_t x = 0, y = 0;
  for (const TreeNode* n = node; n && n->parent; n = n->parent) {
    // Nodes without a layer add nothing, but the climb goes on: a layer at (10, 5) inside one at
    // (100, 50) ends at (110, 55).
    if (const Layer* l = layerOf(n)) {
      x += l->x;
      y += l->y;
    }
  }
  view = {layer->pixels, layer->width, layer->height, layer->width * 4, static_cast<int32_t>(x), static_cast<int32_t>(y)};
  return true;
}

HitTestResult dragHitTest(void* context, int window, int x, int y) {
  Runtime& rt = *static_cast<Runtime*>(context);
  PixelView layer;
  if (!validWindow(window) || !dragLayerOf(rt, layer)) return HitTestResult::Normal;
  int64_t lx = x, ly = y;
  if (window == 0) {
    // Client pixels to the game screen, as the input snapshot maps the pointer.
    const DisplayState& d = rt.display;
    const DisplayWindow& w = d.windows[0];
    lx -= d.letterboxX;
    ly -= d.letterboxY;
    // Skipped for an empty presentation size, which would divide by zero.
    if (d.presentWidth > 0 && d.presentHeight > 0 && (d.presentWidth != w.width || d.presentHeight != w.height)) {
      // Multiplying first keeps precision: 720 in a 1440-wide image of a 640-wide game gives 320.
      lx = lx * w.width / d.presentWidth;
      ly = ly * w.height / d.presentHeight;
    }
  }
  return dragTest(layer, static_cast<int>(lx), static_cast<int>(ly)) ? HitTestResult::Draggable
                                                                       : HitTestResult::Normal;
}

}  // namespace tamsel
