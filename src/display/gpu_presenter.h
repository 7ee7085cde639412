#pragma once
// GPU presentation of the main window: the composed game screen goes into one
// power-of-two texture and is drawn as one quad scaled to the window by the card's
// sharpening filter. Any failure hands the window back to software presentation for
// the rest of the run, with one message to the player.

#include <cstdint>

#include "app/settings.h"
#include "display/pixel_view.h"
#include "platform/area_gpu.h"

namespace tamsel {

struct Runtime;
struct DisplayState;

// The quad (client pixels) that scales a gw x gh game held in a TW x TH texture into
// the main window: in full screen and maximized by the scale kind (width-fitted,
// height-fitted, stretched) or centred at the presentation size (unscaled and whole
// multiples); windowed at the presentation size from the top-left corner.
GpuQuad gpuQuad(const DisplayState& d, ScaleMode mode, int32_t gw, int32_t gh, int32_t textureWidth,
                int32_t textureHeight);

// At start-up, when the drawing method asks for the card: opens the main window on
// the GPU area, or falls back (message shown). Otherwise nothing.
void startGpuPresenter(Runtime& rt);

// Presents the main window's picture through the card; rows [firstRow, endRow)
// changed since the last present. A lost context or a geometry change rebuilds the
// card's side first. False when the card failed: presentation is software from now
// on and the caller presents this picture in software.
bool presentThroughGpu(Runtime& rt, const PixelView& picture, int32_t firstRow, int32_t endRow);

// Shut-down: gives the main window back to the video area.
void stopGpuPresenter(Runtime& rt);

}  // namespace tamsel
