#pragma once
// The runtime's share for the executor, its tasks, the evaluator and the variable store.

namespace tamsel {

struct ScriptState {
};

}  // namespace tamsel
