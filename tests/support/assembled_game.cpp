#include "support/assembled_game.h"

#include <gtest/gtest.h>

#include "app/frame.h"
#include "app/lifecycle.h"
#include "assembler.h"
#include "script/variable_store.h"

namespace tamsel::test {

AssembledGame::AssembledGame(const std::string& source) {
  std::vector<tmasm::OutputFile> files;
  std::vector<std::string> errors;
  EXPECT_TRUE(tmasm::assemble({{"game.tms", source}}, files, errors)) << (errors.empty() ? "" : errors[0]);
  for (const auto& file : files) folder_.write(file.name, file.bytes);
}

bool AssembledGame::start() {
  rt_ = headlessRuntime(folder_.path());
  return rt_ && startUp(*rt_) == 0;
}

bool AssembledGame::frames(int count) {
  for (int i = 0; i < count; ++i) {
    if (runFrame(*rt_) != 0) return false;
  }
  return true;
}

std::vector<uint32_t> AssembledGame::codes() const {
  std::vector<uint32_t> result;
  if (rt_) {
    for (const auto& m : rt_->errors.reported) result.push_back(m.code);
  }
  return result;
}

int64_t AssembledGame::integer(uint32_t variable, int64_t element) const {
  return readInteger(*rt_, variable, element);
}
double AssembledGame::real(uint32_t variable, int64_t element) const { return readReal(*rt_, variable, element); }
std::string AssembledGame::text(uint32_t variable, int64_t element) const {
  return readString(*rt_, variable, element);
}

}  // namespace tamsel::test
