// Composition of 1280 x 720 game screens, against pixman compositing the same
// scenes and against a plain copy of the screen buffer (the memory bound):
//   Crowded: opaque background, three alpha sprites of 400 x 700 with soft edges,
//     a message window of 1280 x 240 with alpha at opacity 192, a 1200 x 200 text
//     layer with alpha;
//   Typical: opaque background, one 400 x 700 sprite, the message window at
//     opacity 192 and a full-screen text layer (transparent but for its lines).
// Also the Normal and the Alpha kernel over a whole screen on one thread at
// opacities 256 and 192, each beside pixman doing the same (copy or OVER, with a
// solid mask for the opacity) and the plain copy.
//
//   cmake -S . -B build-bench -G Ninja -DTAMSEL_BUILD_BENCH=ON -DCMAKE_BUILD_TYPE=Release
//   ninja -C build-bench compose_bench
//   build-bench/bench/compose_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
//
// Arguments of the engine's cases: primitive level (0 reference, 1 SSE2, 3 SSE2 with
// the SSSE3 blends, 2 AVX2)
// and the worker count (scenes) or the opacity (kernels).

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "app/runtime.h"
#include "graphics/blend_kernels.h"
#include "graphics/compositor.h"
#include "graphics/graphics_startup.h"
#include "graphics/layer.h"

namespace tamsel {
namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr size_t kScreenBytes = static_cast<size_t>(kWidth) * kHeight * 4;

struct Picture {
  int x = 0, y = 0, width = 0, height = 0;
  bool alpha = false;
  int opacity = 256;
  std::vector<uint32_t> pixels;  // 0xAARRGGBB, straight alpha (the engine's form)
};

uint32_t pack(int a, int r, int g, int b) {
  return static_cast<uint32_t>(a) << 24 | static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 |
         static_cast<uint32_t>(b);
}

// A sprite: an opaque ellipse with a soft edge, transparent (the engine's mid-grey
// transparent pixel) around it.
Picture sprite(int x, int seed) {
  Picture p{x, 10, 400, 700, true, 256, {}};
  p.pixels.resize(400 * 700);
  for (int y = 0; y < 700; ++y) {
    for (int i = 0; i < 400; ++i) {
      const double dx = (i - 200) / 190.0, dy = (y - 350) / 340.0;
      const double edge = (1.0 - std::sqrt(dx * dx + dy * dy)) * 40.0;
      const int a = edge <= 0 ? 0 : edge >= 1 ? 255 : static_cast<int>(edge * 255);
      p.pixels[y * 400 + i] = a == 0 ? kTransparentPixel : pack(a, (i + seed) & 255, (y * 3) & 255, (i ^ y) & 255);
    }
  }
  return p;
}

Picture background() {
  Picture p{0, 0, kWidth, kHeight, false, 256, {}};
  p.pixels.resize(kScreenBytes / 4);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) p.pixels[y * kWidth + x] = pack(255, x & 255, y & 255, (x + y) & 255);
  }
  return p;
}

Picture messageWindow() {
  Picture p{0, 480, kWidth, 240, true, 192, {}};
  p.pixels.resize(kWidth * 240);
  for (int y = 0; y < 240; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const bool border = y < 4 || y >= 236 || x < 4 || x >= kWidth - 4;
      p.pixels[y * kWidth + x] = border ? pack(255, 240, 240, 255) : pack(200, 10, 20, 60 + y / 4);
    }
  }
  return p;
}

// Text: transparent, with lines of opaque and anti-aliased strokes in rows
// textTop..textTop + textHeight - 1 of a picture at (x, y).
Picture textLayer(int x, int y, int width, int height, int textTop, int textHeight) {
  Picture p{x, y, width, height, true, 256, {}};
  p.pixels.assign(static_cast<size_t>(width) * height, kTransparentPixel);
  for (int row = textTop; row < textTop + textHeight; ++row) {
    for (int i = 0; i < width; ++i) {
      const int cell = (i % 24) * 7 + (row % 32) * 13;
      const int a = (row % 32) >= 26 ? 0 : cell % 11 == 0 ? 255 : cell % 11 == 1 ? 128 : 0;
      if (a) p.pixels[static_cast<size_t>(row) * width + i] = pack(a, 255, 255, 255);
    }
  }
  return p;
}

