/*
 * Gives a fuzz target a game to run: files go into a temporary folder through write() or
 * assemble(), and startGame() then starts a headless runtime on that folder. The game must be in
 * place before startGame(), because a failed start aborts. The other set-up errors go through
 * fail() as well, which prints the reason and aborts. The folder and its contents go when the
 * FuzzFolder is destroyed.
 */
#include "fuzz_game.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/lifecycle.h"
#include "assembler.h"
#include "platform/files.h"
#include "platform/headless/headless_backend.h"

namespace tamsel::fuzz {
namespace {

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "fuzz set-up: %s\n", what.c_str());
  std::abort();
}

// Children go first, since the last call removes only an empty folder. Results of the removals are
// not checked.
void removeTree(const std::string& path) {
  std::vector<DirectoryEntry> entries;
  if (listDirectory(path, entries)) {
    for (const DirectoryEntry& entry : entries) {
      const std::string child = path + "/" + entry.name;
      if (entry.isDirectory) {
        removeTree(child);
      } else {
        removeFile(child);
      }
    }
  }
  removeEmptyFolder(path);
}

}  // namespace

FuzzFolder::FuzzFolder(const char* prefix) : path_(makeTemporaryFolder(prefix)) {
  if (path_.empty()) fail("no temporary folder");
}

FuzzFolder::~FuzzFolder() { removeTree(path_); }

void FuzzFolder::write(const std::string& relative, const uint8_t* data, size_t size) const {
  const std::string full = path_ + "/" + relative;
  // A slash is always found, because one was just put after path_. For "tmbin/a" the folder made
  // is path_/tmbin, for "data.csv" it is path_ itself.
  const size_t slash = full.rfind('/');
  if (!makeDirectories(full.substr(0, slash))) fail("cannot make the folder of " + full);
  std::FILE* out = std::fopen(full.c_str(), "wb");
  if (!out) fail("cannot write " + full);
  // An empty input skips fwrite, so data may be null when size is 0.
  const bool written = size == 0 || std::fwrite(data, 1, size, out) == size;
  // fclose stands first so that the file is closed even after a short write; it also reports
  // errors that appear only when buffered bytes are flushed.
  if (std::fclose(out) != 0 || !written) fail("cannot write " + full);
}

void FuzzFolder::remove(const std::string& relative) const { removeTree(path_ + "/" + relative); }

std::vector<std::string> FuzzFolder::list(const std::string& relative) const {
  std::vector<DirectoryEntry> entries;
  listDirectory(relative.empty() ? path_ : path_ + "/" + relative, entries);
  std::vector<std::string> names;
  for (const DirectoryEntry& entry : entries) names.push_back(entry.name);
  return names;
}

void FuzzFolder::assemble(const std::string& source) const {
  std::vector<tmasm::OutputFile> files;
  std::vector<std::string> errors;
  if (!tmasm::assemble({{"game.tms", source}}, files, errors)) fail(errors.empty() ? "assembly failed" : errors[0]);
  for (const tmasm::OutputFile& file : files) write(file.name, file.bytes.data(), file.bytes.size());
}

std::unique_ptr<Runtime> makeRuntime(const std::string& folder) {
  std::string error;
  std::unique_ptr<Runtime> rt = createRuntime(headlessBackend(), folder, error);
  if (!rt) fail(error);
  return rt;
}

std::unique_ptr<Runtime> startGame(const std::string& folder) {
  std::unique_ptr<Runtime> rt = makeRuntime(folder);
  if (startUp(*rt) != 0) fail("the game in " + folder + " does not start");
  return rt;
}

void clearReports(Runtime& rt) {
  rt.errors.reported.clear();
  rt.app.stop = false;
}

}  // namespace tamsel::fuzz
