#include "app/configuration.h"

#include "app/runtime.h"

namespace tamsel {

// The configuration formats are read by the compiled-file loaders; until they exist
// the built-in defaults of settings.h stay in force.
void readUserSettings(Runtime&) {}

int readCompiledConfiguration(Runtime&) { return 0; }

}  // namespace tamsel