std::vector<Picture> crowdedScene() {
  std::vector<Picture> s;
  s.push_back(background());
  for (int i = 0; i < 3; ++i) s.push_back(sprite(40 + 420 * i, 50 * i));
  s.push_back(messageWindow());
  s.push_back(textLayer(40, 500, 1200, 200, 0, 200));
  return s;
}

std::vector<Picture> typicalScene() {
  std::vector<Picture> s;
  s.push_back(background());
  s.push_back(sprite(440, 0));
  s.push_back(messageWindow());
  s.push_back(textLayer(0, 0, kWidth, kHeight, 500, 200));
  return s;
}

// The engine with the scene's layers under W0.
struct EngineScene {
  Runtime rt;

  EngineScene(const std::vector<Picture>& pictures, int level, int workers, int height = kHeight) {
    rt.display.windows[0].width = kWidth;
    rt.display.windows[0].height = height;
    bindPrimitiveTable(rt.graphics.primitives, static_cast<PrimitiveLevel>(level));
    buildLayerTree(rt);
    int index = 0;
    for (const Picture& p : pictures) {
      const std::string path = "W0/l" + std::to_string(index++);
      TreeNode* node = createNode(rt, rt.graphics.layerRoot, path, kMatchNonGroup, index);
      Layer* layer = createLayerRecord(rt, node);
      layer->x = p.x;
      layer->y = p.y;
      layer->width = p.width;
      layer->height = p.height;
      layer->useAlpha = p.alpha;
      layer->opacity = static_cast<int16_t>(p.opacity);
      layer->pixels = allocatePixels(rt, nullptr, p.width, p.height, path);
      std::memcpy(layer->pixels, p.pixels.data(), p.pixels.size() * 4);
    }
    startWorkers(*rt.graphics.workers, workers);
  }

  void composeWholeScreen() {
    markWhole(*layerOf(rt.display.windows[0].displayLayer));
    composeLayer(rt, rt.display.windows[0].displayLayer, false);
  }
};

bool levelRuns(int level) {
  return primitiveLevelAvailable(detectProcessor(), static_cast<PrimitiveLevel>(level));
}

void runEngine(benchmark::State& state, const std::vector<Picture>& pictures) {
  const int level = static_cast<int>(state.range(0));
  if (!levelRuns(level)) {
    state.SkipWithError("this processor lacks the primitive level");
    return;
  }
  EngineScene engine(pictures, level, static_cast<int>(state.range(1)));
  for (auto _ : state) {
    engine.composeWholeScreen();
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kScreenBytes));
}

// pixman works on premultiplied pixels; the scene is converted once beforehand.
struct PixmanScene {
  std::vector<std::vector<uint32_t>> bits;
  std::vector<pixman_image_t*> images;
  std::vector<uint32_t> screenBits;
  pixman_image_t* screen = nullptr;
  pixman_image_t* opacityMask = nullptr;
  const std::vector<Picture>& pictures;

  explicit PixmanScene(const std::vector<Picture>& scene) : pictures(scene) {
    screenBits.assign(kScreenBytes / 4, 0);
    screen = pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, screenBits.data(), kWidth * 4);
    for (const Picture& p : scene) {
      std::vector<uint32_t> premultiplied(p.pixels.size());
      for (size_t i = 0; i < p.pixels.size(); ++i) {
        const uint32_t v = p.pixels[i];
        const uint32_t a = p.alpha ? v >> 24 : 255;
        auto channel = [&](int shift) { return ((v >> shift) & 255) * a / 255; };
        premultiplied[i] = a << 24 | channel(16) << 16 | channel(8) << 8 | channel(0);
      }
      bits.push_back(std::move(premultiplied));
      images.push_back(pixman_image_create_bits(p.alpha ? PIXMAN_a8r8g8b8 : PIXMAN_x8r8g8b8, p.width, p.height,
                                                bits.back().data(), p.width * 4));
    }
    const pixman_color_t grey{0, 0, 0, static_cast<uint16_t>(192 * 257)};
    opacityMask = pixman_image_create_solid_fill(&grey);
  }

  ~PixmanScene() {
    for (pixman_image_t* image : images) pixman_image_unref(image);
    pixman_image_unref(opacityMask);
    pixman_image_unref(screen);
  }

  void composeWholeScreen() {
    for (size_t i = 0; i < images.size(); ++i) {
      const Picture& p = pictures[i];
      const pixman_op_t op = p.alpha ? PIXMAN_OP_OVER : PIXMAN_OP_SRC;
      pixman_image_composite32(op, images[i], p.opacity < 256 ? opacityMask : nullptr, screen, 0, 0, 0, 0, p.x, p.y,
                               p.width, p.height);
    }
  }
};

