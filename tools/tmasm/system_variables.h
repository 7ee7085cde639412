#pragma once
// The system variables (numbers 0..999) that the engine answers: their names in
// the assembler, types and the dimensions their elements need. The assembler
// declares every one of them in "tmbin\tmv.tbn", so that the engine has a record
// saying which kind of value each one reads as.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "script/compiled_files.h"

namespace tamsel::tmasm {

struct SystemVariable {
  uint16_t number = 0;
  std::string name;  // "" for numbers that are read as $N only
  uint8_t type = 1;  // 1 integer, 2 real, 3 text
  uint32_t elements = 0;  // 0 for a scalar, else the size of its one dimension
};

const std::vector<SystemVariable>& systemVariables();

// The system variable with this name or number, or null.
const SystemVariable* findSystemVariable(std::string_view name);
const SystemVariable* findSystemVariable(uint16_t number);

// Their definitions (scope global, initial value 0, 0.0 or "").
std::vector<VariableDefinition> systemVariableDefinitions();

}  // namespace tamsel::tmasm
