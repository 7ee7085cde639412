#pragma once
// The command catalogue: every command id with its name and its handler, one row
// per id (command_catalogue.cpp). The command-definition file of a game names the
// commands and their arguments; the binding of ids to handlers is fixed here.

#include <array>

#include "commands/command_table.h"

namespace tamsel {

// Ids that handlers name when they read their arguments or report.
enum CommandId : int {
  kCommandLayerDraw = 2,
  kCommandLayerDel = 3,
  kCommandLayerGet = 4,
  kCommandCsvRead = 7,
  kCommandCsvCount = 8,
  kCommandNop09 = 9,
  kCommandEnd = 12,
  kCommandRealDef = 20,
  kCommandIfBreak = 32,
  kCommandIfRedo = 33,
  kCommandIntDef = 36,
  kCommandLabelGet = 38,
  kCommandLet = 39,
  kCommandLoad = 40,
  kCommandLoopBreak = 42,
  kCommandLoopNext = 43,
  kCommandMath = 46,
  kCommandProject = 47,
  kCommandReturn = 62,
  kCommandSave = 69,
  kCommandMemSaveClear = 70,
  kCommandStrDef = 75,
  kCommandTaskSet = 77,
  kCommandTaskEnd = 78,
  kCommandTaskGet = 79,
  kCommandArrayOp = 84,
  kCommandVarGet = 85,
  kCommandWait = 87,
  kCommandAnimSet = 92,
  kCommandAnimFree = 93,
  kCommandAnimGet = 94,
};

struct CommandRow {
  int id;
  const char* name;        // this runtime's name for the command
  CommandHandler handler;  // null: not registered, the unknown-command handler answers
};

const std::array<CommandRow, kCommandSlots>& commandCatalogue();

// Handlers shared by several ids.
int nopCommand(Runtime& rt);            // does nothing; its arguments are never evaluated
int argumentCheckCommand(Runtime& rt);  // evaluates and range-checks its arguments
int notBuiltCommand(Runtime& rt);       // a registered command whose family is not built yet: 900050

}  // namespace tamsel
