#pragma once
// The runtime's share for the command handler table and the argument reader.

#include <random>

#include "commands/arguments.h"
#include "commands/command_table.h"
#include "commands/message_state.h"

namespace tamsel {

struct CommandState {
  HandlerTable handlers{};     // filled when the command definitions are loaded
  bool handlersFilled = false;
  ArgumentTable arguments;     // rewritten by every readArguments
  std::mt19937 random;         // the scripts' random numbers, seeded at start-up
  // Bit d set when descriptor d (< 64) of LET is raw in the command definitions;
  // set with the handler table.
  uint64_t letRawDescriptors = 0;
  // False: every command of a body loaded from then on runs the handler of its
  // id, none of the shorter ones chosen per command (the two must agree).
  bool instanceHandlers = true;
  MessageState message;  // the message display (message_step.h)
};

}  // namespace tamsel
