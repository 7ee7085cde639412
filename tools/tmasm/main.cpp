// tmasm: assembles script text into a game's compiled files, and prints a game's
// compiled files as script text.

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "assembler.h"
#include "disassembler.h"
#include "game_assets.h"
#include "link_compiler.h"
#include "reference.h"
#include "platform/files.h"
#include "source_files.h"
#include "tool_support.h"

namespace {

using namespace tamsel;
using namespace tamsel::tmasm;

// Goes to stdout when asked for with --help, and to stderr with exit status 2 when the command
// line is wrong.
const char kUsage[] =
    "usage: tmasm [-o GAME_DIR] [--no-assets] FILE.tms...\n"
    "                                         assemble into GAME_DIR/tmbin (default: the current folder),\n"
    "                                         and copy the images, sounds, movies and fonts beside the\n"
    "                                         sources into GAME_DIR (not with --no-assets)\n"
    "       tmasm --disassemble GAME_DIR      print the game's compiled scripts as assembler text\n"
    "       tmasm tm                          as a game's compiler, started by the engine: assemble the\n"
    "                                         game folder's .tms files and hand them to the engine\n"
    "       tmasm --reference commands|system-variables\n"
    "                                         print the command or system-variable reference (Markdown)\n"
    "       tmasm --help | --version\n";

// Script bodies left from an earlier, larger game would never be read, but they
// would confuse the disassembler and anyone looking at the folder.
void removeStaleBodies(const std::string& folder, const std::vector<OutputFile>& written) {
  std::vector<DirectoryEntry> entries;
  if (!listDirectory(folder, entries)) return;
  for (const DirectoryEntry& entry : entries) {
    const std::string& name = entry.name;
    // Matches names such as tmt00012.tbn: 3 + 5 + 4 = 12 characters, with the five in the middle
    // not checked. The length test has to come first, because compare throws when its start
    // position lies beyond the end of the name.
    if (entry.isDirectory || name.size() != 12 || name.compare(0, 3, "tmt") != 0 || name.compare(8, 4, ".tbn") != 0) {
      continue;
    }
    bool kept = false;
    // Output names are relative to the game folder and carry the tmbin/ prefix, while directory
    // entries are bare names, so the prefix is added before comparing.
    for (const OutputFile& file : written) kept = kept || file.name == "tmbin/" + name;
    if (!kept) removeFile(folder + "/" + name);
  }
}

// Reads and assembles everything in memory before touching the output folder, so a mistake in the
// sources leaves an existing game as it was. Files are then written one by one; a write that fails
// returns at once, with the earlier files already replaced and no old bodies removed.
int assembleCommand(const std::string& output, const std::vector<std::string>& inputs, bool copyAssets) {
  std::vector<SourceFile> sources;
  if (!readSourceFiles(inputs, sources)) return tools::kExitFailed;
  std::vector<OutputFile> files;
  std::vector<std::string> errors;
  if (!assemble(sources, files, errors)) {
    for (const std::string& line : errors) std::fprintf(stderr, "%s\n", line.c_str());
    return 1;
  }
  const std::string folder = output + "/tmbin";
  if (!makeDirectories(folder)) {
    std::fprintf(stderr, "tmasm: %s: cannot be created\n", folder.c_str());
    return 1;
  }
  for (const OutputFile& file : files) {
    const std::string path = output + "/" + file.name;
    std::string error;
    if (!tools::writeWholeFile(path, file.bytes, error)) {
      tools::complain("tmasm", path + ": " + error);
      return tools::kExitFailed;
    }
  }
  // Runs only after every new file is written, so a failed write does not also cost the old
  // bodies. Assets come last and are copied only for a game that assembled.
  removeStaleBodies(folder, files);
  if (copyAssets && !copyGameAssets(inputs, output)) return tools::kExitFailed;
  return 0;
}

int disassembleCommand(const std::string& gameFolder) {
  CompiledFiles files;
  std::string error, text;
  // Both steps report through the same error string; the second runs only if the first succeeded.
  // The text is printed after both, so a failure puts nothing on stdout.
  if (!readCompiledFolder(gameFolder, files, error) || !disassemble(files, gameFolder, text, error)) {
    std::fprintf(stderr, "tmasm: %s: %s\n", gameFolder.c_str(), error.c_str());
    return 1;
  }
  std::fwrite(text.data(), 1, text.size(), stdout);
  return 0;
}

}  // namespace

// Arguments are taken from left to right, and the first --help, --version, --reference or
// --disassemble decides the run, whatever files came before it. The engine's form needs tm as the
// sole argument; with others beside it, tm is treated as a source file name.
int main(int argc, char** argv) {
  // The engine starts a game's compiler with this one argument.
  if (argc == 2 && std::strcmp(argv[1], "tm") == 0) return compileForEngine();
  std::vector<std::string> inputs;
  std::string output = ".";
  bool copyAssets = true;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (arg == "--version") {
      std::printf("tmasm %s\n", TAMSEL_VERSION);
      return 0;
    }
    if (arg == "--reference") {
      // Exactly one argument must follow: for "tmasm --reference commands" argc is 3 and i is 1,
      // so 1 + 2 == 3. Otherwise the empty text fails the check below and the usage is shown.
      const std::string what = i + 2 == argc ? argv[i + 1] : "";
      if (what != "commands" && what != "system-variables") {
        std::fputs(kUsage, stderr);
        return 2;
      }
      const std::string text = what == "commands" ? commandReference() : systemVariableReference();
      std::fwrite(text.data(), 1, text.size(), stdout);
      return 0;
    }
    if (arg == "--disassemble") {
      if (i + 2 != argc) {
        std::fputs(kUsage, stderr);
        return 2;
      }
      return disassembleCommand(argv[i + 1]);
    }
    if (arg == "--no-assets") {
      copyAssets = false;
      continue;
    }
    if (arg == "-o") {
      // Steps onto the folder name so that the loop does not read it as an input. The name is
      // taken even if it starts with '-', and the last of several -o options wins.
      if (++i >= argc) {
        std::fputs(kUsage, stderr);
        return 2;
      }
      output = argv[i];
      continue;
    }
    // A source whose name starts with '-' has to be given with a path, such as ./-intro.tms.
    if (!arg.empty() && arg[0] == '-') {
      std::fprintf(stderr, "tmasm: unknown option %s\n%s", arg.c_str(), kUsage);
      return 2;
    }
    inputs.push_back(arg);
  }
  if (inputs.empty()) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  return assembleCommand(output, inputs, copyAssets);
}
