#include "commands/command_table.h"

#include "app/runtime.h"
#include "commands/command_catalogue.h"
#include "resource/error_report.h"
#include "script/script_location.h"

namespace tamsel {

int unknownCommandHandler(Runtime& rt) {
  report(rt, 900050, true, runningCommandName(rt));
  return -1;
}

void fillHandlerTable(Runtime& rt) {
  HandlerTable& table = rt.commands.handlers;
  table.fill(unknownCommandHandler);
  for (const CommandRow& row : commandCatalogue()) {
    if (row.handler) table[row.id] = row.handler;
  }
  rt.commands.handlersFilled = true;
}

CommandHandler handlerFor(const Runtime& rt, int id) {
  if (id < 0 || id >= kCommandSlots || !rt.commands.handlers[id]) return unknownCommandHandler;
  return rt.commands.handlers[id];
}

}  // namespace tamsel
