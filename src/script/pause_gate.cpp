/*
 * Brings the pause state up to date, then either holds the current command for a later turn or
 * runs its bound handler.
 */
#include "script/pause_gate.h"

#include "script/executor.h"
#include "script/script_startup.h"

namespace tamsel {

int pauseGate(Runtime& rt) {
  ExecutorState& ex = rt.script.executor;
  ScriptTask* task = ex.currentTask;
  const int32_t index = ex.currentCommand;
  if (!task || index < 0 || index >= task->body.commandCount) return -1;
  syncPause(rt);
  if (ex.paused && !rt.settings.keepRunningWhileInactive) {
    // The pc is already one past the command; for command 5 it goes from 6 back to 5, else the
    // command would be skipped.
    task->pc = index;
    ex.heldAtGate = true;
    return -1;
  }
  return task->body.handlers[1][index](rt);
}

}  // namespace tamsel
