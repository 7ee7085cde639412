// The costly drawing operations against pixman doing the nearest equivalent, in
// one run: bicubic and Lanczos-2 scaling of a 1280 x 720 layer to 1920 x 1080
// (pixman: its separable-convolution filter with the same kernels, and its plain
// bilinear scale as the yardstick), a radius-8 box blur of 1280 x 720, and a turn
// of an 800 x 600 layer by 30 degrees (pixman: an affine transform with the
// bilinear filter). Ours run with each primitive level (0 plain, 1 SSE2, 2 AVX2)
// the machine has, on one worker and on as many as it has cores.
//
//   cmake -S . -B build-bench -G Ninja -DTAMSEL_BUILD_BENCH=ON -DCMAKE_BUILD_TYPE=Release
//   ninja -C build-bench draw_bench
//   build-bench/bench/draw_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "bench_pixels.h"
#include "graphics/draw_operations.h"
#include "graphics/layer.h"
#include "graphics/layer_scale.h"
#include "graphics/processor_features.h"

namespace tamsel {
namespace {

// Enlarging 1280 x 720 to 1920 x 1080 is a factor of 1.5 on both axes, so one target pixel steps
// 2/3 of a source pixel.
constexpr int kSrcWidth = 1280, kSrcHeight = 720;
constexpr int kDstWidth = 1920, kDstHeight = 1080;
constexpr int kTurnWidth = 800, kTurnHeight = 600;
// Read by the pixman case only; Rotate30 passes its own literal 30, so a new angle has to be set
// in both places.
constexpr double kTurnDegrees = 30.0;

using bench::noisePixels;
using bench::workersOfMachine;

// Everything one of our own cases needs, built before its timed loop. The context points at the
// sibling members, so a Drawing must stay where it was constructed: a copy would still point into
// the original. When runs is false the context is unbound and the pool has no workers, so a caller
// must return before drawing.
struct Drawing {
  DrawKernels kernels{};
  PrimitiveTable primitives{};
  ScaleTables tables;
  WorkerPool pool;
  DrawContext context;
  bool runs = true;
  // Arguments: primitive level, workers.
  explicit Drawing(benchmark::State& state) {
    const auto level = static_cast<PrimitiveLevel>(state.range(0));
    // Checked before any table is bound, so that no kernel with instructions the processor lacks
    // is ever called; the case is reported as skipped instead.
    if (!primitiveLevelAvailable(detectProcessor(), level)) {
      state.SkipWithError("this processor lacks the primitive level");
      runs = false;
      return;
    }
    bindDrawKernels(kernels, level);
    bindPrimitiveTable(primitives, level);
    startWorkers(pool, static_cast<int>(state.range(1)));
    context.kernels = &kernels;
    context.primitives = &primitives;
    context.tables = &tables;
    context.pool = &pool;
    // Only the plain level 0 turns vector code off; levels 1 and 2 leave it allowed.
    context.vectorAllowed = level != PrimitiveLevel::Reference;
  }
};

// Times scalePixels alone: the noise source, the target and the tables' owner exist before the
// loop, and the same target is overwritten in each iteration.
void scaleWith(benchmark::State& state, int mode) {
  Drawing d(state);
  if (!d.runs) return;
  std::vector<uint8_t> src = noisePixels(kSrcWidth, kSrcHeight);
  std::vector<uint8_t> dst(pixelBufferBytes(kDstWidth, kDstHeight));
  // Positions and sizes are in hundredths. The source extent ends at the last pixel's index (1279
  // gives 127900, 719 gives 71900), while the target is given as full sizes (192000 and 108000).
  const ScaleRequest request{0, 0, (kSrcWidth - 1) * 100, (kSrcHeight - 1) * 100, kDstWidth * 100, kDstHeight * 100,
                             mode};
  for (auto _ : state) {
    scalePixels(d.context, dst.data(), src.data(), kSrcWidth, kSrcHeight, request);
    benchmark::DoNotOptimize(dst.data());
  }
}

void Bicubic(benchmark::State& state) { scaleWith(state, 31); }
void Lanczos2(benchmark::State& state) { scaleWith(state, 51); }

void BlurRadius8(benchmark::State& state) {
  Drawing d(state);
  if (!d.runs) return;
  std::vector<uint8_t> pixels = noisePixels(kSrcWidth, kSrcHeight);
  for (auto _ : state) {
    // The blur works in place on one buffer, so only the first iteration sees raw noise and each
    // later one blurs the previous result.
    blurPixels(d.context, pixels.data(), kSrcWidth * 4, kSrcWidth, kSrcHeight, 8, true);
    benchmark::DoNotOptimize(pixels.data());
  }
}

void Rotate30(benchmark::State& state) {
  Drawing d(state);
  if (!d.runs) return;
  std::vector<uint8_t> src = noisePixels(kTurnWidth, kTurnHeight);
  std::vector<uint8_t> dst(pixelBufferBytes(kTurnWidth, kTurnHeight));
  for (auto _ : state) {
    rotatePixels(d.context, reinterpret_cast<uint32_t*>(dst.data()), reinterpret_cast<const uint32_t*>(src.data()),
                 kTurnWidth, kTurnHeight, 30);
    benchmark::DoNotOptimize(dst.data());
  }
}

// --- pixman ------------------------------------------------------------------------

struct PixmanPair {
  // pixman uses these buffers directly without copying them, so they must outlive both images and
  // never be resized. The destructor body drops the images before the vectors are freed.
  std::vector<uint8_t> srcBytes, dstBytes;
  pixman_image_t* source;
  pixman_image_t* target;
  int dstWidth, dstHeight;
  PixmanPair(int sw, int sh, int dw, int dh)
      : srcBytes(noisePixels(sw, sh)), dstBytes(static_cast<size_t>(dw) * dh * 4), dstWidth(dw), dstHeight(dh) {
    source = pixman_image_create_bits(PIXMAN_a8r8g8b8, sw, sh, reinterpret_cast<uint32_t*>(srcBytes.data()), sw * 4);
    target = pixman_image_create_bits(PIXMAN_a8r8g8b8, dw, dh, reinterpret_cast<uint32_t*>(dstBytes.data()), dw * 4);
    // Samples beyond the border repeat the nearest edge pixel, so a wide filter does not mix
    // transparent black into the edges.
    pixman_image_set_repeat(source, PIXMAN_REPEAT_PAD);
  }
  ~PixmanPair() {
    pixman_image_unref(target);
    pixman_image_unref(source);
  }
  // A pixman transform maps target coordinates back to the source, hence source over target: 1280
  // / 1920 = 0.667, held as 43690 / 65536 in fixed point. It uses the scaling constants and not
  // the pair's own sizes, so it fits only a pair built from them.
  void scaleTransform() {
    pixman_transform_t transform;
    pixman_transform_init_scale(&transform, pixman_double_to_fixed(static_cast<double>(kSrcWidth) / kDstWidth),
                                pixman_double_to_fixed(static_cast<double>(kSrcHeight) / kDstHeight));
    pixman_image_set_transform(source, &transform);
  }
  void run(benchmark::State& state) {
    for (auto _ : state) {
      // SRC replaces the target without reading it, so every iteration does the same work whatever
      // the last one left behind.
      pixman_image_composite32(PIXMAN_OP_SRC, source, nullptr, target, 0, 0, 0, 0, 0, 0, dstWidth, dstHeight);
      benchmark::DoNotOptimize(dstBytes.data());
    }
  }
};

// Builds the filter before timing, so only the compositing is measured. The given kernel
// reconstructs the source on both axes, and the impulse sampling kernels add no further smoothing.
// The two 4s are subsample bits, which give 2^4 = 16 filter phases per axis.
void pixmanConvolution(benchmark::State& state, pixman_kernel_t kernel) {
  PixmanPair p(kSrcWidth, kSrcHeight, kDstWidth, kDstHeight);
  p.scaleTransform();
  int count = 0;
  pixman_fixed_t* params = pixman_filter_create_separable_convolution(
      &count, pixman_double_to_fixed(static_cast<double>(kSrcWidth) / kDstWidth),
      pixman_double_to_fixed(static_cast<double>(kSrcHeight) / kDstHeight), kernel, kernel, PIXMAN_KERNEL_IMPULSE,
      PIXMAN_KERNEL_IMPULSE, 4, 4);
  pixman_image_set_filter(p.source, PIXMAN_FILTER_SEPARABLE_CONVOLUTION, params, count);
  // pixman_image_set_filter keeps its own copy of the parameters, so the malloc'ed array can be
  // released before the run.
  std::free(params);
  p.run(state);
}

void PixmanBicubicConvolution(benchmark::State& state) { pixmanConvolution(state, PIXMAN_KERNEL_CUBIC); }
void PixmanLanczos2Convolution(benchmark::State& state) { pixmanConvolution(state, PIXMAN_KERNEL_LANCZOS2); }

void PixmanBilinearScale(benchmark::State& state) {
  PixmanPair p(kSrcWidth, kSrcHeight, kDstWidth, kDstHeight);
  p.scaleTransform();
  pixman_image_set_filter(p.source, PIXMAN_FILTER_BILINEAR, nullptr, 0);
  p.run(state);
}

void PixmanAffineBilinearRotate30(benchmark::State& state) {
  PixmanPair p(kTurnWidth, kTurnHeight, kTurnWidth, kTurnHeight);
  // Replaces the edge padding set by the constructor: samples outside the source now read as
  // transparent.
  pixman_image_set_repeat(p.source, PIXMAN_REPEAT_NONE);
  pixman_f_transform_t f;
  pixman_f_transform_init_translate(&f, -kTurnWidth / 2.0, -kTurnHeight / 2.0);
  const double radians = kTurnDegrees * 3.14159265358979 / 180.0;
  pixman_f_transform_rotate(nullptr, &f, std::cos(radians), std::sin(radians));
  pixman_f_transform_translate(nullptr, &f, kTurnWidth / 2.0, kTurnHeight / 2.0);
  pixman_transform_t transform;
  pixman_transform_from_pixman_f_transform(&transform, &f);
  pixman_image_set_transform(p.source, &transform);
  pixman_image_set_filter(p.source, PIXMAN_FILTER_BILINEAR, nullptr, 0);
  p.run(state);
}

// Wall time is used because work done on pool threads does not show in the calling thread's
// processor time. The macro yields the registered benchmark, so Apply can be chained to it.
#define DRAW_BENCH(name) BENCHMARK(name)->UseRealTime()->Unit(benchmark::kMillisecond)

// The argument order must match Drawing, which reads the level from range(0) and the workers from
// range(1). With 8 cores each level runs as {level, 1} and {level, 8}, six cases in all; on a
// single core the second would repeat the first and is left out.
void levelsAndWorkers(benchmark::internal::Benchmark* b) {
  for (int level : {0, 1, 2}) {
    b->Args({level, 1});
    if (workersOfMachine() > 1) b->Args({level, workersOfMachine()});
  }
  b->ArgNames({"level", "workers"});
}

DRAW_BENCH(Bicubic)->Apply(levelsAndWorkers);
DRAW_BENCH(Lanczos2)->Apply(levelsAndWorkers);
// The pixman cases take no arguments, since they never read state.range and have no level or
// worker count to vary.
DRAW_BENCH(PixmanBicubicConvolution);
DRAW_BENCH(PixmanLanczos2Convolution);
DRAW_BENCH(PixmanBilinearScale);
DRAW_BENCH(BlurRadius8)->Apply(levelsAndWorkers);
DRAW_BENCH(Rotate30)->Apply(levelsAndWorkers);
DRAW_BENCH(PixmanAffineBilinearRotate30);

}  // namespace
}  // namespace tamsel

BENCHMARK_MAIN();
