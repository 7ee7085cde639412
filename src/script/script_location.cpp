#include "script/script_location.h"

#include "app/runtime.h"
#include "script/compiled_load.h"

namespace tamsel {

// No task runs before the executor exists, so no message has a script location yet.
bool currentScriptLocation(const Runtime&, std::string&, int32_t&) { return false; }
const ScriptBody* runningScriptBody(const Runtime&) { return nullptr; }
int32_t runningCommandIndex(const Runtime&) { return -1; }

std::string_view runningCommandName(const Runtime& rt) {
  const ScriptBody* body = runningScriptBody(rt);
  const int32_t index = runningCommandIndex(rt);
  if (!body || index < 0 || index >= body->commandCount) return {};
  return commandName(rt, body->commandIds[index]);
}

}  // namespace tamsel
