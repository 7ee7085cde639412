#include "script/script_startup.h"

#include "app/runtime.h"
#include "script/compiled_files.h"
#include "script/evaluator.h"

namespace tamsel {

void buildScriptBodyKey(Runtime& rt) { rt.script.compiled.bodyKey = scriptBodyKey(); }

// The executor is not built yet: there are no tasks, so frames run empty.
int buildTaskTree(Runtime&) { return 0; }
int startScript(Runtime&) { return 0; }
void startScriptTimers(Runtime&, uint32_t) {}
void runTaskTreePass(Runtime&) {}
void syncPause(Runtime&) {}

// The opcode, entry and assignment tables are constant; what a run starts with is
// the evaluator in run mode and the trees' initial base paths.
void registerEvaluatorTables(Runtime& rt) {
  setEvaluatorMode(rt, true);
  rt.script.variables.basePaths[0] = "W0";
  rt.script.variables.basePaths[1] = "S0";
  rt.script.variables.basePaths[2].clear();
  rt.script.variables.basePaths[3] = "M0";
}

}  // namespace tamsel
