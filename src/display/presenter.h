#pragma once
// Software presentation: each frame, the display layer of every window is put on
// screen, scaled into the presentation buffer when the main window's presentation
// size differs from the game screen (full screen, maximized, freely resized).

#include "display/pixel_view.h"

namespace tamsel {

struct Runtime;

// A window's display layer as the presenter reads it.
struct DisplayLayerView {
  PixelView pixels;
  bool visible = false;
  bool changed = false;         // composed anew since the last present
  bool presentRectEmpty = true; // nothing to present this frame
};

// The display layer of `window`, false when the window has none.
bool displayLayerOf(Runtime& rt, int window, DisplayLayerView& view);

// Windows 0..3 in order; called once per frame after composing.
void presentWindows(Runtime& rt);

// A hidden window (or one without a visible display layer) that showed something
// is painted black once; a changed display layer is presented.
void presentWindow(Runtime& rt, int window);

// Puts `layer` (the window's whole display layer) on screen by the window's mode:
// scaled into the presentation buffer and shown 1:1 at the letterbox offset, shown
// stretched by the desktop (Unscaled in full screen), or shown 1:1 as it is.
void presentLayer(Runtime& rt, int window, const PixelView& layer);

// Presents the whole display layer again (the desktop lost the window's content).
void repaint(Runtime& rt, int window);

}  // namespace tamsel
