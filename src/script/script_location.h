#pragma once
// Where the running script stands: for the location prefix of error messages,
// the command name of the unknown-command handler and the pause gate.

#include <cstdint>
#include <string>
#include <string_view>

namespace tamsel {

struct Runtime;
struct ScriptBody;

// True while a command of a task runs: `file` gets the script's source file name
// (Shift-JIS, as in the script list) and `line` the command's source line.
bool currentScriptLocation(const Runtime& rt, std::string& file, int32_t& line);

// The body of the running task's script and the index of the command being run;
// null and -1 while no command runs.
const ScriptBody* runningScriptBody(const Runtime& rt);
int32_t runningCommandIndex(const Runtime& rt);

// The running command's name from the command definitions; "" when unknown.
std::string_view runningCommandName(const Runtime& rt);

}  // namespace tamsel
