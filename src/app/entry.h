#pragma once
// The program's entry: command line, single-instance rule, start-up, main loop,
// shut-down and restart. Returns the process exit status.

namespace tamsel {

int runProgram(int argc, const char* const* argv);

}  // namespace tamsel
