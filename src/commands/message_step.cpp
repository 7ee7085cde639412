#include "commands/message_step.h"

#include "script/script_task.h"

namespace tamsel {

// No command shows messages yet, so no task ever waits for one.
void advanceMessage(Runtime&, ScriptTask&) {}

}  // namespace tamsel
