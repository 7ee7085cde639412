#pragma once
// Dragging a window by its drag layer: the hit test the backend asks about points
// of a window's client area.

#include "display/pixel_view.h"
#include "platform/platform.h"

namespace tamsel {

struct Runtime;

// The drag area: a left press on a pixel of the drag layer that is not black moves
// the window. `layer.x`, `layer.y` is the layer's origin in the window; x, y a point
// in the window's logical coordinates.
bool dragTest(const PixelView& layer, int x, int y);

// The drag layer named by the script, false while none is set.
bool dragLayerOf(Runtime& rt, PixelView& layer);

// The hit test the backend calls for a point of a window's client area (context: the
// Runtime).
HitTestResult dragHitTest(void* context, int window, int x, int y);

}  // namespace tamsel