void runPixman(benchmark::State& state, const std::vector<Picture>& pictures) {
  PixmanScene pixman(pictures);
  for (auto _ : state) {
    pixman.composeWholeScreen();
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kScreenBytes));
}

const std::vector<Picture>& crowded() {
  static const std::vector<Picture> pictures = crowdedScene();
  return pictures;
}

const std::vector<Picture>& typical() {
  static const std::vector<Picture> pictures = typicalScene();
  return pictures;
}

void BM_SceneEngine(benchmark::State& state) { runEngine(state, crowded()); }
void BM_ScenePixman(benchmark::State& state) { runPixman(state, crowded()); }
void BM_TypicalSceneEngine(benchmark::State& state) { runEngine(state, typical()); }
void BM_TypicalScenePixman(benchmark::State& state) { runPixman(state, typical()); }

// The background with an alpha gradient (every value once per 256 pixels), as the
// engine takes it and premultiplied for pixman.
std::vector<uint32_t> gradientSource(bool premultiplied) {
  std::vector<uint32_t> source = background().pixels;
  for (size_t i = 0; i < source.size(); ++i) {
    const uint32_t a = static_cast<uint32_t>(i % 256);
    if (!premultiplied) {
      source[i] = (source[i] & 0xFFFFFF) | a << 24;
      continue;
    }
    auto channel = [&](int shift) { return ((source[i] >> shift) & 255) * a / 255; };
    source[i] = a << 24 | channel(16) << 16 | channel(8) << 8 | channel(0);
  }
  return source;
}

// One kernel over a whole screen, row by row on one thread: the background drawn
// without its alpha (Normal) or blended with it (Alpha) at the opacity argument.
void runKernel(benchmark::State& state, bool alpha) {
  const int level = static_cast<int>(state.range(0));
  const int opacity = static_cast<int>(state.range(1));
  if (!levelRuns(level)) {
    state.SkipWithError("this processor lacks the primitive level");
    return;
  }
  PrimitiveTable table;
  bindPrimitiveTable(table, static_cast<PrimitiveLevel>(level));
  const std::vector<uint32_t> source = gradientSource(false);
  std::vector<uint32_t> screen(source.size(), 0xFF336699u);
  const RowKernel kernel = alpha ? selectAlphaKernel(0, opacity) : selectPlainKernel(0, opacity);
  for (auto _ : state) {
    for (int y = 0; y < kHeight; ++y) {
      kernel(table, reinterpret_cast<uint8_t*>(screen.data() + y * kWidth),
             reinterpret_cast<const uint8_t*>(source.data() + y * kWidth), opacity, kWidth * 4);
    }
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kScreenBytes));
}

// Opacity 256 is a plain copy (Normal) or OVER (Alpha); below it both are OVER
// through a solid mask of that opacity.
void runPixmanKernel(benchmark::State& state, bool alpha) {
  const int opacity = static_cast<int>(state.range(0));
  std::vector<uint32_t> source = gradientSource(true);
  std::vector<uint32_t> screen(source.size(), 0xFF336699u);
  pixman_image_t* src = pixman_image_create_bits(alpha ? PIXMAN_a8r8g8b8 : PIXMAN_x8r8g8b8, kWidth, kHeight,
                                                 source.data(), kWidth * 4);
  pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, screen.data(), kWidth * 4);
  const pixman_color_t grey{0, 0, 0, static_cast<uint16_t>(std::min(opacity, 255) * 257)};
  pixman_image_t* mask = opacity < 256 ? pixman_image_create_solid_fill(&grey) : nullptr;
  const pixman_op_t op = alpha || mask ? PIXMAN_OP_OVER : PIXMAN_OP_SRC;
  for (auto _ : state) {
    pixman_image_composite32(op, src, mask, dst, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
    benchmark::ClobberMemory();
  }
  if (mask) pixman_image_unref(mask);
  pixman_image_unref(src);
  pixman_image_unref(dst);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kScreenBytes));
}

