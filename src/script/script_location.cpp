/*
 * Answers where the current task stands by checking executor state on each call. The body is
 * looked up first, then the index is checked against that body's command count, and the file, line
 * and name lookups rest on both.
 */
#include "script/script_location.h"

#include "app/runtime.h"
#include "script/compiled_load.h"
#include "script/script_task.h"

namespace tamsel {

bool currentScriptLocation(const Runtime& rt, std::string& file, int32_t& line) {
  const ScriptBody* body = runningScriptBody(rt);
  const int32_t index = runningCommandIndex(rt);
  if (!body || index < 0) return false;
  // A non-null body means currentTask was set, so the dereference holds; the index check likewise
  // keeps `lines[index]` within the commands.
  const ScriptTask& task = *rt.script.executor.currentTask;
  const auto& names = rt.script.compiled.scriptNames;
  file = task.scriptNumber < names.size() ? names[task.scriptNumber] : std::string();
  line = static_cast<int32_t>(body->lines[index]);
  return true;
}

const ScriptBody* runningScriptBody(const Runtime& rt) {
  const ScriptTask* task = rt.script.executor.currentTask;
  return task && task->body.commandCount > 0 ? &task->body : nullptr;
}

int32_t runningCommandIndex(const Runtime& rt) {
  const ScriptBody* body = runningScriptBody(rt);
  const int32_t index = rt.script.executor.currentCommand;
  return body && index >= 0 && index < body->commandCount ? index : -1;
}

std::string_view runningCommandName(const Runtime& rt) {
  const ScriptBody* body = runningScriptBody(rt);
  const int32_t index = runningCommandIndex(rt);
  if (!body || index < 0) return {};
  return commandName(rt, body->commandIds[index]);
}

}  // namespace tamsel
