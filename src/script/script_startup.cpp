#include "script/script_startup.h"

#include "app/runtime.h"

namespace tamsel {

// The executor is not built yet: there are no tasks, so frames run empty.
void buildScriptBodyKey(Runtime&) {}
void registerEvaluatorTables(Runtime&) {}
int buildTaskTree(Runtime&) { return 0; }
int startScript(Runtime&) { return 0; }
void startScriptTimers(Runtime&, uint32_t) {}
void runTaskTreePass(Runtime&) {}

}  // namespace tamsel