void BM_NormalKernelEngine(benchmark::State& state) { runKernel(state, false); }
void BM_NormalKernelPixman(benchmark::State& state) { runPixmanKernel(state, false); }
void BM_AlphaKernelEngine(benchmark::State& state) { runKernel(state, true); }
void BM_AlphaKernelPixman(benchmark::State& state) { runPixmanKernel(state, true); }

// A strip of the screen `rows` high: the opaque background and the gradient at
// opacity 192 over it, two jobs each cut between the workers whatever their size,
// to find the size from which a second worker pays.
void BM_SplitStrip(benchmark::State& state) {
  const int level = static_cast<int>(state.range(0));
  const int rows = static_cast<int>(state.range(2));
  if (!levelRuns(level)) {
    state.SkipWithError("this processor lacks the primitive level");
    return;
  }
  Picture back = background();
  back.height = rows;
  back.pixels.resize(static_cast<size_t>(kWidth) * rows);
  Picture over{0, 0, kWidth, rows, true, 192, gradientSource(false)};
  over.pixels.resize(back.pixels.size());
  EngineScene engine({back, over}, level, static_cast<int>(state.range(1)), rows);
  engine.rt.graphics.workers->splitThreshold = 0;
  for (auto _ : state) {
    engine.composeWholeScreen();
    benchmark::ClobberMemory();
  }
  state.counters["pixels"] = static_cast<double>(kWidth) * rows;
}

void splitArguments(benchmark::internal::Benchmark* b) {
  for (int level : {1, 2}) {
    for (int rows : {8, 32, 128, 192, 256, 384, 720}) {
      for (int workers : {1, 2}) b->Args({level, workers, rows});
    }
  }
  b->ArgNames({"level", "workers", "rows"})->Unit(benchmark::kMicrosecond)->UseRealTime();
}

void BM_ScreenCopy(benchmark::State& state) {
  std::vector<uint8_t> from(kScreenBytes, 1), to(kScreenBytes, 2);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), kScreenBytes);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kScreenBytes));
}

void kernelArguments(benchmark::internal::Benchmark* b) {
  for (int opacity : {256, 192}) {
    for (int level : {0, 1, 3, 2}) b->Args({level, opacity});
  }
  b->ArgNames({"level", "opacity"})->Unit(benchmark::kMicrosecond);
}

void pixmanKernelArguments(benchmark::internal::Benchmark* b) {
  b->Arg(256)->Arg(192)->ArgName("opacity")->Unit(benchmark::kMicrosecond);
}

void engineArguments(benchmark::internal::Benchmark* b) {
  const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  for (int level : {0, 1, 3, 2}) {
    b->Args({level, 1});
    if (cores > 1) b->Args({level, cores});
  }
  // Worker threads do not show in the calling thread's processor time.
  b->ArgNames({"level", "workers"})->Unit(benchmark::kMicrosecond)->UseRealTime();
}

BENCHMARK(BM_ScreenCopy)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SceneEngine)->Apply(engineArguments);
BENCHMARK(BM_ScenePixman)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_TypicalSceneEngine)->Apply(engineArguments);
BENCHMARK(BM_TypicalScenePixman)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_NormalKernelEngine)->Apply(kernelArguments);
BENCHMARK(BM_NormalKernelPixman)->Apply(pixmanKernelArguments);
BENCHMARK(BM_AlphaKernelEngine)->Apply(kernelArguments);
BENCHMARK(BM_AlphaKernelPixman)->Apply(pixmanKernelArguments);
BENCHMARK(BM_SplitStrip)->Apply(splitArguments);

}  // namespace
}  // namespace tamsel

BENCHMARK_MAIN();
