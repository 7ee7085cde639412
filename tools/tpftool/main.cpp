// tpftool: makes, inspects and unpacks the pack archives games ship their data in,
// and bundles a pack with the runtime into one executable.

#include "tpftool.h"

namespace {

// Hands the command line to runSubcommands with the help text and a table that pairs each command
// word with its function; the functions share one signature, taking their arguments as strings and
// returning the exit status.
const char kUsage[] =
    "usage: tpftool COMMAND ...\n"
    "\n"
    "  create OUT.tpf [--compress] [--repair] [-C DIR] PATHS...\n"
    "      pack the files and folders PATHS (relative to DIR, default the current\n"
    "      folder); names are stored relative to DIR with '\\' separators, in Shift-JIS\n"
    "  list PACK                 name, kind, size, stored size, compression, check\n"
    "  extract PACK [DEST]       write every entry below DEST (default: .)\n"
    "  verify PACK               check every entry; exit 1 when one is broken\n"
    "  bundle [--keep-debug] EXECUTABLE PACK OUT\n"
    "      copy the runtime EXECUTABLE with PACK appended: a game in one file; the copy\n"
    "      leaves out the debug information unless --keep-debug is given\n"
    "\n"
    "PACK may also be a bundled executable.\n";

}  // namespace

// The table and kUsage are kept in step by hand: a new command needs its declaration in tpftool.h,
// a row here and its own lines in the help text.
int main(int argc, char** argv) {
  using namespace tamsel::tpftool;
  return tamsel::tools::runSubcommands("tpftool", argc, argv, kUsage,
                                       {{"create", createCommand},
                                        {"list", listCommand},
                                        {"extract", extractCommand},
                                        {"verify", verifyCommand},
                                        {"bundle", bundleCommand}});
}
