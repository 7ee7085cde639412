// A compiled script loop against the same loop in Lua 5.4, in one run:
//
//   LOOP 10000000 { x = x + i * 3 % 7; IF x > 1000 { x = x - 1000 } }
//
// with i the loop counter. The script is assembled with the game assembler and run
// by a headless runtime from SYSTEM_START to END inside one frame; the Lua chunk runs
// in an embedded interpreter (x local, and for comparison x global). Reported: time
// per iteration, iterations and commands per second (the script's commands on its
// path: LET, IF, IFEND and LOOPEND every pass, the second LET when the IF is taken;
// a false IF steps over its IFEND, which is counted all the same).
// A second pair of benchmarks measures dispatch alone: a loop of NOP commands.
//
//   cmake -S . -B build-bench -DTAMSEL_BUILD_BENCH=ON -DCMAKE_BUILD_TYPE=Release
//   cmake --build build-bench --target script_bench -j2
//   build-bench/bench/script_bench

#include <benchmark/benchmark.h>

#include <lua.hpp>

#include <cstdio>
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

constexpr int64_t kIterations = 10000000;

const char kLoopScript[] = R"(
global int x = 0
*SYSTEM_START
LOOP 10000000
  x = x + sys_loopcounter * 3 % 7
  IF x > 1000
    x = x - 1000
  IFEND
LOOPEND
END
)";

const char kNopScript[] = R"(
*SYSTEM_START
LOOP 10000000
  NOP09
  NOP09
  NOP09
  NOP09
LOOPEND
END
)";

// The same loop in Lua; `declaration` is "local " for x local and "" for x global
// (the script's x is a global variable).
std::string luaLoop(const char* declaration) {
  return std::string(declaration) + R"(x = 0
for i = 1, 10000000 do
  x = x + i * 3 % 7
  if x > 1000 then x = x - 1000 end
end
return x
)";
}

// The loop's result and the number of commands it runs, computed directly.
void expectedLoop(int64_t& x, int64_t& commands) {
  x = 0;
  commands = 2;  // LOOP, END
  for (int64_t i = 1; i <= kIterations; ++i) {
    x = x + i * 3 % 7;
    commands += 4;
    if (x > 1000) {
      x -= 1000;
      ++commands;
    }
  }
}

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

// Starts the game (the bodies are loaded by then), runs its one frame.
int64_t runGame(benchmark::State& state, const Game& game) {
  state.PauseTiming();
  std::string error;
  auto rt = createRuntime(headlessBackend(), game.folder, error);
  if (!rt || startUp(*rt) != 0) {
    state.SkipWithError("the game did not start");
    return 0;
  }
  state.ResumeTiming();
  runFrame(*rt);
  state.PauseTiming();
  const int64_t x = readInteger(*rt, 1000, 0);
  const bool clean = rt->errors.reported.empty();
  rt.reset();
  state.ResumeTiming();
  if (!clean) state.SkipWithError("the script reported an error");
  return x;
}

void report(benchmark::State& state, int64_t commandsPerRun) {
  state.counters["ns/iteration"] = benchmark::Counter(static_cast<double>(kIterations) * 1e-9,
                                                      benchmark::Counter::kIsIterationInvariantRate |
                                                          benchmark::Counter::kInvert);
  state.counters["iterations/s"] =
      benchmark::Counter(static_cast<double>(kIterations), benchmark::Counter::kIsIterationInvariantRate);
  if (commandsPerRun > 0) {
    state.counters["commands/s"] =
        benchmark::Counter(static_cast<double>(commandsPerRun), benchmark::Counter::kIsIterationInvariantRate);
  }
}

void BM_ScriptLoop(benchmark::State& state) {
  static const Game game(kLoopScript);
  int64_t expectedX = 0;
  int64_t commands = 0;
  expectedLoop(expectedX, commands);
  for (auto _ : state) {
    if (runGame(state, game) != expectedX) state.SkipWithError("wrong result");
  }
  report(state, commands);
}

void runLua(benchmark::State& state, const std::string& chunk) {
  int64_t expectedX = 0;
  int64_t commands = 0;
  expectedLoop(expectedX, commands);
  for (auto _ : state) {
    lua_State* lua = luaL_newstate();
    luaL_openlibs(lua);
    if (luaL_loadstring(lua, chunk.c_str()) != LUA_OK || lua_pcall(lua, 0, 1, 0) != LUA_OK) {
      state.SkipWithError("lua failed");
    } else if (lua_tointeger(lua, -1) != expectedX) {
      state.SkipWithError("wrong result");
    }
    lua_close(lua);
  }
  report(state, 0);
}

void BM_LuaLoop(benchmark::State& state) { runLua(state, luaLoop("local ")); }
void BM_LuaGlobalLoop(benchmark::State& state) { runLua(state, luaLoop("")); }

void BM_ScriptNopLoop(benchmark::State& state) {
  static const Game game(kNopScript);
  for (auto _ : state) runGame(state, game);
  report(state, kIterations * 5 + 2);
}

BENCHMARK(BM_ScriptLoop)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LuaLoop)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LuaGlobalLoop)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ScriptNopLoop)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace tamsel

BENCHMARK_MAIN();
