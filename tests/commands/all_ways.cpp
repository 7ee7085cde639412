/*
 * Assembles a short script between shared declarations and a waiting trailer, writes the game to a
 * temporary folder and runs it with three ways of executing commands. Each run gives a text of its
 * final state, and those texts must be equal. The plain run is the reference for the other two, so
 * a mismatch shows which mechanism differs. A caller may alter the command definitions before any
 * run starts.
 */
#include "commands/all_ways.h"

#include <vector>

#include "assembler.h"

namespace tamsel::test {

// Each variable has a fixed number after the @, so a check can read it by number, such as 1003 for
// the array `a`.
const char* const kDeclarations = R"(
global int x @1000 = 7
global int y @1001 = -3
global int big @1002 = 0x7FFFFFFFFFFFFFFF
global int a[3] @1003 = 5
global real r @1004 = 2.75
global str t @1005 = "12"
global str u @1006 = "x"
global int v0 @1010 = 7
global int v1 @1011 = -17
global int v2 @1012 = 0x7FFFFFFFFFFFFFFF
global int v3 @1013 = -7
global int v4 @1014 = 17
global int v5 @1015 = -17
global int v6 @1016 = 12
global int v7 @1017 = 10
global int v8 @1018 = -6
global int p1 @1020 = 0
global int p2 @1021 = 0
global int p3 @1022 = 0
global int p4 @1023 = 0
global int p5 @1024 = 0
global int p6 @1025 = 0
global int p7 @1026 = 0
*SYSTEM_START
)";

// The script of a case ends here, waiting, unless it stopped before.
const char* const kTrailer = "\nWAIT frames=1000\n";

// Writes every element, so a difference anywhere in an array shows up when two outcomes are
// compared as text.
std::string describeVariable(uint32_t number, const ScriptVariable& v) {
  std::string out = "$" + std::to_string(number) + " type " + std::to_string(v.type) + " [";
  for (int d = 0; d < v.dimensionCount; ++d) out += std::to_string(v.dimensions[d]) + " ";
  out += "]";
  for (int64_t e = 0; e < v.elementCount; ++e) {
    out += " ";
    switch (v.type) {
      case kVariableInteger: out += std::to_string(v.integers[static_cast<size_t>(e)]); break;
      case kVariableReal: out += std::to_string(v.reals[static_cast<size_t>(e)]); break;
      case kVariableString: out += "\"" + v.strings[static_cast<size_t>(e)] + "\""; break;
      default: break;
    }
  }
  return out + "\n";
}

void expectAllWaysAgree(const std::string& name, const std::string& script,
                        const std::function<void(GameRun&)>& check, bool specialised, const DefinitionEdit& edit) {
  SCOPED_TRACE(name);
  TempFolder game;
  std::vector<tmasm::OutputFile> files;
  std::vector<std::string> errors;
  ASSERT_TRUE(tmasm::assemble({{"game.tms", kDeclarations + script + kTrailer}}, files, errors))
      << (errors.empty() ? "" : errors[0]);
  for (auto& file : files) {
    // The length test comes first because `size() - 7` would wrap around for a shorter name.
    if (edit && file.name.size() >= 7 && file.name.compare(file.name.size() - 7, 7, "tmc.tbn") == 0) {
      CommandDefinitionFile definitions;
      std::string problem;
      ASSERT_TRUE(readCommandDefinitions(file.bytes.data(), file.bytes.size(), definitions, problem)) << problem;
      edit(definitions);
      // The edited definitions replace the file before it is written, so all three runs load the
      // same ones.
      file.bytes = writeCommandDefinitions(definitions);
    }
    game.write(file.name, file.bytes);
  }

  GameRun plain(game, Way::Plain, 3);
  GameRun general(game, Way::General, 3);
  GameRun chosen(game, Way::Chosen, 3);
  // Makes sure that the ways really differ: with instance handlers in this run, the comparisons
  // below would prove nothing about them.
  EXPECT_EQ(general.instanceHandlerCount(), 0);
  if (specialised) {
    EXPECT_GT(chosen.instanceHandlerCount(), 0);
  }
  EXPECT_EQ(general.outcome(), plain.outcome()) << "prepared forms\n" << script;
  EXPECT_EQ(chosen.outcome(), plain.outcome()) << "handlers chosen per command\n" << script;
  if (check) check(chosen);
}

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
  // The search goes on behind the inserted text, so replacing "a" with "aa" ends. `from` must not
  // be empty, as an empty text is found at every position.
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}


}  // namespace tamsel::test
