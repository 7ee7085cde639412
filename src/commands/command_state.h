#pragma once
// The runtime's share for the command handler table and the argument reader.

#include "commands/arguments.h"
#include "commands/command_table.h"

namespace tamsel {

struct CommandState {
  HandlerTable handlers{};     // filled when the command definitions are loaded
  bool handlersFilled = false;
  ArgumentTable arguments;     // rewritten by every readArguments
};

}  // namespace tamsel
