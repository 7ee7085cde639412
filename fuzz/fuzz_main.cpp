// The entry libFuzzer calls: it hands each input to the target chosen at start.

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>

#include "fuzz_seeds.h"
#include "fuzz_target.h"

namespace tamsel::fuzz {
namespace {

// The map is built on first use because targets register while static objects are being
// initialised, in no fixed order between source files. A global map might not exist yet at that
// point.
std::map<std::string, FuzzEntry>& targets() {
  static std::map<std::string, FuzzEntry> all;
  return all;
}

// Null until LLVMFuzzerInitialize has run; libFuzzer calls that before it passes the first input.
FuzzEntry chosen = nullptr;

// "path/to/pack_fuzzer" names the target "pack".
std::string targetNameOf(std::string_view program) {
  const size_t slash = program.rfind('/');
  if (slash != std::string_view::npos) program.remove_prefix(slash + 1);
  constexpr std::string_view kSuffix = "_fuzzer";
  // The comparison is strict, so a program named just "_fuzzer" keeps its name instead of becoming
  // an empty one.
  if (program.size() > kSuffix.size() && program.substr(program.size() - kSuffix.size()) == kSuffix) {
    program.remove_suffix(kSuffix.size());
  }
  return std::string(program);
}

}  // namespace

// The result lets the macro run this call as the initialiser of a static constant. A name
// registered twice keeps the later entry.
bool registerTarget(const char* name, FuzzEntry entry) {
  targets()[name] = entry;
  return true;
}

}  // namespace tamsel::fuzz

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  using namespace tamsel::fuzz;
  // A variable that is set but empty counts as unset, and the program name decides.
  const char* fromEnvironment = std::getenv("TAMSEL_FUZZ_TARGET");
  const std::string name = fromEnvironment && *fromEnvironment ? std::string(fromEnvironment)
                                                               : targetNameOf(*argc > 0 ? (*argv)[0] : "");
  // Not a registered target: it writes the seeds and exits here, before any fuzzing starts.
  if (name == "write_seeds") {
    if (*argc != 2) {
      std::fprintf(stderr, "usage: write_seeds_fuzzer FOLDER\n");
      std::exit(2);
    }
    std::exit(writeSeeds((*argv)[1]));
  }
  const auto found = targets().find(name);
  if (found == targets().end()) {
    std::fprintf(stderr, "no fuzz target \"%s\"; start the program as NAME_fuzzer or set TAMSEL_FUZZ_TARGET to one of:\n",
                 name.c_str());
    for (const auto& [known, entry] : targets()) std::fprintf(stderr, "  %s\n", known.c_str());
    std::exit(2);
  }
  chosen = found->second;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return tamsel::fuzz::chosen(data, size); }
