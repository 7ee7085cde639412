// libFuzzer targets: arbitrary bytes as one compiled file of a sound game, loaded
// the way start-up loads it (and, for a script body, the way a script's first run
// does). One target per file, and `compiled` where the first byte picks the file.

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/configuration.h"
#include "app/runtime.h"
#include "fuzz_game.h"
#include "fuzz_seeds.h"
#include "fuzz_target.h"
#include "platform/files.h"
#include "script/compiled_load.h"

namespace tamsel::fuzz {

// Its labels and its two scripts are what loadWith looks up after a load, so renaming
// *SYSTEM_START or *TWO, or dropping the second script, would turn those lookups into misses even
// on intact files.
const char kSampleGame[] = R"(config screen 320 240
config title "fuzz"
error 108180 "label %s missing"
global int count = 3
global real speed = 1.5
global str names[4, 2] = "n" + s(7)
global int board[3, 3, 2]
*SYSTEM_START
LOOP 2
  IF count > 2
    count -= 1
  ELSEIF count == 1
    GOSUB *TWO count 2.5 "x"
  ELSE
    names[1, 1] = *TWO
  IFEND
LOOPEND
GOTO *END
*END
END 0
script "second.tms" 1
local int here = 4
*TWO
here += sys_param[1]
RETURN here
)";

}  // namespace tamsel::fuzz

namespace {

using namespace tamsel;

// The values index fuzz::kCompiledFiles, so both must keep the same order; the assertion below
// compares only their lengths and would let a swapped pair through.
enum CompiledKind { Configuration, ErrorTexts, Commands, Totals, ScriptList, Variables, Labels, Body, KindCount };
static_assert(KindCount == fuzz::kCompiledFiles.size());

const char* path(int kind) { return fuzz::kCompiledFiles[static_cast<size_t>(kind)].path; }

// Assembles the sample once and keeps an intact copy of each compiled file, from which loadWith
// undoes its overwriting.
struct CompiledGame {
  fuzz::FuzzFolder folder{"tamsel-compiled-fuzz-"};
  std::array<std::string, KindCount> sound;

  CompiledGame() {
    folder.assemble(fuzz::kSampleGame);
    for (int kind = 0; kind < KindCount; ++kind) sound[kind] = readAll(folder.path() + "/" + path(kind));
  }
  static std::string readAll(const std::string& path) {
    std::string text;
    if (std::FILE* in = std::fopen(path.c_str(), "rb")) {
      char buffer[4096];
      size_t n;
      while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) text.append(buffer, n);
      std::fclose(in);
    }
    // A file that cannot be opened also ends up here as empty text. Stopping at once keeps an
    // empty copy from being written back as the intact one.
    if (text.empty()) std::abort();
    return text;
  }
};

// Swaps one file for the input, loads with a fresh runtime and puts the intact file back, so that
// each input meets seven sound files and no state from an earlier runtime.
void loadWith(int kind, const uint8_t* data, size_t size) {
  static CompiledGame game;
  game.folder.write(path(kind), data, size);
  std::unique_ptr<Runtime> rt = fuzz::makeRuntime(game.folder.path());
  if (kind == Configuration) {
    readCompiledConfiguration(*rt);
  } else if (loadCompiledFiles(*rt) == 0) {
    // These lookups run only after a successful load, since they read the tables it fills.
    findLabel(*rt, "TWO");
    findLabel(*rt, "SYSTEM_START");
    for (uint32_t script = 0; script < 2; ++script) loadScriptBody(*rt, script);
    commandName(*rt, 0);
    descriptorName(*rt, 1, 0);
  }
  rt.reset();
  game.folder.write(path(kind), game.sound[kind]);
}

}  // namespace

// The first byte modulo 8 picks the file and the rest becomes its contents: 10 gives 2, Commands.
// A single byte therefore tests an empty file.
TAMSEL_FUZZ_TARGET(compiled) {
  if (size == 0) return 0;
  loadWith(data[0] % KindCount, data + 1, size - 1);
  return 0;
}

// loadWith returns nothing, so the comma expression supplies the target's 0.
TAMSEL_FUZZ_TARGET(compiled_configuration) { return loadWith(Configuration, data, size), 0; }
TAMSEL_FUZZ_TARGET(compiled_error_texts) { return loadWith(ErrorTexts, data, size), 0; }
TAMSEL_FUZZ_TARGET(compiled_commands) { return loadWith(Commands, data, size), 0; }
TAMSEL_FUZZ_TARGET(compiled_totals) { return loadWith(Totals, data, size), 0; }
TAMSEL_FUZZ_TARGET(compiled_script_list) { return loadWith(ScriptList, data, size), 0; }
TAMSEL_FUZZ_TARGET(compiled_variables) { return loadWith(Variables, data, size), 0; }
TAMSEL_FUZZ_TARGET(compiled_labels) { return loadWith(Labels, data, size), 0; }
TAMSEL_FUZZ_TARGET(compiled_body) { return loadWith(Body, data, size), 0; }
