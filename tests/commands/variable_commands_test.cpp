// Defining, assigning and inspecting variables from scripts.
#include <gtest/gtest.h>

#include "graphics/node_tree.h"
#include "script/system_variables.h"
#include "script/variable_store.h"
#include "support/assembled_game.h"

namespace tamsel {
namespace {

using test::AssembledGame;

// Runs short scripts in an assembled game and reads the results back from the runtime. Script
// variables whose values are checked are pinned with @ to a number, and the checks look them up by
// that number. A good script must run without leaving a fault code; a faulty one must make run(2)
// return false and leave exactly one code, so each faulty script gets a game of its own. WAIT
// frames=100 closes every script so that none runs off its end during run(2).
TEST(VariableCommandsTest, DefinitionsShapeAndFillAndAssignmentsCombine) {
  AssembledGame game(R"(
global int grid @1000
global str s @1001 = "ab"
global real r @1002
global str names @1003
*SYSTEM_START
INTDEF variable=grid[3, 4] value=2 + 5
REALDEF variable=r[2] value=1.5
STRDEF variable=names[2, 2] value="-"
grid[2, 3] *= 6
r[1] += 2
s += "cd"
names[1, 0] = "x"
WAIT frames=100
)");
  ASSERT_TRUE(game.run(2));
  EXPECT_TRUE(game.codes().empty());
  const ScriptVariable* grid = findVariable(game.runtime(), 1000);
  ASSERT_TRUE(grid);
  EXPECT_EQ(2, grid->dimensionCount);
  EXPECT_EQ(3, grid->dimensions[0]);
  EXPECT_EQ(4, grid->dimensions[1]);
  EXPECT_EQ(0, grid->dimensions[2]);
  // Elements are stored row by row: grid[2, 3] lies at 2 * 4 + 3 = 11, the last of the twelve. The
  // fill value 2 + 5 gives 7 throughout and *= 6 turns that one element into 42.
  EXPECT_EQ((std::vector<int64_t>{7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 42}), grid->integers);
  EXPECT_EQ(1.5, game.real(1002, 0));
  EXPECT_EQ(3.5, game.real(1002, 1));
  EXPECT_EQ("abcd", game.text(1001));
  // The same layout puts names[1, 0] at 1 * 2 + 0 = 2.
  EXPECT_EQ((std::vector<std::string>{"-", "-", "x", "-"}), findVariable(game.runtime(), 1003)->strings);
}

TEST(VariableCommandsTest, SystemVariablesTakeValuesOnlyWhereTheirOwnersKeepThem) {
  AssembledGame writable(R"(
*SYSTEM_START
sys_layerroot = "W0/scene"
sys_lastkey = 13
WAIT frames=100
)");
  ASSERT_TRUE(writable.run(2));
  EXPECT_TRUE(writable.codes().empty());
  EXPECT_EQ("W0/scene", treeBasePath(writable.runtime(), TreeBase::Layers));
  EXPECT_EQ(13, readInteger(writable.runtime(), 110, 0));

  for (const char* assignment : {"sys_os = 1", "sys_gamefolder = \"x\"", "sys_soundroot = \"S1\""}) {
    AssembledGame game(std::string("*SYSTEM_START\n") + assignment + "\nWAIT frames=100\n");
    EXPECT_FALSE(game.run(2)) << assignment;
    EXPECT_EQ(std::vector<uint32_t>{101150}, game.codes()) << assignment;
  }
}

TEST(VariableCommandsTest, InspectionSelectors) {
  AssembledGame game(R"(
global int a[3] @1000
global int found @1001
global int missing @1002
global str t @1003 = "漢a"
global int class @1004
global int length @1005
global int dims @1006
global int size2 @1007
global int type @1008
global real b[2, 5] @1009
global str words[3] @1010
global int word @1011
*SYSTEM_START
a[0] = 1
a[1] = 5
a[2] = 5
words[2] = "yes"
VARGET variable=&a result=found find findint=5 from=2
VARGET variable=&a result=missing find findint=7
VARGET variable=t result=class charclass
VARGET variable=t result=length length
VARGET variable=&b result=dims dimensions
VARGET variable=&b result=size2 size2
VARGET variable=&b result=type type
VARGET variable=&words result=word find findtext="yes"
WAIT frames=100
)");
  ASSERT_TRUE(game.run(2));
  EXPECT_TRUE(game.codes().empty());
  // from=2 starts at a[2], so the equal value in a[1] is passed over. The answer is the index
  // counted from the start of the array, not from the starting point.
  EXPECT_EQ(2, game.integer(1001));
  EXPECT_EQ(-1, game.integer(1002));
  EXPECT_EQ(2, game.integer(1004)) << "a two-byte first character";
  EXPECT_EQ(2, game.integer(1005)) << "a two-byte character counts once";
  EXPECT_EQ(2, game.integer(1006));
  EXPECT_EQ(5, game.integer(1007));
  EXPECT_EQ(2, game.integer(1008));
  EXPECT_EQ(2, game.integer(1011));
}

TEST(VariableCommandsTest, FaultsStopTheGameWithTheirCodes) {
  // Unassigned text has no first character to classify; length is refused on an int; 100000 *
  // 100000 asks for 10^10 elements; a zero extent has a code of its own, apart from the one for
  // too many elements.
  struct Case {
    const char* script;
    uint32_t code;
  } cases[] = {
      {"global str t\nglobal int n\n*SYSTEM_START\nVARGET variable=t result=n charclass\n", 101450},
      {"global int v\nglobal int n\n*SYSTEM_START\nVARGET variable=v result=n length\n", 108220},
      {"global int v\n*SYSTEM_START\nINTDEF variable=v[100000, 100000] value=1\n", 101100},
      {"global int v\n*SYSTEM_START\nINTDEF variable=v[4, 0] value=1\n", 101110},
  };
  for (const Case& c : cases) {
    AssembledGame game(std::string(c.script) + "WAIT frames=100\n");
    EXPECT_FALSE(game.run(2)) << c.script;
    EXPECT_EQ(std::vector<uint32_t>{c.code}, game.codes()) << c.script;
  }
}

}  // namespace
}  // namespace tamsel
