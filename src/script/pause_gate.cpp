#include "script/pause_gate.h"

#include "app/runtime.h"
#include "script/script_location.h"

namespace tamsel {

// The pause itself belongs to the executor; until it exists the gate only passes
// the command on to its bound handler.
int pauseGate(Runtime& rt) {
  const ScriptBody* body = runningScriptBody(rt);
  const int32_t index = runningCommandIndex(rt);
  if (!body || index < 0 || index >= body->commandCount) return -1;
  return body->handlers[1][index](rt);
}

}  // namespace tamsel
