#include "display/presenter.h"

#include "app/runtime.h"
#include "display/menu_view.h"
#include "display/gpu_presenter.h"
#include "display/player_notice.h"
#include "graphics/scalers.h"
#include "graphics/layer.h"

#include <algorithm>

namespace tamsel {
namespace {

void show(Runtime& rt, int window, const uint8_t* pixels, int32_t width, int32_t height, int32_t stride, int32_t x,
          int32_t y, int32_t dstWidth, int32_t dstHeight) {
  PresentRequest request;
  request.pixels = pixels;
  request.width = width;
  request.height = height;
  request.stride = stride;
  request.dstX = x;
  request.dstY = y;
  request.dstWidth = dstWidth;
  request.dstHeight = dstHeight;
  rt.platform.backend->video->present(rt.platform, window, request);
}

void showOneToOne(Runtime& rt, int window, const PixelView& layer, int32_t x, int32_t y) {
  show(rt, window, layer.pixels, layer.width, layer.height, layer.stride, x, y, layer.width, layer.height);
}

// The whole layer into the presentation buffer, then 1:1 at the letterbox offset.
void scaleAndShow(Runtime& rt, const PixelView& layer, bool bilinear) {
  DisplayState& d = rt.display;
  PresentationBuffer& buffer = d.presentation;
  // Without a buffer (too large, or no memory) nothing is scaled; the scalers also
  // need the layer's rows packed.
  if (!buffer.valid || buffer.width != d.presentWidth || buffer.height != d.presentHeight ||
      layer.stride != layer.width * 4 || layer.width <= 0 || layer.height <= 0) {
    return;
  }
  ScaleContext context;
  context.tables = &d.scaleTables;
  context.pool = rt.graphics.workers.get();
  if (bilinear) {
    const int64_t farX = (static_cast<int64_t>(layer.width) - 1) * 100;
    const int64_t farY = (static_cast<int64_t>(layer.height) - 1) * 100;
    const int64_t dstW = static_cast<int64_t>(buffer.width) * 100, dstH = static_cast<int64_t>(buffer.height) * 100;
    // The vector row kernel runs split across the workers; without the processor
    // extensions allowed, one pass of the plain kernel.
    if (rt.settings.allowSse) {
      scaleBilinearThreaded(context, buffer.pixels.data(), layer.pixels, 0, 0, farX, farY, layer.width, layer.height,
                            dstW, dstH);
    } else {
      scaleBilinear(context, buffer.pixels.data(), layer.pixels, 0, 0, farX, farY, layer.width, layer.height, dstW,
                    dstH);
    }
  } else {
    scaleNearest(context, buffer.pixels.data(), layer.pixels, 0, 0, layer.width - 1, layer.height - 1, layer.width,
                 layer.height, buffer.width, buffer.height);
  }
  show(rt, 0, buffer.pixels.data(), buffer.width, buffer.height, buffer.width * 4, d.letterboxX, d.letterboxY,
       buffer.width, buffer.height);
}

// The rows of `picture` that changed since the card last took the main window's
// picture: the display layer's present rectangle, or all of them after a present
// that the card did not see or a picture that is not the layer's own (the notice).
void changedRows(Runtime& rt, const PixelView& picture, int32_t& first, int32_t& end) {
  DisplayState& d = rt.display;
  const Layer* layer = layerOf(d.windows[0].displayLayer);
  first = 0;
  end = picture.height;
  if (layer && layer->pixels == picture.pixels && !layer->presentAll && !d.gpuFullUpload) {
    first = static_cast<int32_t>(std::clamp<int64_t>(layer->presentRect.top, 0, picture.height));
    end = static_cast<int32_t>(std::clamp<int64_t>(layer->presentRect.bottom + 1, first, picture.height));
  }
  d.gpuFullUpload = !layer || layer->pixels != picture.pixels;
}

}  // namespace

bool displayLayerOf(Runtime& rt, int window, DisplayLayerView& view) {
  const Layer* layer = layerOf(rt.display.windows[window].displayLayer);
  if (!layer || !layer->pixels) return false;
  view.pixels = {layer->pixels, layer->width, layer->height, layer->width * 4, static_cast<int32_t>(layer->x),
                 static_cast<int32_t>(layer->y)};
  view.visible = layer->visible != 0;
  view.changed = layer->changed != 0;
  view.presentRectEmpty = !layer->presentAll && (layer->presentRect.right < layer->presentRect.left ||
                                                 layer->presentRect.bottom < layer->presentRect.top);
  return true;
}

void presentWindows(Runtime& rt) {
  for (int i = 0; i < kWindowCount; ++i) presentWindow(rt, i);
}

void presentWindow(Runtime& rt, int window) {
  DisplayWindow& w = rt.display.windows[window];
  DisplayLayerView view;
  const bool hasLayer = displayLayerOf(rt, window, view);
  if (!w.visible || !hasLayer || !view.visible) {
    if (w.presented) {
      w.presented = 0;
      if (window == 0) rt.display.gpuFullUpload = true;
      rt.platform.backend->video->presentBlack(rt.platform, window);
    }
    return;
  }
  // Both flags are taken every frame, so neither change is left for later.
  const bool noticeChanged = window == 0 && playerNoticeChanged(rt);
  const bool menusChanged = menuOverlayChanged(rt, window);
  if (!noticeChanged && !menusChanged && (!view.changed || view.presentRectEmpty)) return;
  w.presented = 1;
  const PixelView picture = withMenuOverlay(rt, window, view.pixels);
  presentLayer(rt, window, window == 0 ? withPlayerNotice(rt, picture) : picture);
}

void presentLayer(Runtime& rt, int window, const PixelView& layer) {
  DisplayState& d = rt.display;
  if (rt.app.stop || !layer.pixels || d.presentWidth <= 0 || d.presentHeight <= 0) return;
  if (window != 0) {
    showOneToOne(rt, window, layer, layer.x, layer.y);
    return;
  }
  if (d.gpuDrawing) {
    int32_t first = 0, end = 0;
    changedRows(rt, layer, first, end);
    if (presentThroughGpu(rt, layer, first, end)) return;
    // The card failed: this picture and every later one are presented in software.
  }
  const ScaleMode mode = rt.settings.scaleMode;
  if (d.fullScreen || d.maximized) {
    d.letterboxX = (d.targetWidth - d.presentWidth) / 2;
    d.letterboxY = (d.targetHeight - d.presentHeight) / 2;
    const bool maximized = d.maximized && !d.fullScreen;
    if (mode == ScaleMode::Integer) {
      scaleAndShow(rt, layer, false);
    } else if (maximized || (mode != ScaleMode::Unscaled && d.bilinear)) {
      scaleAndShow(rt, layer, true);
    } else if (mode != ScaleMode::Unscaled) {
      scaleAndShow(rt, layer, false);
    } else {
      // Unscaled: the desktop stretches the layer into the presentation rectangle
      // (only a game larger than the monitor is presented at another size).
      show(rt, 0, layer.pixels, layer.width, layer.height, layer.stride, d.letterboxX, d.letterboxY, d.presentWidth,
           d.presentHeight);
    }
    return;
  }
  d.letterboxX = 0;
  d.letterboxY = 0;
  if (layer.width == d.presentWidth && layer.height == d.presentHeight) {
    showOneToOne(rt, 0, layer, layer.x, layer.y);
  } else {
    // Whole multiples keep their pixels sharp.
    scaleAndShow(rt, layer, d.bilinear && mode != ScaleMode::Integer);
  }
}

void repaint(Runtime& rt, int window) {
  DisplayLayerView view;
  if (!displayLayerOf(rt, window, view) || !rt.display.windows[window].presented) return;
  presentLayer(rt, window, withMenuOverlay(rt, window, view.pixels));
  // The next frame presents again, in case the desktop drew over it meanwhile.
  layerOf(rt.display.windows[window].displayLayer)->changed = 1;
}

}  // namespace tamsel
