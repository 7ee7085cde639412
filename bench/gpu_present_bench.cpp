// Presenting a 1280 x 720 game screen in a 1920 x 1080 window, as every frame of a
// full-screen game does: through the card (OpenGL; the whole picture uploaded each
// frame, the quad drawn by the sharpening shader, the buffers swapped) against the
// software path (the sharpened bilinear filter on the worker pool into the
// presentation buffer, then the video area's present of the scaled picture).
// Both run in the same program on the same window. Needs an X server with OpenGL:
//
//   cmake -S . -B build-bench -DTAMSEL_BUILD_BENCH=ON -DCMAKE_BUILD_TYPE=Release
//   cmake --build build-bench --target gpu_present_bench -j2
//   xvfb-run -a -s "-screen 0 1920x1080x24" build-bench/bench/gpu_present_bench

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "app/runtime.h"
#include "bench_pixels.h"
#include "display/gpu_presenter.h"
#include "display/presenter.h"
#include "display/windows.h"
#include "graphics/graphics_startup.h"
#include "platform/sdl/sdl_backend.h"

namespace tamsel {
namespace {

constexpr int kGameWidth = 1280, kGameHeight = 720;
constexpr int kWindowWidth = 1920, kWindowHeight = 1080;

// One windowed runtime for the whole program (the desktop connection is made once),
// its main window showing the game at 1920 x 1080; null without an X server.
Runtime* presentingRuntime(std::string& error) {
  static std::unique_ptr<Runtime> shared;
  static std::string sharedError;
  static bool tried = false;
  if (!tried) {
    tried = true;
    shared = createRuntime(sdlBackend(), ".", sharedError);
    if (shared) {
      Runtime& rt = *shared;
      rt.app.desktop = rt.platform.backend->video->desktopInfo(rt.platform);
      rt.settings.textureWidth = 2048;
      rt.settings.textureHeight = 1024;
      DisplayWindow& main = rt.display.windows[0];
      main.width = main.clientWidth = kGameWidth;
      main.height = main.clientHeight = kGameHeight;
      if (createMainWindow(rt) != 0) {
        sharedError = "no main window";
        shared.reset();
      } else {
        showMainWindow(rt);
        startBlendWorkers(rt);
        rt.platform.backend->video->setClientSize(rt.platform, 0, kWindowWidth, kWindowHeight);
        rt.display.presentWidth = kWindowWidth;
        rt.display.presentHeight = kWindowHeight;
        resizePresentationBuffer(rt, kWindowWidth, kWindowHeight);
      }
    }
  }
  error = sharedError;
  return shared.get();
}

void presentFrames(benchmark::State& state, DrawingMethod method, bool wantGpu) {
  std::string error;
  Runtime* rt = presentingRuntime(error);
  if (!rt) {
    state.SkipWithError(("no X server: " + error).c_str());
    return;
  }
  rt->settings.drawingMethod = method;
  startPresenter(*rt);
  if (rt->display.gpuDrawing != wantGpu) {
    state.SkipWithError("no OpenGL 2.1 here");
    return;
  }
  std::vector<uint8_t> pixels = bench::noisePixels(kGameWidth, kGameHeight);
  const PixelView picture{pixels.data(), kGameWidth, kGameHeight, kGameWidth * 4, 0, 0};
  for (auto _ : state) presentLayer(*rt, 0, picture);
  if (rt->display.gpuDrawing != wantGpu) state.SkipWithError("the card failed during the run");
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  stopGpuPresenter(*rt);
}

void GpuSharpShader(benchmark::State& state) { presentFrames(state, DrawingMethod::GpuSharp, true); }
void GpuSmoothShader(benchmark::State& state) { presentFrames(state, DrawingMethod::GpuSmooth, true); }
void SoftwareBilinear(benchmark::State& state) { presentFrames(state, DrawingMethod::CpuBilinear, false); }

BENCHMARK(GpuSharpShader)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(GpuSmoothShader)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(SoftwareBilinear)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace tamsel

BENCHMARK_MAIN();
