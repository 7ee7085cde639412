/*
 * Turns the constant catalogue into the runtime's handler table and picks the handler for each
 * command of a loaded body. The lookups rely on fillHandlerTable having run, and that in turn
 * reads the loaded command definitions.
 */
#include "commands/command_table.h"

#include "app/runtime.h"
#include "commands/command_catalogue.h"
#include "resource/error_report.h"
#include "script/compiled_state.h"
#include "script/script_location.h"
#include "shared/message_codes.h"

namespace tamsel {

int unknownCommandHandler(Runtime& rt) {
  report(rt, kUnknownCommandCode, true, runningCommandName(rt));
  return -1;
}

void fillHandlerTable(Runtime& rt) {
  HandlerTable& table = rt.commands.handlers;
  // Filling first means that ids without a handler need no special case, and a second call leaves
  // no old binding behind.
  table.fill(unknownCommandHandler);
  for (const CommandRow& row : commandCatalogue()) {
    if (row.handler) table[row.id] = row.handler;
  }
  rt.commands.handlersFilled = true;

  rt.commands.letRawDescriptors = 0;
  const auto& definitions = rt.script.compiled.commands;
  if (kCommandLet < definitions.size()) {
    const auto& arguments = definitions[kCommandLet].arguments;
    for (size_t d = 0; d < arguments.size() && d < 64; ++d) {
      // If descriptors 0 and 2 are raw, the mask becomes 1 + 4 = 5. The bound of 64 keeps the
      // shift within the width of the mask.
      if (arguments[d].kind == kArgumentRaw) rt.commands.letRawDescriptors |= uint64_t{1} << d;
    }
  }
}

CommandHandler handlerFor(const Runtime& rt, int id) {
  // A slot is null until the table is filled, so that case also gets a callable handler.
  if (id < 0 || id >= kCommandSlots || !rt.commands.handlers[id]) return unknownCommandHandler;
  return rt.commands.handlers[id];
}

CommandHandler instanceHandlerFor(const Runtime& rt, const ScriptBody& body, int32_t index,
                                  InstanceOperands& operands) {
  const int id = body.commandIds[index];
  const CommandHandler general = handlerFor(rt, id);
  if (!rt.commands.instanceHandlers || id < 0 || id >= kCommandSlots) return general;
  // Only while the id still runs its catalogue handler: the shorter ones do that
  // handler's work.
  const CommandRow& row = commandCatalogue()[id];
  if (!row.instanceHandler || general != row.handler) return general;
  const CommandHandler special = row.instanceHandler(rt, body, index, operands);
  return special ? special : general;
}

}  // namespace tamsel
