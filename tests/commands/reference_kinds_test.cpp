// Handlers that take a variable reference, run with the argument's descriptor
// declared numeric and declared raw: a game's own command definitions decide the
// kind, and the variable named must be the one used either way.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "script/compiled_format.h"
#include "support/assembled_game.h"

namespace tamsel {
namespace {

using test::AssembledGame;

// Drives script commands from a table and looks at the variables they leave behind. A row holds a
// short script, the descriptors to override and a check. The test builds a fresh game for every
// row and kind, sets the overrides, adds a small CSV file and runs three frames. It then expects
// no error codes and, if the program is still running, passes the game to the row's check. Rows
// share only that CSV file, so a new row needs no change to the loop.
struct ReferenceCase {
  const char* name;
  std::vector<std::pair<int, int>> descriptors;  // (command id, descriptor) given the kind under test
  // Has to end in a newline, because the loop appends "WAIT frames=100" directly after it.
  const char* source;
  std::function<void(const AssembledGame&)> check;
};

// Many rows name an element other than the first, such as r[1] or to[1], so a handler that finds
// the variable but loses the index fails its check.
const ReferenceCase kCases[] = {
    {"SAVE and LOAD",
     {{69, 2}, {40, 2}},
     "global int score @1000\nglobal int loaded @1001\n*SYSTEM_START\nscore = 1234\n"
     "SAVE block=1 variable=score\nSAVE file=\"slot\"\nLOAD file=\"slot\" block=1 variable=loaded\n",
     [](const AssembledGame& g) { EXPECT_EQ(1234, g.integer(1001)); }},
    {"CSVREAD",
     {{7, 2}},
     "global str cells[4] @1000\n*SYSTEM_START\nCSVREAD file=\"d.csv\" result=&cells\n",
     [](const AssembledGame& g) { EXPECT_EQ("b", g.text(1000, 1)); }},
    {"CSVCOUNT",
     {{8, 3}},
     "global int count @1000\n*SYSTEM_START\nCSVCOUNT file=\"d.csv\" lines=1 fields result=count\n",
     [](const AssembledGame& g) { EXPECT_EQ(3, g.integer(1000)); }},
    {"MATH",
     {{46, 0}, {46, 1}, {46, 2}},
     "global real r[2] @1000\n*SYSTEM_START\nMATH result=r[1] x=16.0 sqrt\n",
     [](const AssembledGame& g) { EXPECT_EQ(4.0, g.real(1000, 1)); }},
    {"PROJECT",
     {{47, 0}, {47, 1}},
     "global int I[8] @1000\nglobal real R[35] @1001\n*SYSTEM_START\nI[5] = 640\nI[6] = 480\n"
     "R[20] = 100.0\nR[21] = 100.0\nPROJECT integers=&I reals=&R\n",
     [](const AssembledGame& g) {
       // Half of I[5] and I[6]: 640 / 2 = 320 and 480 / 2 = 240.
       EXPECT_EQ(320.0, g.real(1001, 31));
       EXPECT_EQ(240.0, g.real(1001, 32));
     }},
    {"TASKGET",
     {{79, 1}},
     "global int found @1000\n*SYSTEM_START\nTASKGET exists result=found\n",
     [](const AssembledGame& g) { EXPECT_EQ(1, g.integer(1000)); }},
    {"LABELGET",
     {{38, 1}},
     "global int found @1000\n*SYSTEM_START\nLABELGET label=\"SYSTEM_START\" get result=found\n",
     [](const AssembledGame& g) { EXPECT_EQ(1, g.integer(1000)); }},
    {"VARGET",
     {{85, 0}, {85, 1}},
     "global str names[3] @1000\nglobal int answers[2] @1001\n*SYSTEM_START\n"
     "VARGET variable=names type result=answers[1]\n",
     [](const AssembledGame& g) { EXPECT_EQ(3, g.integer(1001, 1)); }},
    {"ARRAYOP",
     {{84, 0}, {84, 1}},
     "global str from @1000 = \"abc\"\nglobal str to[2] @1001\n*SYSTEM_START\n"
     "ARRAYOP source=from destination=to[1] upper\n",
     [](const AssembledGame& g) { EXPECT_EQ("ABC", g.text(1001, 1)); }},
    {"LAYERGET",
     {{4, 19}},
     "global int width @1000\n*SYSTEM_START\nLAYERDEF path=\"g/\" width=8 height=6 priority=1\n"
     "LAYERGET path=\"g/\" width result=width\n",
     [](const AssembledGame& g) { EXPECT_EQ(8, g.integer(1000)); }},
    {"ANIMGET",
     {{94, 0}},
     "global int count[2] @1000 = 5\n*SYSTEM_START\nANIMGET result=count[1] frames\n",
     [](const AssembledGame& g) {
       // Element 0 keeping its declared 5 shows that the answer went to count[1] and not to the
       // start of the array.
       EXPECT_EQ(5, g.integer(1000, 0));
       EXPECT_EQ(0, g.integer(1000, 1));
     }},
    {"SOUNDGET",
     {{74, 22}},
     "global int volume[2] @1000\n*SYSTEM_START\nSOUNDSET path=\"g/\" volume=77\nWAIT frames=1\n"
     "SOUNDGET path=\"g/\" volume result=volume[1]\n",
     [](const AssembledGame& g) { EXPECT_EQ(77, g.integer(1000, 1)); }},
    {"MOVIEPLAY, MOVIEGET and PLAYERGET",
     {{56, 2}, {56, 4}, {58, 7}, {19, 9}},
     "global int answers[3] @1000 = 9\n*SYSTEM_START\nMOVIEPLAY x=5 width=100\nMOVIEGET x result=answers[0]\n"
     "MOVIEGET width result=answers[1]\nPLAYERGET mode result=answers[2]\n",
     [](const AssembledGame& g) {
       EXPECT_EQ(5, g.integer(1000, 0));
       EXPECT_EQ(100, g.integer(1000, 1));
       EXPECT_EQ(0, g.integer(1000, 2));
     }},
    {"CLIPGET",
     {{6, 1}},
     "global str got[2] @1000\n*SYSTEM_START\nCLIPSET set=1 text=\"copied\"\nCLIPGET get=1 result=got[1]\n",
     [](const AssembledGame& g) { EXPECT_EQ("copied", g.text(1000, 1)); }},
    {"MSGBOX",
     {{10, 10}, {10, 11}},
     "global str typed[2] @1000\nglobal int answers[3] @1001\n*SYSTEM_START\n"
     "MSGBOX text=\"t\" yesno=1 button=2 answer=answers[1]\n"
     "MSGBOX input=1 default=\"given\" inputresult=typed[1] answer=answers[2]\n",
     [](const AssembledGame& g) {
       // These answers follow from the script alone: the yes/no box gives back its button=2, and
       // the input box gives back its default text with answer 1.
       EXPECT_EQ(2, g.integer(1001, 1));
       EXPECT_EQ(1, g.integer(1001, 2));
       EXPECT_EQ("given", g.text(1000, 1));
     }},
    {"REGGET",
     {{61, 2}},
     "global int values[2] @1000 = 9\n*SYSTEM_START\nREGGET key=\"HKEY_USERS/x\" value=\"v\" result=values[1]\n",
     [](const AssembledGame& g) {
       EXPECT_EQ(9, g.integer(1000, 0));
       EXPECT_EQ(0, g.integer(1000, 1));
     }},
    {"FILEGET",
     {{16, 7}},
     "global int found[2] @1000\n*SYSTEM_START\nFILEGET file=\"d.csv\" size result=found[1]\n",
     [](const AssembledGame& g) { EXPECT_EQ(7, g.integer(1000, 1)); }},
    {"INTDEF, REALDEF and STRDEF",
     {{36, 0}, {36, 1}, {20, 0}, {20, 1}, {75, 0}, {75, 1}},
     "global int grid @1000\nglobal real speeds @1001\nglobal str names @1002\n*SYSTEM_START\n"
     // Defined again with more elements: the variable must not be read as it was.
     "INTDEF variable=grid[2] value=1\nINTDEF variable=grid[3, 4] value=7\nREALDEF variable=speeds[2] value=1.5\n"
     "STRDEF variable=names[2] value=\"x\"\n",
     [](const AssembledGame& g) {
       // grid[3, 4] has 3 * 4 = 12 elements, so index 11 is the last one. It exists only if the
       // second definition replaced grid[2], and its 7 shows that the value reaches the far end of
       // the array.
       EXPECT_EQ(7, g.integer(1000, 11));
       EXPECT_EQ(1.5, g.real(1001, 1));
       EXPECT_EQ("x", g.text(1002, 1));
     }},
};

TEST(ReferenceKinds, EveryHandlerFindsItsVariableWhateverTheDescriptorKind) {
  for (const ReferenceCase& c : kCases) {
    for (const uint8_t kind : {kArgumentNumeric, kArgumentRaw}) {
      SCOPED_TRACE(std::string(c.name) + (kind == kArgumentRaw ? ", raw" : ", numeric"));
      AssembledGame game(std::string(c.source) + "WAIT frames=100\n");
      // Must come before run(), so that the script executes with the kind under test. Every listed
      // pair gets the same kind; mixed kinds are not tried.
      for (const auto& [id, descriptor] : c.descriptors) game.setArgumentKind(id, descriptor, kind);
      // Several rows depend on these exact bytes: "a,b,c" plus CR LF is 7 bytes for FILEGET, three
      // fields for CSVCOUNT, and "b" at index 1 for CSVREAD.
      game.folder().write("d.csv", std::string("a,b,c\r\n"));
      const bool ran = game.run(3);
      EXPECT_TRUE(ran) << "the program stopped";
      // The message is evaluated only when the expectation fails, so codes()[0] is not read from
      // an empty list.
      EXPECT_TRUE(game.codes().empty()) << game.codes()[0];
      // A stopped program has already been reported above. Going on without an ASSERT lets the
      // remaining rows and kinds still run.
      if (ran) c.check(game);
    }
  }
}

}  // namespace
}  // namespace tamsel
