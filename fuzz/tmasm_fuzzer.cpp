// libFuzzer targets for the assembler and the disassembler:
//   tmasm             arbitrary text as a script: when it assembles, its disassembly
//                     must assemble into the same bytes (a difference aborts)
//   tmasm_disassemble arbitrary bytes as one compiled file of a sound game (the
//                     first byte picks which) printed as assembler text

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "assembler.h"
#include "disassembler.h"
#include "fuzz_target.h"

namespace {

using namespace tamsel::tmasm;

// "tmbin/tmc.tbn" is kept as "tmc.tbn", as the disassembler wants it.
CompiledFiles byName(const std::vector<OutputFile>& files) {
  CompiledFiles result;
  for (const OutputFile& file : files) result[file.name.substr(file.name.rfind('/') + 1)] = file.bytes;
  return result;
}

constexpr const char* kSoundGame = R"(config title "fuzz"
global int count = 3
global str names[4] = "n"
*SYSTEM_START
LOOP 2
  IF count > 2
    count -= 1
  ELSE
    GOSUB *"two words" count "x"
  IFEND
LOOPEND
END 0
*"two words"
names[1] = *SYSTEM_START
RETURN 1
)";

}  // namespace

TAMSEL_FUZZ_TARGET(tmasm) {
  std::vector<OutputFile> first;
  std::vector<std::string> errors;
  if (!assemble({{"fuzz.tms", std::string(reinterpret_cast<const char*>(data), size)}}, first, errors)) return 0;
  std::string text, error;
  if (!disassemble(byName(first), "fuzz", text, error)) {
    std::fprintf(stderr, "a game tmasm made does not disassemble: %s\n", error.c_str());
    std::abort();
  }
  std::vector<OutputFile> second;
  if (!assemble({{"fuzz.tms", text}}, second, errors) || byName(second) != byName(first)) {
    std::fprintf(stderr, "the disassembly assembles %s:\n%s\n", errors.empty() ? "into other bytes" : errors[0].c_str(),
                 text.c_str());
    std::abort();
  }
  return 0;
}

TAMSEL_FUZZ_TARGET(tmasm_disassemble) {
  static const CompiledFiles sound = [] {
    std::vector<OutputFile> files;
    std::vector<std::string> errors;
    if (!assemble({{"game.tms", kSoundGame}}, files, errors)) std::abort();
    return byName(files);
  }();
  if (size == 0) return 0;
  CompiledFiles files = sound;
  auto chosen = files.begin();
  std::advance(chosen, data[0] % files.size());
  chosen->second.assign(data + 1, data + size);
  std::string text, error;
  disassemble(files, "fuzz", text, error);
  return 0;
}
