#pragma once
// A game written as assembler text (docs/assembler.md), assembled into a temporary
// game folder and run in a headless runtime: for tests of commands whose effect is
// clearest as a short script.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/runtime.h"
#include "support/test_support.h"

namespace tamsel::test {

class AssembledGame {
 public:
  // Assembles `source` (failures are test failures); further game files may be
  // written into folder() before start().
  explicit AssembledGame(const std::string& source);

  // Gives descriptor `descriptor` of command `id` the ArgumentKind `kind` in the
  // game's command definitions, as another compiler might declare it.
  void setArgumentKind(int id, int descriptor, uint8_t kind);

  // Starts the runtime on the folder; false when start-up failed.
  bool start();
  // Runs up to `count` frames; false once the program stopped.
  bool frames(int count);
  // start() and frames(count) together.
  bool run(int count) { return start() && frames(count); }

  Runtime& runtime() { return *rt_; }
  const TempFolder& folder() const { return folder_; }
  // Codes of every message reported so far.
  std::vector<uint32_t> codes() const;

  int64_t integer(uint32_t variable, int64_t element = 0) const;
  double real(uint32_t variable, int64_t element = 0) const;
  std::string text(uint32_t variable, int64_t element = 0) const;

 private:
  TempFolder folder_;
  std::unique_ptr<Runtime> rt_;
};

}  // namespace tamsel::test
