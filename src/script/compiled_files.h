#pragma once
// The compiled files as plain data, with one reader and one writer per format
// (layouts in script/compiled_format.h). The runtime's loaders, the assembler,
// the disassembler and the tests all go through these functions, so what the
// tools write is what the runtime reads.
//
// Readers never trust their input: every field is bounds-checked, counts are
// checked against the bytes that remain before anything is allocated, and a
// damaged file yields false with a short English description in `problem`.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "script/compiled_format.h"

namespace tamsel {

// --- command definitions ("tmbin\tmc.tbn") ---------------------------------------

struct ArgumentDescriptor {
  std::string name;        // Shift-JIS
  uint8_t kind = kArgumentNumeric;
  uint8_t rangeCheck = 0;  // RangeCheckCode, 0 = none
};

struct CommandDefinition {
  std::string name;
  std::vector<ArgumentDescriptor> arguments;  // index = descriptor index
};

struct CommandDefinitionFile {
  FileHeader header{kCommandDefinitionsTag};
  uint32_t reserved = 0;
  std::vector<CommandDefinition> commands;  // index = command id
  std::array<std::string, kErrnoTextCount> errnoTexts;
  std::array<uint8_t, kInputCodeMapSize> inputCodeMap{};
};

bool readCommandDefinitions(const uint8_t* data, size_t size, CommandDefinitionFile& out, std::string& problem);
std::vector<uint8_t> writeCommandDefinitions(const CommandDefinitionFile& file);

// --- script totals ("tmbin\tmt.tbn") --------------------------------------------

struct ScriptTotalsFile {
  FileHeader header{kScriptTotalsTag};
  uint32_t variableCount = 0;   // the variable table gets variableCount + 1 records
  uint32_t publishedCount = 0;  // published unchanged as a system variable
};

// Reads the fields; the version is checked by the caller.
bool readScriptTotals(const uint8_t* data, size_t size, ScriptTotalsFile& out, std::string& problem);
std::vector<uint8_t> writeScriptTotals(const ScriptTotalsFile& file);

// --- script list ("tmbin\tmt_list.tbn") ------------------------------------------

struct ScriptListEntry {
  uint32_t number = 0;
  std::string fileName;  // Shift-JIS source file name
  std::array<uint8_t, 16> reserved{};
};

struct ScriptListFile {
  FileHeader header{kScriptListTag};
  std::vector<ScriptListEntry> entries;  // the script count is entries.size()
};

// Reads the entries as stored; numbers are not checked here.
bool readScriptList(const uint8_t* data, size_t size, ScriptListFile& out, std::string& problem);
std::vector<uint8_t> writeScriptList(const ScriptListFile& file);

// --- labels ("tmbin\tml.tbn") ----------------------------------------------------

struct LabelEntry {
  std::string name;  // Shift-JIS, at most 255 bytes
  uint32_t hash = 0;
  int32_t commandIndex = 0;
  uint16_t scriptNumber = 0;
  uint8_t ifDepth = 0;
  uint8_t loopDepth = 0;
};

struct LabelFile {
  FileHeader header{kLabelsTag};
  std::array<uint32_t, kLabelFirstIndexCount> firstIndex{};
  std::vector<LabelEntry> labels;
};

bool readLabels(const uint8_t* data, size_t size, LabelFile& out, std::string& problem);
std::vector<uint8_t> writeLabels(const LabelFile& file);

// A label file built from labels in any order: each hash is computed from the
// name, the labels are ordered by the top byte of their hash (keeping their
// relative order otherwise) and the first-index table is filled; top bytes
// without a label point at the label count.
LabelFile buildLabelFile(std::vector<LabelEntry> labels);

// --- variable definitions ("tmbin\tmv.tbn") --------------------------------------

struct VariableDefinition {
  uint8_t scope = 1;           // 1 global, 2 script-local
  uint16_t scriptNumber = 0;   // for scope 2
  uint16_t number = 0;
  uint8_t type = 1;            // 1 integer, 2 real, 3 string
  std::vector<uint32_t> dimensions;  // empty for a scalar, at most 8
  int64_t integerValue = 0;    // type 1
  double realValue = 0.0;      // type 2
  std::string initialExpression;  // type 3: expression bytecode evaluated as text
};

struct VariableFile {
  FileHeader header{kVariablesTag};
  std::vector<VariableDefinition> definitions;
};

bool readVariables(const uint8_t* data, size_t size, VariableFile& out, std::string& problem);
std::vector<uint8_t> writeVariables(const VariableFile& file);

// --- error texts ("tmbin\tme.tbn") -----------------------------------------------

struct ErrorTextEntry {
  uint32_t code = 0;
  std::string text;  // Shift-JIS
};

struct ErrorTextFile {
  FileHeader header{kErrorTextsTag};
  uint32_t reserved = 0;
  std::vector<ErrorTextEntry> entries;
};

// Reads at most `limit` entries; a larger count in the file is not an error.
bool readErrorTexts(const uint8_t* data, size_t size, size_t limit, ErrorTextFile& out, std::string& problem);
std::vector<uint8_t> writeErrorTexts(const ErrorTextFile& file);

// --- shared --------------------------------------------------------------------

// The script-body key: the big-endian bytes of the CRC-32 of kScriptBodyKeyText.
ScriptBodyKey scriptBodyKey();

// "tmbin\tmt00007.tbn" for script 7.
std::string scriptBodyFileName(uint32_t scriptNumber);

}  // namespace tamsel
