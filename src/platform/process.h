#pragma once
// Starting other programs: the text editor of the error dialog, the engine itself
// when a game asks for a restart, the script compiler the engine waits for.

#include <string>
#include <utility>
#include <vector>

namespace tamsel {

// Starts argv[0] (searched on PATH when it has no slash) with the given arguments,
// detached: the call does not wait and the child is never collected by us.
bool startDetached(const std::vector<std::string>& argv);

// True when `program` names an executable file, directly or on PATH.
bool programExists(const std::string& program);

// Runs argv[0] (searched on PATH when it has no slash) and waits for it to end; its
// exit status, or -1 when it could not be started or a signal ended it.
int runAndWait(const std::vector<std::string>& argv);

// The path of `program`: itself when it has a slash and can be run, else the first
// match on PATH; "" when there is none.
std::string findProgram(const std::string& program);

// Runs argv[0] (searched on PATH) and collects what it writes to its standard
// output, at most `limit` bytes; false when it could not be started or did not end
// with status 0.
bool programOutput(const std::vector<std::string>& argv, size_t limit, std::string& output);

// A program started to be waited for.
struct ChildProcess {
  int id = -1;  // -1: none (never started, or already collected)
};

// Starts `argv[0]` (a path) with the given arguments in `folder`, with `environment`
// added to this program's own variables. False when it cannot be started.
bool startChild(ChildProcess& child, const std::vector<std::string>& argv, const std::string& folder,
                const std::vector<std::pair<std::string, std::string>>& environment);

// Without waiting: true once the child has ended (and is collected), with its exit
// status in `exitStatus` (-1 when a signal ended it).
bool childHasEnded(ChildProcess& child, int& exitStatus);

// Waits up to `timeoutMs` of real time for the child to end: true once it has
// (collected, as childHasEnded).
bool waitForChild(ChildProcess& child, unsigned timeoutMs, int& exitStatus);

// Ends the child at once and collects it.
void stopChild(ChildProcess& child);

// The number the system knows this program by.
int currentProcessId();

}  // namespace tamsel
