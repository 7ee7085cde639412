#pragma once
// The command handler table: 100 slots indexed by command id. Every slot starts
// at the unknown-command handler; the ids that have an implementation are bound
// over it. Script bodies copy the handler of each command instance when they are
// loaded, so the table must be complete before the first body loads.

#include <array>
#include <cstdint>

#include "shared/command_ids.h"

namespace tamsel {

struct Runtime;
struct ScriptBody;
struct InstanceOperands;

// A command handler: 0 lets the task go on with its next command in this turn;
// any other value (only the low 8 bits count) ends the task's turn. Handlers
// return -1 after reporting an error and when they make their task wait.
using CommandHandler = int (*)(Runtime& rt);

using HandlerTable = std::array<CommandHandler, kCommandSlots>;

// Chooses a shorter handler for command `index` of a loaded body, filling
// `operands`; null when the general handler must run.
using InstanceHandlerChooser = CommandHandler (*)(const Runtime& rt, const ScriptBody& body, int32_t index,
                                                  InstanceOperands& operands);

// Reports 900050 (fatal) with the running command's name and returns -1.
int unknownCommandHandler(Runtime& rt);

// Sets every slot to the unknown-command handler, then binds the implemented ids;
// also notes which of LET's descriptors are raw (for its fast path). Called once
// the command definitions are loaded.
void fillHandlerTable(Runtime& rt);

// The handler bound to `id`; ids outside the table get the unknown-command handler.
CommandHandler handlerFor(const Runtime& rt, int id);

// The handler for command `index` of a loaded body: the one bound to its id, or a
// shorter one that does the same for the arguments this command was compiled with
// (an integer LET into a scalar, an IF on a prepared condition), which then reads
// what it needs from `operands`. Chosen once the body's expressions are prepared.
CommandHandler instanceHandlerFor(const Runtime& rt, const ScriptBody& body, int32_t index,
                                  InstanceOperands& operands);

}  // namespace tamsel
