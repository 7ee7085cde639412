#pragma once
// The references for game makers, generated from the tables the assembler and the
// engine use, so that they cannot drift from them: docs/commands.md and
// docs/system-variables.md are these texts.

#include <string>

namespace tamsel::tmasm {

// Every command of the standard set: its arguments by name, kind and range, and
// whether the runtime carries it out yet.
std::string commandReference();

// Every named system variable: its name, number, type, elements and what it holds,
// and the input codes with their key names.
std::string systemVariableReference();

}  // namespace tamsel::tmasm
