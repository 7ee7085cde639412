/*
 * Seeds the scripts' random generator, preferring a seed from the settings over the clock.
 */
#include "commands/commands_startup.h"

#include "app/runtime.h"
#include "platform/platform.h"

namespace tamsel {

void seedScriptRandom(Runtime& rt) {
  rt.commands.random.seed(rt.settings.randomSeed ? *rt.settings.randomSeed : platformNow(rt.platform));
}

}  // namespace tamsel
