// Compiled script loops against the same loops in Lua 5.4, in one run:
//
//   Arithmetic  LOOP 10000000 { x = x + i * 3 % 7; IF x > 1000 { x = x - 1000 } }
//   Array       LOOP 10000000 { s = s + a[i % 100] }      (a: 100 integers)
//   Call        LOOP 10000000 { GOSUB *F i; s = s + result 1 }   *F: RETURN p % 7
//   Text        LOOP 10000000 { t += "ab"; IF t == "abababab" { t = "" } }
//
// with i the loop counter. Each script is assembled with the game assembler and
// run by a headless runtime from SYSTEM_START to END inside one frame (start-up is
// not timed); each Lua chunk runs in an embedded interpreter, once with its
// variables global (as the script's are) and once local. The three forms of a loop
// are registered next to each other, so that they run close together in time.
// Reported: time per pass, passes per second and, for the engine, the heap
// allocations per pass made while the frame ran (counted by the replaced global
// operator new, as the evaluator benchmark counts them; Lua allocates through its
// own allocator and is not counted). A last benchmark measures dispatch alone: a
// loop of NOP commands, with its commands per second.
//
//   cmake -S . -B build-bench -DTAMSEL_BUILD_BENCH=ON -DCMAKE_BUILD_TYPE=Release
//   cmake --build build-bench --target script_bench -j2
//   build-bench/bench/script_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

#include <benchmark/benchmark.h>

#include "allocation_count.h"

#include <lua.hpp>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/frame.h"
#include "app/lifecycle.h"
#include "app/runtime.h"
#include "assembler.h"
#include "platform/files.h"
#include "platform/headless/headless_backend.h"
#include "script/variable_store.h"

namespace tamsel {
namespace {

constexpr int64_t kPasses = 10000000;
constexpr uint32_t kResultVariable = 1000;  // the first global each script declares

// One loop as the engine and Lua run it. The script leaves its result in its first
// global; the Lua chunk returns it.
struct Loop {
  const char* script;
  // The Lua chunk; `local` is "local " for local variables, "" for globals.
  std::string (*lua)(const char* local);
  int64_t (*expected)();
};

const Loop kArithmetic = {
    R"(
global int x = 0
*SYSTEM_START
LOOP 10000000
  x = x + sys_loopcounter * 3 % 7
  IF x > 1000
    x = x - 1000
  IFEND
LOOPEND
END
)",
    [](const char* local) {
      return std::string(local) + R"(x = 0
for i = 1, 10000000 do
  x = x + i * 3 % 7
  if x > 1000 then x = x - 1000 end
end
return x
)";
    },
    [] {
      int64_t x = 0;
      for (int64_t i = 1; i <= kPasses; ++i) {
        x = x + i * 3 % 7;
        if (x > 1000) x -= 1000;
      }
      return x;
    }};

const Loop kArray = {
    R"(
global int s = 0
global int a[100]
*SYSTEM_START
LOOP 100
  a[sys_loopcounter - 1] = sys_loopcounter * 7 % 13
LOOPEND
LOOP 10000000
  s = s + a[sys_loopcounter % 100]
LOOPEND
END
)",
    [](const char* local) {
      return std::string(local) + "s = 0\n" + local + R"(a = {}
for i = 1, 100 do a[i - 1] = i * 7 % 13 end
for i = 1, 10000000 do
  s = s + a[i % 100]
end
return s
)";
    },
    [] {
      int64_t s = 0;
      for (int64_t i = 1; i <= kPasses; ++i) s += (i % 100 + 1) * 7 % 13;
      return s;
    }};

const Loop kCall = {
    R"(
global int s = 0
*SYSTEM_START
LOOP 10000000
  GOSUB *F sys_loopcounter
  s = s + sys_result[1]
LOOPEND
END
*F
RETURN sys_param[1] % 7
)",
    [](const char* local) {
      return std::string(local) + "s = 0\n" + local + R"(function f(p) return p % 7 end
for i = 1, 10000000 do
  s = s + f(i)
end
return s
)";
    },
    [] {
      int64_t s = 0;
      for (int64_t i = 1; i <= kPasses; ++i) s += i % 7;
      return s;
    }};

// The result is the number of resets, counted in an integer so that both sides
// return a number.
const Loop kText = {
    R"(
global int resets = 0
global str t = ""
*SYSTEM_START
LOOP 10000000
  t += "ab"
  IF t == "abababab"
    t = ""
    resets += 1
  IFEND
LOOPEND
END
)",
    [](const char* local) {
      return std::string(local) + "resets = 0\n" + local + R"(t = ""
for i = 1, 10000000 do
  t = t .. "ab"
  if t == "abababab" then
    t = ""
    resets = resets + 1
  end
end
return resets
)";
    },
    [] { return kPasses / 4; }};

const char kNopScript[] = R"(
global int unused = 0
*SYSTEM_START
LOOP 10000000
  NOP09
  NOP09
  NOP09
  NOP09
