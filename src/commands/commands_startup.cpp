#include "commands/commands_startup.h"

#include "app/runtime.h"
#include "platform/platform.h"

namespace tamsel {

void seedScriptRandom(Runtime& rt) { rt.commands.random.seed(platformNow(rt.platform)); }

}  // namespace tamsel
