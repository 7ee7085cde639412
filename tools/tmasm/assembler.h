#pragma once
// The assembler: script text (docs/assembler.md) to the complete set of compiled
// files a game folder needs in "tmbin/".

#include <cstdint>
#include <string>
#include <vector>

namespace tamsel::tmasm {

struct SourceFile {
  std::string name;  // as shown in messages and, without its folder, as the script's file name
  std::string text;  // UTF-8
};

struct OutputFile {
  std::string name;  // "tmbin/tmc.tbn", "tmbin/tmt00000.tbn", ...
  std::vector<uint8_t> bytes;
};

// Assembles the sources as one game. On failure `errors` holds one line per
// problem ("demo.tms:12: unknown command FOO") and `files` is empty.
bool assemble(const std::vector<SourceFile>& sources, std::vector<OutputFile>& files,
              std::vector<std::string>& errors);

}  // namespace tamsel::tmasm
