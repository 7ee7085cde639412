#pragma once
// The disassembler: the compiled files of a game folder printed as assembler text
// that assembles back into the same bytes.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace tamsel::tmasm {

// Compiled files by lower-case name without folder ("tmc.tbn", "tmt00000.tbn").
using CompiledFiles = std::map<std::string, std::vector<uint8_t>>;

// Reads every .tbn file of GAME_DIR/tmbin (names matched ignoring case).
bool readCompiledFolder(const std::string& gameFolder, CompiledFiles& files, std::string& error);

// The assembler text of the game; false with a message when a file is missing or
// damaged. `title` names the game in the first comment line.
bool disassemble(const CompiledFiles& files, const std::string& title, std::string& text, std::string& error);

}  // namespace tamsel::tmasm
