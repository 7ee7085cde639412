#pragma once
// The executor's hook into the message display: a task showing a message
// (ScriptTask::inMessage) first advances the display at the start of its turn; it
// runs commands again once the display has cleared the flag.

namespace tamsel {

struct Runtime;
struct ScriptTask;

void advanceMessage(Runtime& rt, ScriptTask& task);

}  // namespace tamsel
