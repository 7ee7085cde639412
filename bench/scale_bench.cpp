// Scaling a 1280 x 720 game screen to a 1920 x 1080 full screen, as the presenter
// does every frame: the sharpened bilinear filter in its vector form (SSE2; no
// wider form exists) split across the worker pool, the same filter in its plain
// form (what runs when the vector level is not allowed), nearest neighbour on the
// pool, and pixman's bilinear scale of the same image as the yardstick.
//
//   cmake -S . -B build-bench -G Ninja -DTAMSEL_BUILD_BENCH=ON -DCMAKE_BUILD_TYPE=Release
//   ninja -C build-bench scale_bench
//   build-bench/bench/scale_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <vector>

#include "bench_pixels.h"
#include "graphics/scalers.h"
#include "graphics/worker_pool.h"

namespace tamsel {
namespace {

constexpr int kSrcWidth = 1280, kSrcHeight = 720;
constexpr int kDstWidth = 1920, kDstHeight = 1080;

using bench::noisePixels;
using bench::workersOfMachine;

struct Scaling {
  std::vector<uint8_t> src = noisePixels(kSrcWidth, kSrcHeight);
  std::vector<uint8_t> dst = std::vector<uint8_t>(static_cast<size_t>(kDstWidth) * 4 * (kDstHeight + 1) + 4);
  ScaleTables tables;
  WorkerPool pool;
  ScaleContext context;
  explicit Scaling(int workers) {
    startWorkers(pool, workers);
    context.tables = &tables;
    context.pool = &pool;
  }
};

void finish(benchmark::State& state) {
  state.SetItemsProcessed(state.iterations() * kDstWidth * kDstHeight);
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void SharpenedBilinearThreaded(benchmark::State& state) {
  Scaling s(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    scaleBilinearThreaded(s.context, s.dst.data(), s.src.data(), 0, 0, (kSrcWidth - 1) * 100, (kSrcHeight - 1) * 100,
                          kSrcWidth, kSrcHeight, kDstWidth * 100, kDstHeight * 100);
    benchmark::DoNotOptimize(s.dst.data());
  }
  finish(state);
}

void SharpenedBilinearPlain(benchmark::State& state) {
  Scaling s(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    scaleBilinear(s.context, s.dst.data(), s.src.data(), 0, 0, (kSrcWidth - 1) * 100, (kSrcHeight - 1) * 100, kSrcWidth,
                  kSrcHeight, kDstWidth * 100, kDstHeight * 100);
    benchmark::DoNotOptimize(s.dst.data());
  }
  finish(state);
}

void NearestThreaded(benchmark::State& state) {
  Scaling s(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    scaleNearest(s.context, s.dst.data(), s.src.data(), 0, 0, kSrcWidth - 1, kSrcHeight - 1, kSrcWidth, kSrcHeight,
                 kDstWidth, kDstHeight);
    benchmark::DoNotOptimize(s.dst.data());
  }
  finish(state);
}

void PixmanBilinear(benchmark::State& state) {
  std::vector<uint8_t> src = noisePixels(kSrcWidth, kSrcHeight);
  std::vector<uint8_t> dst(static_cast<size_t>(kDstWidth) * kDstHeight * 4);
  pixman_image_t* source = pixman_image_create_bits(PIXMAN_a8r8g8b8, kSrcWidth, kSrcHeight,
                                                    reinterpret_cast<uint32_t*>(src.data()), kSrcWidth * 4);
  pixman_image_t* target = pixman_image_create_bits(PIXMAN_a8r8g8b8, kDstWidth, kDstHeight,
                                                    reinterpret_cast<uint32_t*>(dst.data()), kDstWidth * 4);
  pixman_transform_t transform;
  pixman_transform_init_scale(&transform, pixman_double_to_fixed(static_cast<double>(kSrcWidth) / kDstWidth),
                              pixman_double_to_fixed(static_cast<double>(kSrcHeight) / kDstHeight));
  pixman_image_set_transform(source, &transform);
  pixman_image_set_filter(source, PIXMAN_FILTER_BILINEAR, nullptr, 0);
  pixman_image_set_repeat(source, PIXMAN_REPEAT_PAD);
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_SRC, source, nullptr, target, 0, 0, 0, 0, 0, 0, kDstWidth, kDstHeight);
    benchmark::DoNotOptimize(dst.data());
  }
  pixman_image_unref(target);
  pixman_image_unref(source);
  finish(state);
}

void oneAndAllWorkers(benchmark::internal::Benchmark* b) {
  b->Arg(1);
  if (workersOfMachine() > 1) b->Arg(workersOfMachine());
  b->ArgName("workers")->UseRealTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK(SharpenedBilinearThreaded)->Apply(oneAndAllWorkers);
BENCHMARK(SharpenedBilinearPlain)->Arg(1)->ArgName("workers")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(NearestThreaded)->Apply(oneAndAllWorkers);
BENCHMARK(PixmanBilinear)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tamsel

BENCHMARK_MAIN();
