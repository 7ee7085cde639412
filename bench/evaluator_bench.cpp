// Evaluations per second of typical argument expressions, after warm-up, and the
// heap allocations they make (counted by the replaced global operator new; the
// figure must be 0 per evaluation):
//   a constant, a variable, a + b * 3 % 7, an element of a two-dimensional array
//   with variable subscripts, a text variable joined with a literal;
// and the first four, and a > 1000, in their prepared form.
//
//   cmake -S . -B build-bench -DTAMSEL_BUILD_BENCH=ON -DCMAKE_BUILD_TYPE=Release
//   cmake --build build-bench --target evaluator_bench -j2
//   build-bench/bench/evaluator_bench

#include <benchmark/benchmark.h>

#include "allocation_count.h"

#include <cstdlib>
#include <vector>

#include "app/runtime.h"
#include "script/evaluator.h"
#include "script/expression_builder.h"
#include "script/prepared_expression.h"
#include "script/variable_store.h"

namespace tamsel {
namespace {

using test::Expression;

enum Variable : uint16_t { kA = 1000, kB, kI, kJ, kArray, kText };

struct Scene {
  Runtime rt;
  char text[kTextBufferSize];

  Scene() {
    createVariableTable(rt, 1100);
    define(kA, 5);
    define(kB, 4);
    define(kI, 3);
    define(kJ, 7);
    ScriptVariable& array = *findVariable(rt, kArray);
    array.dimensionCount = 2;
    array.dimensions[0] = 10;
    array.dimensions[1] = 10;
    defineInteger(rt, kArray, 42);
    defineString(rt, kText, "message ");
  }
  void define(uint16_t number, int64_t value) { defineInteger(rt, number, value); }
};

// Times `evaluate` and counts the heap allocations it makes.
template <typename Evaluate>
void timeEvaluations(benchmark::State& state, const Evaluate& evaluate) {
  const uint64_t before = heapAllocationCount();
  for (auto _ : state) evaluate();
  const uint64_t made = heapAllocationCount() - before;
  state.SetItemsProcessed(state.iterations());
  state.counters["allocs_per_eval"] =
      benchmark::Counter(static_cast<double>(made) / static_cast<double>(state.iterations()));
}

void run(benchmark::State& state, const Expression& code, bool text) {
  Scene scene;
  auto evaluate = [&] {
    if (text) {
      benchmark::DoNotOptimize(evaluateString(scene.rt, scene.text, code.data(), code.size(), 3));
    } else {
      benchmark::DoNotOptimize(evaluateInteger(scene.rt, code.data(), code.size(), 1));
    }
  };
  evaluate();  // warm-up: string slots are allocated on first use
  if (scene.rt.script.evaluator.failed) state.SkipWithError("evaluation failed");
  timeEvaluations(state, evaluate);
}

void runPrepared(benchmark::State& state, const Expression& code) {
  Scene scene;
  std::vector<PreparedStep> steps;
  PreparedTexts texts;
  PreparedExpression prepared;
  if (!prepareExpression(code.data(), code.size(), steps, texts, prepared)) {
    state.SkipWithError("not prepared");
    return;
  }
  prepared.steps = steps.data();
  int64_t value = 0;
  timeEvaluations(state, [&] {
    if (!runPreparedExpression(scene.rt, prepared, value)) state.SkipWithError("gave up");
    benchmark::DoNotOptimize(value);
  });
}

void Constant(benchmark::State& state) { run(state, Expression().integer(12345), false); }
void OneVariable(benchmark::State& state) { run(state, Expression().read(kA), false); }
void Arithmetic(benchmark::State& state) {
  run(state, Expression().read(kA).read(kB).integer(3).op('*').integer(7).op('%').op('+'), false);
}
void ArrayElement(benchmark::State& state) {
  Expression e;
  e.op('V', Expression::variable(kArray, '$')).read(kI).op(',').read(kJ).op(')');
  run(state, e, false);
}
void TextJoin(benchmark::State& state) { run(state, Expression().read(kText).text("world").op('+'), true); }

void PreparedConstant(benchmark::State& state) { runPrepared(state, Expression().integer(12345)); }
void PreparedOneVariable(benchmark::State& state) { runPrepared(state, Expression().read(kA)); }
void PreparedArithmetic(benchmark::State& state) {
  runPrepared(state, Expression().read(kA).read(kB).integer(3).op('*').integer(7).op('%').op('+'));
}
void PreparedArrayElement(benchmark::State& state) {
  Expression e;
  e.op('V', Expression::variable(kArray, '$')).read(kI).op(',').read(kJ).op(')');
  runPrepared(state, e);
}
void PreparedComparison(benchmark::State& state) {
  runPrepared(state, Expression().read(kA).integer(1000).op('>'));
}

BENCHMARK(Constant);
BENCHMARK(OneVariable);
BENCHMARK(Arithmetic);
BENCHMARK(ArrayElement);
BENCHMARK(TextJoin);
BENCHMARK(PreparedConstant);
BENCHMARK(PreparedOneVariable);
BENCHMARK(PreparedArithmetic);
BENCHMARK(PreparedArrayElement);
BENCHMARK(PreparedComparison);

}  // namespace
}  // namespace tamsel

BENCHMARK_MAIN();
