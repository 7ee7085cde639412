#include "commands/command_table.h"

#include <array>

#include "app/runtime.h"
#include "resource/error_report.h"
#include "script/script_location.h"

namespace tamsel {
namespace {

struct HandlerBinding {
  int id;
  CommandHandler handler;
};

// One row per implemented command id; every other id keeps the unknown-command
// handler. The rows are added as the command families are built.
constexpr std::array<HandlerBinding, 0> kImplemented{};

}  // namespace

int unknownCommandHandler(Runtime& rt) {
  report(rt, 900050, true, runningCommandName(rt));
  return -1;
}

void fillHandlerTable(Runtime& rt) {
  HandlerTable& table = rt.commands.handlers;
  table.fill(unknownCommandHandler);
  for (const HandlerBinding& binding : kImplemented) {
    if (binding.id >= 0 && binding.id < kCommandSlots && binding.handler) table[binding.id] = binding.handler;
  }
  rt.commands.handlersFilled = true;
}

CommandHandler handlerFor(const Runtime& rt, int id) {
  if (id < 0 || id >= kCommandSlots || !rt.commands.handlers[id]) return unknownCommandHandler;
  return rt.commands.handlers[id];
}

}  // namespace tamsel
