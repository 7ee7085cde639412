#pragma once
// Starting other programs: the text editor of the error dialog, the engine itself
// when a game asks for a restart.

#include <string>
#include <vector>

namespace tamsel {

// Starts argv[0] (searched on PATH when it has no slash) with the given arguments,
// detached: the call does not wait and the child is never collected by us.
bool startDetached(const std::vector<std::string>& argv);

// True when `program` names an executable file, directly or on PATH.
bool programExists(const std::string& program);

}  // namespace tamsel
