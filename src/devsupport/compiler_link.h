#pragma once
// Running the external script compiler at start-up and receiving its files.

#include <string>

namespace tamsel {

struct Runtime;

// The compiler program inside the game folder ("" when there is none).
std::string findCompilerProgram(Runtime& rt);

// 0: compiled files received; 1: the start must end (reported or the compiler
// failed); -1: the shared memory failed (reported).
int runCompilerLink(Runtime& rt);

}  // namespace tamsel
