#include "script/script_location.h"

#include "app/runtime.h"

namespace tamsel {

// No task runs before the executor exists, so no message has a script location yet.
bool currentScriptLocation(const Runtime&, std::string&, int32_t&) { return false; }

}  // namespace tamsel
