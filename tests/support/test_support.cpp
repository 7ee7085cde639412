/*
 * Gives tests throw-away folders, headless runtimes, and the exit status and output of programs
 * run as separate processes. A TempFolder owns its folder from construction to destruction and
 * takes paths relative to it. To run a program, its path and arguments are quoted into one shell
 * command whose output goes to files in a TempFolder of its own; these are read back before that
 * folder is removed.
 */
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

#include "platform/headless/headless_backend.h"
#include "platform/text_encoding.h"

namespace tamsel::test {

TempFolder::TempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tamsel-test-XXXXXX").string();
  // mkdtemp replaces the six X's in place, so it needs the string's own writable buffer, and the
  // result is read from there.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder");
  path_ = pattern;
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  // A test may have taken rights away from the folder; without them the removal would fail. Errors
  // are ignored, since a destructor must not throw.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

void TempFolder::makeFolder(const std::string& relative) const {
  std::filesystem::create_directories(std::filesystem::path(path_) / relative);
}

void TempFolder::write(const std::string& relative, const std::string& bytes) const {
  const std::filesystem::path target = std::filesystem::path(path_) / relative;
  std::filesystem::create_directories(target.parent_path());
  std::ofstream out(target, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void TempFolder::write(const std::string& relative, const std::vector<uint8_t>& bytes) const {
  write(relative, std::string(bytes.begin(), bytes.end()));
}

std::string TempFolder::read(const std::string& relative) const { return readWholeFile(path_ + "/" + relative); }

std::string readWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::unique_ptr<Runtime> headlessRuntime(const std::string& folder) {
  std::string error;
  auto rt = createRuntime(headlessBackend(), folder, error);
  // A failure is recorded, but the test goes on: the caller receives null and must check for it.
  if (!rt) ADD_FAILURE() << "headless runtime: " << error;
  return rt;
}

std::string builtProgramPath(const std::string& program) { return std::string(TAMSEL_BINARY_DIR) + "/" + program; }

std::string sourcePath(const std::string& relative) { return std::string(TAMSEL_SOURCE_DIR) + "/" + relative; }

namespace {

std::string quote(const std::string& word) {
  std::string out = "'";
  // Inside single quotes the shell takes everything literally except the quote itself, which is
  // closed, escaped and reopened: it's becomes 'it'\''s'.
  for (char c : word) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

ProcessResult runProgram(const std::string& program, const std::vector<std::string>& arguments) {
  return runExecutable(builtProgramPath(program), arguments);
}

ProcessResult runExecutable(const std::string& path, const std::vector<std::string>& arguments) {
  TempFolder outputs;
  const std::string out = outputs.path() + "/stdout";
  const std::string err = outputs.path() + "/stderr";
  // No display, and no locale: the engine speaks English unless a test asks otherwise.
  std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u LC_ALL -u LC_MESSAGES -u LANG " + quote(path);
  for (const std::string& a : arguments) command += " " + quote(a);
  command += " </dev/null >" + quote(out) + " 2>" + quote(err);
  const int status = std::system(command.c_str());
  ProcessResult result;
  // Otherwise -1 stays. A program that does not exist is still a normal exit, with the status 127
  // that env gives.
  if (status != -1 && WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
  // Must happen before returning, when `outputs` deletes both files.
  result.standardOutput = slurp(out);
  result.standardError = slurp(err);
  return result;
}

std::string sjis(const std::string& utf8) { return utf8ToCp932(utf8); }

}  // namespace tamsel::test
