#pragma once
// Running the script compiler of a game under development at start-up: the engine
// makes the shared control block, starts the compiler's program in the game folder,
// waits for it, and takes the compiled files it hands over into the
// compiler-provided file list, which file look-up searches before loose files.

#include <string>

namespace tamsel {

struct Runtime;

// The compiler program inside the game folder ("" when there is none): the native
// program first, else a Windows one (which cannot be started here).
std::string findCompilerProgram(Runtime& rt);

// 0: compiled files received and the work folder chosen (it is the current
// directory); 1: the start must end (reported, or the compiler failed and showed its
// own errors, or the player closed the program while waiting); -1: the shared
// memory failed or the compiler handed over something unusable (reported). Every
// shared block is gone again when this returns, and the compiler has ended.
int runCompilerLink(Runtime& rt);

}  // namespace tamsel
