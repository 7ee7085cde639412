/*
 * Turns script source into game files in a folder and plays them frame by frame in a headless
 * runtime inside the test process. Construction assembles and writes the files, start() builds the
 * runtime from that folder, and frames() advances it. The variable readers and frames() need a
 * runtime, so start() must have succeeded first, while codes() gives an empty list without one.
 */
#include "support/assembled_game.h"

#include <gtest/gtest.h>

#include "app/frame.h"
#include "app/lifecycle.h"
#include "assembler.h"
#include "script/compiled_files.h"
#include "script/variable_store.h"

namespace tamsel::test {

AssembledGame::AssembledGame(const std::string& source) {
  std::vector<tmasm::OutputFile> files;
  std::vector<std::string> errors;
  EXPECT_TRUE(tmasm::assemble({{"game.tms", source}}, files, errors)) << (errors.empty() ? "" : errors[0]);
  for (const auto& file : files) folder_.write(file.name, file.bytes);
}

// Changes only the file on disk, so call it before start(). A failed check returns before the
// write and leaves the file as it was.
void AssembledGame::setArgumentKind(int id, int descriptor, uint8_t kind) {
  const std::string bytes = folder_.read("tmbin/tmc.tbn");
  CommandDefinitionFile commands;
  std::string problem;
  ASSERT_TRUE(readCommandDefinitions(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), commands, problem))
      << problem;
  ASSERT_LT(static_cast<size_t>(id), commands.commands.size());
  auto& arguments = commands.commands[static_cast<size_t>(id)].arguments;
  ASSERT_LT(static_cast<size_t>(descriptor), arguments.size());
  arguments[static_cast<size_t>(descriptor)].kind = kind;
  folder_.write("tmbin/tmc.tbn", writeCommandDefinitions(commands));
}

bool AssembledGame::start() {
  rt_ = headlessRuntime(folder_.path());
  // After a failed start-up the runtime is kept, so codes() can still tell what was reported.
  return rt_ && startUp(*rt_) == 0;
}

bool AssembledGame::frames(int count) {
  for (int i = 0; i < count; ++i) {
    // The first frame with a nonzero result ends the loop; the remaining ones are not run.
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
