// One headless frame of the demo game, as every test and tool run pays it: the
// main loop's input sample, the frame (tasks, composition, pacing on the virtual
// clock) and the headless present, which copies nothing unless a window is asked
// to keep its client image (the second benchmark, as the window tests do).
//
//   cmake -S . -B build-bench -DTAMSEL_BUILD_BENCH=ON -DCMAKE_BUILD_TYPE=Release
//   cmake --build build-bench --target frame_bench demo_game -j2
//   build-bench/bench/frame_bench

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "app/frame.h"
#include "app/input.h"
#include "app/lifecycle.h"
#include "app/runtime.h"
#include "platform/headless/headless_backend.h"

namespace tamsel {
namespace {

// Frames run before timing, so that the demo's start-up drawing is behind us.
constexpr int kWarmUpFrames = 30;

std::unique_ptr<Runtime> startDemo(bool keepFrames) {
  std::string error;
  auto rt = createRuntime(headlessBackend(), TAMSEL_DEMO_GAME_DIR, error);
  if (!rt || startUp(*rt) != 0) return nullptr;
  headlessKeepFrames(rt->platform, keepFrames);
  for (int i = 0; i < kWarmUpFrames; ++i) {
    sampleInput(*rt);
    runFrame(*rt);
  }
  return rt;
}

// The demo ends after a few hundred frames; it is started again, off the clock.
// Most of its frames change nothing on screen; the frames that present are also
// timed on their own.
void demoFrames(benchmark::State& state, bool keepFrames) {
  using Clock = std::chrono::steady_clock;
  auto rt = startDemo(keepFrames);
  uint64_t presentingFrames = 0;
  Clock::duration presentingTime{};
  for (auto _ : state) {
    if (!rt) {
      state.SkipWithError("the demo game did not start (build the demo_game target)");
      break;
    }
    const uint64_t presentsBefore = headlessWindowView(rt->platform, 0).presentCount;
    const Clock::time_point start = Clock::now();
    sampleInput(*rt);
    const int quit = runFrame(*rt);
    if (headlessWindowView(rt->platform, 0).presentCount != presentsBefore) {
      ++presentingFrames;
      presentingTime += Clock::now() - start;
    }
    if (quit == 1) {
      state.PauseTiming();
      rt = startDemo(keepFrames);
      state.ResumeTiming();
    }
  }
  state.counters["presenting frames"] = static_cast<double>(presentingFrames);
  if (presentingFrames > 0) {
    state.counters["us/presenting frame"] =
        std::chrono::duration<double, std::micro>(presentingTime).count() / static_cast<double>(presentingFrames);
  }
}

void BM_DemoFrame(benchmark::State& state) { demoFrames(state, false); }
void BM_DemoFrameKeepingWindowImage(benchmark::State& state) { demoFrames(state, true); }

BENCHMARK(BM_DemoFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DemoFrameKeepingWindowImage)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tamsel

BENCHMARK_MAIN();
