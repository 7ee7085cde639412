#pragma once
// Helpers for tests: temporary game folders, headless runtimes, running the built
// programs.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/runtime.h"

namespace tamsel::test {

// A fresh folder under the temporary folder, removed with everything in it when
// the object goes away.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& path() const { return path_; }

  // Writes a file at a '/'-separated path inside the folder, creating folders.
  void write(const std::string& relative, const std::string& bytes) const;
  void write(const std::string& relative, const std::vector<uint8_t>& bytes) const;
  void makeFolder(const std::string& relative) const;
  std::string read(const std::string& relative) const;

 private:
  std::string path_;
};

// A runtime on the headless backend for the game in `folder`.
std::unique_ptr<Runtime> headlessRuntime(const std::string& folder);

struct ProcessResult {
  int exitStatus = -1;     // -1 when the program did not exit normally
  std::string standardError;
  std::string standardOutput;
};

// Runs a built program of this project (e.g. "tamsel") with arguments, without a
// display, and collects its output.
ProcessResult runProgram(const std::string& program, const std::vector<std::string>& arguments);

// The same for any executable, by path (a bundle a test made, for instance).
ProcessResult runExecutable(const std::string& path, const std::vector<std::string>& arguments);

// The bytes of a file, or "" when it cannot be read.
std::string readWholeFile(const std::string& path);

std::string builtProgramPath(const std::string& program);
std::string sourcePath(const std::string& relative);

// UTF-8 text in Shift-JIS (for names and messages in tests).
std::string sjis(const std::string& utf8);

}  // namespace tamsel::test