LOOPEND
END
)";

// A game folder holding one assembled script.
struct Game {
  std::string folder;

  explicit Game(const char* script) {
    folder = makeTemporaryFolder("tamsel-bench");
    std::vector<tmasm::OutputFile> files;
    std::vector<std::string> errors;
    if (!tmasm::assemble({{"bench.tms", script}}, files, errors)) {
      std::fprintf(stderr, "bench: %s\n", errors.empty() ? "assembly failed" : errors[0].c_str());
      std::abort();
    }
    makeDirectories(folder + "/tmbin");
    for (const auto& file : files) {
      std::FILE* out = std::fopen((folder + "/" + file.name).c_str(), "wb");
      std::fwrite(file.bytes.data(), 1, file.bytes.size(), out);
      std::fclose(out);
    }
  }
};

// Starts the game (the bodies are loaded by then) and runs its one frame; the
// result variable's value, and the allocations the frame made in `frameAllocations`.
int64_t runGame(benchmark::State& state, const Game& game, uint64_t& frameAllocations) {
  state.PauseTiming();
  std::string error;
  auto rt = createRuntime(headlessBackend(), game.folder, error);
  if (!rt || startUp(*rt) != 0) {
    state.SkipWithError("the game did not start");
    return 0;
  }
  const uint64_t before = heapAllocationCount();
  state.ResumeTiming();
  runFrame(*rt);
  state.PauseTiming();
  frameAllocations += heapAllocationCount() - before;
  const int64_t result = readInteger(*rt, kResultVariable, 0);
  const bool clean = rt->errors.reported.empty();
  rt.reset();
  state.ResumeTiming();
  if (!clean) state.SkipWithError("the script reported an error");
  return result;
}

void reportPasses(benchmark::State& state) {
  state.counters["ns/pass"] = benchmark::Counter(static_cast<double>(kPasses) * 1e-9,
                                                 benchmark::Counter::kIsIterationInvariantRate |
                                                     benchmark::Counter::kInvert);
  state.counters["passes/s"] =
      benchmark::Counter(static_cast<double>(kPasses), benchmark::Counter::kIsIterationInvariantRate);
}

void runEngine(benchmark::State& state, const Loop& loop) {
  const Game game(loop.script);
  const int64_t expected = loop.expected();
  uint64_t frameAllocations = 0;
  for (auto _ : state) {
    if (runGame(state, game, frameAllocations) != expected) state.SkipWithError("wrong result");
  }
  reportPasses(state);
  state.counters["allocations/pass"] = benchmark::Counter(
      static_cast<double>(frameAllocations) / static_cast<double>(kPasses), benchmark::Counter::kAvgIterations);
}

void runLua(benchmark::State& state, const Loop& loop, const char* local) {
  const std::string chunk = loop.lua(local);
  const int64_t expected = loop.expected();
  for (auto _ : state) {
    lua_State* lua = luaL_newstate();
    luaL_openlibs(lua);
    if (luaL_loadstring(lua, chunk.c_str()) != LUA_OK || lua_pcall(lua, 0, 1, 0) != LUA_OK) {
      state.SkipWithError("lua failed");
    } else if (lua_tointeger(lua, -1) != expected) {
      state.SkipWithError("wrong result");
    }
    lua_close(lua);
  }
  reportPasses(state);
}

// Each loop as engine, Lua with globals and Lua with locals, side by side.
#define TAMSEL_LOOP_BENCHMARKS(Name, loop)                                                        \
  void BM_Engine##Name(benchmark::State& state) { runEngine(state, loop); }                    \
  void BM_LuaGlobal##Name(benchmark::State& state) { runLua(state, loop, ""); }                \
  void BM_LuaLocal##Name(benchmark::State& state) { runLua(state, loop, "local "); }           \
  BENCHMARK(BM_Engine##Name)->Unit(benchmark::kMillisecond)->UseRealTime();                     \
  BENCHMARK(BM_LuaGlobal##Name)->Unit(benchmark::kMillisecond)->UseRealTime();                  \
  BENCHMARK(BM_LuaLocal##Name)->Unit(benchmark::kMillisecond)->UseRealTime()

TAMSEL_LOOP_BENCHMARKS(Arithmetic, kArithmetic);
TAMSEL_LOOP_BENCHMARKS(Array, kArray);
TAMSEL_LOOP_BENCHMARKS(Call, kCall);
TAMSEL_LOOP_BENCHMARKS(Text, kText);

void BM_EngineNop(benchmark::State& state) {
  const Game game(kNopScript);
  uint64_t frameAllocations = 0;
  for (auto _ : state) runGame(state, game, frameAllocations);
  reportPasses(state);
  // Four NOPs and the LOOPEND per pass, the LOOP and the END once.
  state.counters["commands/s"] =
      benchmark::Counter(static_cast<double>(kPasses * 5 + 2), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_EngineNop)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace tamsel

BENCHMARK_MAIN();
