#pragma once
// Advisory file locks that stand in for the named mutexes of the single-instance
// rule: a start-up lock shared by every copy of the engine, and one lock per game
// folder held until the program ends.

#include <string>

namespace tamsel {

struct InstanceLock {
  int descriptor = -1;
  std::string path;
};

// Takes the lock file `name` in the runtime folder without waiting; false when
// another process holds it or the file cannot be made.
bool tryTakeLock(const std::string& name, InstanceLock& lock);

void releaseLock(InstanceLock& lock);

}  // namespace tamsel
