#pragma once
// The command catalogue: every command id with its name and its handler, one row
// per id (command_catalogue.cpp). The command-definition file of a game names the
// commands and their arguments; the binding of ids to handlers is fixed here.

#include <array>

#include "commands/command_table.h"
#include "shared/command_ids.h"

namespace tamsel {

struct CommandRow {
  int id;
  const char* name;        // this runtime's name for the command
  CommandHandler handler;  // null: not registered, the unknown-command handler answers
  // Shorter handlers per command instance (instanceHandlerFor), or null.
  InstanceHandlerChooser instanceHandler = nullptr;
};

const std::array<CommandRow, kCommandSlots>& commandCatalogue();

// Handlers shared by several ids.
int nopCommand(Runtime& rt);            // does nothing; its arguments are never evaluated
int argumentCheckCommand(Runtime& rt);  // evaluates and range-checks its arguments
int notBuiltCommand(Runtime& rt);       // a registered command whose family is not built yet: 900050

}  // namespace tamsel
