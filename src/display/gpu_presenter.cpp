/*
 * Sends the main window's picture to the platform's GPU area and switches to software drawing when
 * that fails. startGpuPresenter opens the area and sets gpuDrawing, presentThroughGpu then hands
 * over a picture with its quad, and stopGpuPresenter closes the area again. The state they share
 * is in DisplayState: gpuDrawing tells whether the area is open, and deviceResetPending asks the
 * next present to rebuild it first.
 */
#include "display/gpu_presenter.h"

#include <string>

#include "app/runtime.h"
#include "resource/error_report.h"
#include "shared/engine_texts.h"

namespace tamsel {
namespace {

// Dereferences the backend's GPU area without a check, so startGpuPresenter asks platformOffers
// before its first use.
const GpuArea& gpuArea(Runtime& rt) { return *rt.platform.backend->gpu; }

// From now on the main window is presented in software with the bilinear filter.
void fallBack(Runtime& rt, EngineText message) {
  DisplayState& d = rt.display;
  // gpuDrawing is false when the area was not opened or rebuild has already closed it, so it is
  // not closed twice.
  if (d.gpuDrawing) gpuArea(rt).close(rt.platform, 0);
  d.gpuDrawing = false;
  d.bilinear = true;
  d.gpuFilterLevel = 0;
  d.deviceResetPending = false;
  showPlainMessage(rt, "", engineText(message, rt.app.language));
}

EngineText messageFor(GpuStatus status) {
  return status == GpuStatus::TextureRefused ? EngineText::GpuTextureRefused : EngineText::GpuFallback;
}

GpuStatus openMainWindow(Runtime& rt) {
  std::string error;
  // Reads the level startGpuPresenter stored, which must therefore be set before the first open.
  const GpuFilter filter = rt.display.gpuFilterLevel == 3 ? GpuFilter::Level3 : GpuFilter::Level2;
  const GpuStatus status =
      gpuArea(rt).open(rt.platform, 0, rt.settings.textureWidth, rt.settings.textureHeight, filter, error);
  rt.display.gpuLargestTexture = status == GpuStatus::Ok ? gpuArea(rt).largestTexture(rt.platform, 0) : 0;
  return status;
}

// The card's side made anew: after a lost context, and after every geometry change
// (full screen, maximize, restore, another monitor).
bool rebuild(Runtime& rt) {
  gpuArea(rt).close(rt.platform, 0);
  if (openMainWindow(rt) == GpuStatus::Ok) return true;
  rt.display.gpuDrawing = false;
  fallBack(rt, EngineText::GpuFallback);
  return false;
}

float product(int64_t a, int64_t b, int64_t divisor) { return static_cast<float>(a * b / divisor); }

}  // namespace

GpuQuad gpuQuad(const DisplayState& d, ScaleMode mode, int32_t gw, int32_t gh, int32_t textureWidth,
                int32_t textureHeight) {
  if (gw <= 0 || gh <= 0) return {};
  const int64_t tw = d.targetWidth, th = d.targetHeight, pw = d.presentWidth, ph = d.presentHeight;
  const int64_t TW = textureWidth, TH = textureHeight;
  // The quad spans the whole texture, not just the game's part. A 640x480 game in a 1024x1024
  // texture, presented at 1280x960, needs a 2048x2048 quad, of which the game fills 1280x960.
  if (!d.fullScreen && !d.maximized) return {0, 0, product(pw, TW, gw), product(ph, TH, gh)};
  // Whole multiples, and an unscaled game (also one shrunk to half a small monitor),
  // sit centred at the presentation size.
  if (mode == ScaleMode::Integer || d.scaleKind == 0) {
    return {static_cast<float>(tw - pw) * 0.5f, static_cast<float>(th - ph) * 0.5f, product(pw, TW, gw),
            product(ph, TH, gh)};
  }
  switch (d.scaleKind) {
    // The offset centres the fitted height. With Fill it can be negative: 640x480 in 1920x1080 is
    // 1440 high, so it starts at -180 and loses equal strips above and below.
    case 1: return {0, static_cast<float>(th - gh * tw / gw) * 0.5f, product(TW, tw, gw), product(TH, tw, gw)};
    case 2: return {static_cast<float>(tw - gw * th / gh) * 0.5f, 0, product(TW, th, gh), product(TH, th, gh)};
    default: return {0, 0, product(tw, TW, gw), product(th, TH, gh)};
  }
}

void startGpuPresenter(Runtime& rt) {
  DisplayState& d = rt.display;
  const DrawingMethod method = rt.settings.drawingMethod;
  if (method != DrawingMethod::GpuSharp && method != DrawingMethod::GpuSmooth) return;
  d.bilinear = true;
  d.gpuFilterLevel = method == DrawingMethod::GpuSharp ? 3 : 2;
  d.gpuFullUpload = true;
  if (!platformOffers(rt.platform, PlatformArea::Gpu) || !d.windows[0].hasPlatformWindow) {
    fallBack(rt, EngineText::GpuFallback);
    return;
  }
  const GpuStatus status = openMainWindow(rt);
  if (status != GpuStatus::Ok) {
    fallBack(rt, messageFor(status));
    return;
  }
  // Set after a successful open only, so the fallbacks above find nothing to close.
  d.gpuDrawing = true;
}

bool presentThroughGpu(Runtime& rt, const PixelView& picture, int32_t firstRow, int32_t endRow) {
  DisplayState& d = rt.display;
  if (d.deviceResetPending) {
    d.deviceResetPending = false;
    // When this fails, rebuild has already fallen back and shown the message.
    if (!rebuild(rt)) return false;
  }
  GpuFrame frame;
  frame.pixels = picture.pixels;
  frame.width = picture.width;
  frame.height = picture.height;
  frame.stride = picture.stride;
  frame.firstRow = firstRow;
  frame.endRow = endRow;
  frame.quad = gpuQuad(d, rt.settings.scaleMode, picture.width, picture.height, rt.settings.textureWidth,
                       rt.settings.textureHeight);
  std::string error;
  GpuStatus status = gpuArea(rt).present(rt.platform, 0, frame, error);
  // A lost context gets one rebuild and one retry; a second loss ends in the fallback below.
  if (status == GpuStatus::Lost) {
    if (!rebuild(rt)) return false;
    status = gpuArea(rt).present(rt.platform, 0, frame, error);
  }
  if (status != GpuStatus::Ok) {
    fallBack(rt, messageFor(status));
    return false;
  }
  return true;
}

void stopGpuPresenter(Runtime& rt) {
  if (!rt.display.gpuDrawing) return;
  gpuArea(rt).close(rt.platform, 0);
  rt.display.gpuDrawing = false;
}

}  // namespace tamsel
