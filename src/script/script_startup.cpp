#include "script/script_startup.h"

#include "app/runtime.h"
#include "graphics/node_tree.h"
#include "resource/error_report.h"
#include "script/compiled_files.h"
#include "script/compiled_load.h"
#include "script/evaluator.h"
#include "script/executor.h"

namespace tamsel {

void buildScriptBodyKey(Runtime& rt) { rt.script.compiled.bodyKey = scriptBodyKey(); }

// The opcode, entry and assignment tables are constant; what a run starts with is
// the evaluator in run mode and the trees' initial base paths.
void registerEvaluatorTables(Runtime& rt) {
  setEvaluatorMode(rt, true);
  resetTreeBasePaths(rt);
}

int buildTaskTree(Runtime& rt) {
  ExecutorState& ex = rt.script.executor;
  if (ex.taskRoot) return 0;
  ex.taskRoot = createRootNode(rt);
  if (!ex.taskRoot) return -1;
  if (!createNode(rt, ex.taskRoot, std::string_view("", 0), kMatchGroup, kRootTaskPriority)) return -1;
  TreeNode* system = createTaskNode(rt, kMainTaskName, kRootTaskPriority);
  if (!system) return -1;
  system->payloadAs<ScriptTask>()->isMainTask = 1;
  return 0;
}

int startScript(Runtime& rt) {
  if (loadCompiledFiles(rt) != 0) return 1;
  const int32_t label = findLabel(rt, kStartLabel);
  TreeNode* node = mainTaskNode(rt);
  if (!node) return -1;
  if (label < 0) {
    report(rt, kUnknownLabelCode, true, kStartLabel);
    return 1;
  }
  return jumpToLabel(rt, *node->payloadAs<ScriptTask>(), label, true) == 0 ? 0 : 1;
}

void startScriptTimers(Runtime& rt, uint32_t now) {
  for (ScriptTimer& timer : rt.script.executor.timers) {
    timer.base = now;
    timer.stoppedAt = now;
    timer.running = true;
  }
}

void runTaskTreePass(Runtime& rt) {
  ExecutorState& ex = rt.script.executor;
  if (!ex.taskRoot) return;
  if (ex.heldAtGate) {
    // A task waits at the pause gate: nothing runs until the pause is over.
    if (ex.paused && !rt.settings.keepRunningWhileInactive) return;
    ex.heldAtGate = false;
  }
  runTaskTree(rt, ex.taskRoot);
  ex.currentTask = nullptr;
  ex.currentNode = nullptr;
  releaseEndedTasks(rt);
}

}  // namespace tamsel
