// tmasm: assembles script text into a game's compiled files, and prints a game's
// compiled files as script text.

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "assembler.h"
#include "disassembler.h"
#include "platform/files.h"

namespace {

using namespace tamsel;
using namespace tamsel::tmasm;

const char kUsage[] =
    "usage: tmasm [-o GAME_DIR] FILE.tms...   assemble into GAME_DIR/tmbin (default: the current folder)\n"
    "       tmasm --disassemble GAME_DIR      print the game's compiled scripts as assembler text\n"
    "       tmasm --help\n";

bool readWhole(const std::string& path, std::string& text) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  char buffer[65536];
  size_t got;
  text.clear();
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
  const bool ok = !std::ferror(file);
  std::fclose(file);
  return ok;
}

bool writeWhole(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && ok;
}

// Script bodies left from an earlier, larger game would never be read, but they
// would confuse the disassembler and anyone looking at the folder.
void removeStaleBodies(const std::string& folder, const std::vector<OutputFile>& written) {
  std::vector<DirectoryEntry> entries;
  if (!listDirectory(folder, entries)) return;
  for (const DirectoryEntry& entry : entries) {
    const std::string& name = entry.name;
    if (entry.isDirectory || name.size() != 12 || name.compare(0, 3, "tmt") != 0 || name.compare(8, 4, ".tbn") != 0) {
      continue;
    }
    bool kept = false;
    for (const OutputFile& file : written) kept = kept || file.name == "tmbin/" + name;
    if (!kept) removeFile(folder + "/" + name);
  }
}

int assembleCommand(const std::string& output, const std::vector<std::string>& inputs) {
  std::vector<SourceFile> sources;
  for (const std::string& input : inputs) {
    SourceFile source{input, {}};
    if (!readWhole(input, source.text)) {
      std::fprintf(stderr, "tmasm: %s: cannot be read\n", input.c_str());
      return 1;
    }
    if (source.text.compare(0, 3, "\xEF\xBB\xBF") == 0) source.text.erase(0, 3);  // a UTF-8 byte-order mark
    sources.push_back(std::move(source));
  }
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
    if (!writeWhole(path, file.bytes)) {
      std::fprintf(stderr, "tmasm: %s: cannot be written\n", path.c_str());
      return 1;
    }
  }
  removeStaleBodies(folder, files);
  return 0;
}

int disassembleCommand(const std::string& gameFolder) {
  CompiledFiles files;
  std::string error, text;
  if (!readCompiledFolder(gameFolder, files, error) || !disassemble(files, gameFolder, text, error)) {
    std::fprintf(stderr, "tmasm: %s: %s\n", gameFolder.c_str(), error.c_str());
    return 1;
  }
  std::fwrite(text.data(), 1, text.size(), stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> inputs;
  std::string output = ".";
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (arg == "--disassemble") {
      if (i + 2 != argc) {
        std::fputs(kUsage, stderr);
        return 2;
      }
      return disassembleCommand(argv[i + 1]);
    }
    if (arg == "-o") {
      if (++i >= argc) {
        std::fputs(kUsage, stderr);
        return 2;
      }
      output = argv[i];
      continue;
    }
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
  return assembleCommand(output, inputs);
}
