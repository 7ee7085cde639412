#pragma once
// Where the running script stands, for the location prefix of error messages.

#include <cstdint>
#include <string>

namespace tamsel {

struct Runtime;

// True while a command of a task runs: `file` gets the script's source file name
// (Shift-JIS, as in the script list) and `line` the command's source line.
bool currentScriptLocation(const Runtime& rt, std::string& file, int32_t& line);

}  // namespace tamsel
