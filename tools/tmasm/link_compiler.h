#pragma once
// tmasm as a game's compiler: the engine starts "system/VUVor/VUVor tm" in the game
// folder, and that program may be tmasm itself.

namespace tamsel::tmasm {

// Assembles every .tms file of the folder the engine names (in the order of their
// names) and hands the compiled files to the engine through the shared blocks whose
// names the environment gives. Mistakes go to stderr and the engine is told the
// compilation failed. The exit status: 0 handed over, 1 failed, 2 not started by
// the engine.
int compileForEngine();

}  // namespace tamsel::tmasm
