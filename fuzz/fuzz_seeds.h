#pragma once
// Writing the seed files of the fuzz targets (fuzz_seeds.cpp).

#include <array>
#include <string>

namespace tamsel::fuzz {

// The compiled files a game folder holds, in the order the `compiled` target's
// first byte picks them, with the target that fuzzes each alone (compiled_NAME).
struct CompiledFileTarget {
  const char* path;
  const char* target;
};
constexpr std::array<CompiledFileTarget, 8> kCompiledFiles = {{
    {"tmbin/tmcfg.tbn", "configuration"},
    {"tmbin/tme.tbn", "error_texts"},
    {"tmbin/tmc.tbn", "commands"},
    {"tmbin/tmt.tbn", "totals"},
    {"tmbin/tmt_list.tbn", "script_list"},
    {"tmbin/tmv.tbn", "variables"},
    {"tmbin/tml.tbn", "labels"},
    {"tmbin/tmt00000.tbn", "body"},
}};

// A game with something in every part of the compiled files: texts, labels in both
// scripts, variables of each type with dimensions and initial texts, jumps of each
// kind, a label read as text.
extern const char kSampleGame[];

// Writes the seeds below `root`, one folder per target: 0, or 1 when a file could
// not be written.
int writeSeeds(const std::string& root);

}  // namespace tamsel::fuzz
