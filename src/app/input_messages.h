#pragma once
// The window procedure shared by all engine windows: what each desktop event does
// to the input latches, the window records and the display state.

#include "display/pixel_view.h"
#include "platform/platform.h"

namespace tamsel {

struct Runtime;

// Key bindings that stand in for the desktop's window menu: Alt+Enter switches
// between full screen and a window; Alt+Backspace is the window menu's
// "ウィンドウサイズ初期化" item (menu command 30001 to the script).
constexpr int kWindowSizeResetCommand = 30001;

void handleWindowEvent(Runtime& rt, const PlatformEvent& event);

// Handles every event the backend has queued.
void handlePendingWindowEvents(Runtime& rt);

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
