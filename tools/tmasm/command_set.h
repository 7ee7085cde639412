#pragma once
// The standard command set: every command id with its name and argument
// descriptors, as the assembler writes them into "tmbin\tmc.tbn", together with
// the error-number texts and the input-code map of that file.

#include <string_view>

#include "script/compiled_files.h"

namespace tamsel::tmasm {

// The whole command-definition file of the standard set.
const CommandDefinitionFile& standardCommandDefinitions();

// Command id of a name (ASCII case ignored), or -1.
int findCommand(const CommandDefinitionFile& commands, std::string_view name);

// Descriptor index of an argument name within a command (ASCII case ignored), or -1.
int findDescriptor(const CommandDefinition& command, std::string_view name);

}  // namespace tamsel::tmasm
