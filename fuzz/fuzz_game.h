#pragma once
// What the fuzz targets that need a game share: a temporary game folder, a game
// assembled into it from assembler text, and a headless runtime started on it.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/runtime.h"

namespace tamsel::fuzz {

// A uniquely named folder under $TMPDIR, removed with everything in it at the end.
class FuzzFolder {
 public:
  explicit FuzzFolder(const char* prefix);
  ~FuzzFolder();
  FuzzFolder(const FuzzFolder&) = delete;
  FuzzFolder& operator=(const FuzzFolder&) = delete;

  const std::string& path() const { return path_; }
  // Writes `relative` (folders made as needed); aborts when it cannot.
  void write(const std::string& relative, const uint8_t* data, size_t size) const;
  void write(const std::string& relative, const std::string& text) const {
    write(relative, reinterpret_cast<const uint8_t*>(text.data()), text.size());
  }
  // Removes `relative` with everything in it.
  void remove(const std::string& relative) const;
  // The names in `relative` ("" for the folder itself).
  std::vector<std::string> list(const std::string& relative) const;
  // Assembles `source` as the game's one script into tmbin/; aborts on a mistake.
  void assemble(const std::string& source) const;

 private:
  std::string path_;
};

// A headless runtime on `folder`, not started; aborts when it cannot be made.
std::unique_ptr<Runtime> makeRuntime(const std::string& folder);

// A headless runtime started on the game in `folder`; aborts when the start fails.
std::unique_ptr<Runtime> startGame(const std::string& folder);

// Forgets the messages of the last input, so that every input starts alike.
void clearReports(Runtime& rt);

}  // namespace tamsel::fuzz
