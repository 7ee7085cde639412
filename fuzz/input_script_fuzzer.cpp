// libFuzzer target: arbitrary bytes as the scripted-input file of a headless run.
// Whatever is accepted must come out ordered by frame with sound fields.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/input_script.h"
#include "fuzz_target.h"

TAMSEL_FUZZ_TARGET(input_script) {
  using namespace tamsel;
  std::vector<ScriptedInput> events;
  std::string error;
  if (!parseInputScript(std::string(reinterpret_cast<const char*>(data), size), events, error)) return 0;
  for (size_t i = 0; i < events.size(); ++i) {
    const ScriptedInput& e = events[i];
    if (e.frame < 1 || e.frame > 2147483647u || (i > 0 && e.frame < events[i - 1].frame)) std::abort();
    if (e.kind == ScriptedInputKind::Key && (e.code < 1 || e.code > 255)) std::abort();
  }
  return 0;
}
