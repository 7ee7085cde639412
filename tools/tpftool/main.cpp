// tpftool: makes, inspects and unpacks the pack archives games ship their data in,
// and bundles a pack with the runtime into one executable.

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tpftool.h"

namespace {

const char kUsage[] =
    "usage: tpftool COMMAND ...\n"
    "\n"
    "  create OUT.tpf [--compress] [--repair] [-C DIR] PATHS...\n"
    "      pack the files and folders PATHS (relative to DIR, default the current\n"
    "      folder); names are stored relative to DIR with '\\' separators, in Shift-JIS\n"
    "  list PACK                 name, kind, size, stored size, compression, check\n"
    "  extract PACK [DEST]       write every entry below DEST (default: .)\n"
    "  verify PACK               check every entry; exit 1 when one is broken\n"
    "  bundle EXECUTABLE PACK OUT\n"
    "      copy the runtime EXECUTABLE with PACK appended: a game in one file\n"
    "\n"
    "PACK may also be a bundled executable.\n";

}  // namespace

int main(int argc, char** argv) {
  using namespace tamsel::tpftool;
  if (argc < 2) {
    std::fputs(kUsage, stderr);
    return kExitUsage;
  }
  const std::string command = argv[1];
  const std::vector<std::string> args(argv + 2, argv + argc);
  if (command == "--help" || command == "-h" || command == "help") {
    std::fputs(kUsage, stdout);
    return kExitOk;
  }
  static const struct {
    const char* name;
    int (*run)(const std::vector<std::string>&);
  } kCommands[] = {
      {"create", createCommand}, {"list", listCommand},     {"extract", extractCommand},
      {"verify", verifyCommand}, {"bundle", bundleCommand},
  };
  for (const auto& c : kCommands) {
    if (command == c.name) return c.run(args);
  }
  complain("unknown command '" + command + "'");
  std::fputs(kUsage, stderr);
  return kExitUsage;
}
