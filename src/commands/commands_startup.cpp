#include "commands/commands_startup.h"

#include "app/runtime.h"

namespace tamsel {

// No command draws random numbers yet.
void seedScriptRandom(Runtime&) {}

}  // namespace tamsel
