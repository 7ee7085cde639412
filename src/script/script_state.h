#pragma once
// The runtime's share for the executor, its tasks, the evaluator and the variable store.

#include "script/compiled_state.h"
#include "script/evaluator_state.h"
#include "script/executor_state.h"
#include "script/variable_store.h"

namespace tamsel {

struct ScriptState {
  EvaluatorState evaluator;
  VariableStore variables;
  CompiledState compiled;  // compiled files and loaded script bodies
  ExecutorState executor;  // task tree, running task, pause, script timers
};

}  // namespace tamsel
