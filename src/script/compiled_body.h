#pragma once
// Script body files "tmbin\tmt%05d.tbn" (layout in script/compiled_format.h): the
// header and section arithmetic shared by the runtime's loader and the tools, the
// section scramble, and the body as plain data for the assembler, the
// disassembler and the tests.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "script/compiled_format.h"

namespace tamsel {

enum BodySection { kSectionCommands = 0, kSectionArguments = 1, kSectionExpressions = 2, kSectionLines = 3 };

// Where the four sections of a body file lie.
struct BodyLayout {
  FileHeader header{kScriptBodyTag};
  uint32_t commandCount = 0;
  std::array<uint32_t, 4> sectionSize{};
  std::array<size_t, 4> sectionOffset{};  // from the start of the file
  uint32_t reserved = 0;
};

// Reads the header and checks that the sections lie inside the file and that the
// command and line sections hold `commandCount` entries.
bool readBodyLayout(const uint8_t* data, size_t size, BodyLayout& layout, std::string& problem);

// XORs byte i of each section with key[i mod 4]; the same call scrambles and
// unscrambles. `data` is the whole file.
void scrambleBodySections(uint8_t* data, const BodyLayout& layout, const ScriptBodyKey& key);

// --- the body as plain data -------------------------------------------------------

struct ArgumentRecordData {
  uint8_t descriptor = 0;
  uint8_t unused = 0;
  uint8_t valueType = kValueInteger;
  uint8_t assignOperator = 0;
  uint32_t length = 0;  // expression length, or a jump target or mark (see compiled_format.h)
  uint32_t offset = 0;  // in the expression section
};

struct CommandInstance {
  uint8_t id = 0;
  uint16_t unused = 0;
  std::vector<ArgumentRecordData> arguments;  // at most 99
  uint32_t line = 0;                          // source line
};

struct ScriptBodyFile {
  FileHeader header{kScriptBodyTag};
  uint32_t reserved = 0;
  std::vector<CommandInstance> commands;
  std::vector<uint8_t> expressions;
};

// Unscrambles a copy and takes the body apart. Only the structure is checked
// (sections, argument counts against the argument section); what the records
// point at is left to the reader of the result.
bool readScriptBodyFile(const uint8_t* data, size_t size, const ScriptBodyKey& key, ScriptBodyFile& out,
                        std::string& problem);

// Writes and scrambles a body.
std::vector<uint8_t> writeScriptBodyFile(const ScriptBodyFile& file, const ScriptBodyKey& key);

}  // namespace tamsel
