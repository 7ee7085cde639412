#pragma once
// A small compiled game built in memory with the shared writers, for the loader
// tests. Every part can be changed before it is written.

#include <map>
#include <string>
#include <vector>

#include "script/compiled_body.h"
#include "script/compiled_configuration.h"
#include "script/compiled_files.h"
#include "support/test_support.h"

namespace tamsel::test {

struct CompiledGame {
  ConfigurationFile configuration;
  ErrorTextFile errors;
  CommandDefinitionFile commands;
  ScriptTotalsFile totals;
  ScriptListFile list;
  VariableFile variables;
  std::vector<LabelEntry> labels;
  std::map<uint32_t, ScriptBodyFile> bodies;

  // Writes tmbin/ into the folder.
  void write(const TempFolder& folder) const;
};

// Two scripts, "main.tms" (0) and "sub.tms" (1); commands 0..99 defined, a few of
// them with descriptors (IF 30, ELSEIF 11, LOOP 41, GOTO 28, GOSUB 29, END 12,
// MSGEND 64); no bodies and no labels.
CompiledGame smallCompiledGame();

// Appends an expression to the body and returns its record for `descriptor`.
ArgumentRecordData expressionRecord(ScriptBodyFile& body, uint8_t descriptor, const std::string& code,
                                    uint8_t valueType = kValueInteger);

// A record holding a command index (jump targets of IF, ELSEIF and LOOP).
ArgumentRecordData targetRecord(uint8_t descriptor, uint32_t commandIndex);

// Bytecode pushing an 8-bit integer, and a string literal with '"' as delimiter.
std::string pushByte(int8_t value);
std::string pushText(const std::string& text);

}  // namespace tamsel::test
