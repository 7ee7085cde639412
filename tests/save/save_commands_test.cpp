// SAVE, LOAD and MEMSAVECLEAR as scripts call them: small games assembled from text,
// run headless in this process (or as the built program where the exit matters).

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "graphics/layer.h"
#include "graphics/node_tree.h"
#include "save/save_format.h"
#include "script/executor.h"
#include "script/variable_store.h"
#include "shared/byte_reader.h"
#include "support/assembled_game.h"
#include "support/test_support.h"

namespace tamsel::test {
namespace {

std::string saveFile(const AssembledGame& game, const std::string& name) {
  return game.folder().read("save/" + name);
}

// Put in front of the scripts below. The number after @ is the one the tests pass to storeInteger,
// readString and the like, so the two must be changed together.
constexpr char kVariables[] = R"(
global int score @1000 = 0
global real speed @1001 = 0
global str names[3] @1002 = ""
global int board[2, 3] @1003
global int small[10] @1004
global int large[12] @1005
global str saved @1006 = ""
global str back @1007 = ""
)";

// SAVE without a file only stages its block; the SAVE with file="slot1" then writes the three
// staged blocks together with its own. WAIT 1 hands control back to the test, which overwrites the
// variables before the LOAD lines run.
TEST(SaveCommandsTest, SavedVariablesComeBackAfterTheGameChangedThem) {
  AssembledGame game(std::string(kVariables) + R"(
*SYSTEM_START
SAVE block=1 variable=score
SAVE block=2 variable=&names
SAVE block=3 variable=&board
SAVE file="slot1" block=4 variable=speed
WAIT 1
LOAD file="slot1" block=2 variable=&names
LOAD file="slot1" block=3 variable=&board
LOAD file="slot1" block=4 variable=speed
LOAD file="SLOT1.SD" block=1 variable=board[0, 1]
LOAD file="slot1" block=1 variable=score
END 3
)");
  ASSERT_TRUE(game.start());
  Runtime& rt = game.runtime();
  // Stored after start but before the first frame, in time for the SAVE commands, which run in
  // that frame.
  storeInteger(rt, 1000, 0, 41);
  storeReal(rt, 1001, 0, 2.5);
  storeString(rt, 1002, 0, sjis("あい"));
  storeString(rt, 1002, 2, "zz");
  // Elements are counted row by row: with 3 columns, index 5 is board[1, 2].
  storeInteger(rt, 1003, 5, -7);
  game.frames(1);
  ASSERT_TRUE(game.codes().empty());
  // The game goes on and changes everything.
  storeInteger(rt, 1000, 0, 0);
  storeReal(rt, 1001, 0, 0);
  storeString(rt, 1002, 0, "");
  // This element was empty when saved, so it shows whether empty strings are restored too.
  storeString(rt, 1002, 1, "gone");
  storeString(rt, 1002, 2, "");
  storeInteger(rt, 1003, 5, 0);

  // More frames than the script needs; exit code 3 proves that it reached its END.
  game.frames(50);
  EXPECT_TRUE(game.codes().empty());
  EXPECT_EQ(rt.app.exitCode, 3);
  EXPECT_EQ(readInteger(rt, 1000, 0), 41);
  EXPECT_EQ(readReal(rt, 1001, 0), 2.5);
  EXPECT_EQ(readString(rt, 1002, 0), sjis("あい"));
  EXPECT_EQ(readString(rt, 1002, 1), "");  // the whole array came back
  EXPECT_EQ(readString(rt, 1002, 2), "zz");
  EXPECT_EQ(readInteger(rt, 1003, 5), -7);
  // board[0, 1] is index 1. The script loads it after the whole board, which would otherwise
  // overwrite the 41.
  EXPECT_EQ(readInteger(rt, 1003, 1), 41);  // an element block goes into any element

  const std::string file = saveFile(game, "slot1.sd");
  ASSERT_GE(file.size(), kSaveHeaderBytes);
  // The word at offset 8 of the header holds the number of blocks: three staged and one given with
  // the file.
  EXPECT_EQ(readU32LE(reinterpret_cast<const uint8_t*>(file.data()) + 8), 4u);
}

// The state of task "a" is read as text, saved, loaded into another variable and given to a new
// task "b". "a" is ended before "b" starts, so the counter that is checked belongs to "b" alone.
TEST(SaveCommandsTest, ATaskContinuesFromItsSavedStateText) {
  AssembledGame game(std::string(kVariables) + R"(
*SYSTEM_START
TASKSET path="a" label=*COUNT
WAIT 4
TASKGET path="a" result=saved state
SAVE file="t" block=1 variable=saved
TASKEND path="a"
LOAD file="t" block=1 variable=back
TASKSET path="b" label=*COUNT state=back
WAIT 1000

*COUNT
LOOP 100
  WAIT 1
LOOPEND
)");
  ASSERT_TRUE(game.start());
  // Five frames take the main script past WAIT 4 and on to WAIT 1000, where "b" is left to run.
  game.frames(5);
  Runtime& rt = game.runtime();
  ASSERT_TRUE(game.codes().empty());
  ASSERT_FALSE(readString(rt, 1006, 0).empty());
  EXPECT_EQ(readString(rt, 1007, 0), readString(rt, 1006, 0));
  TreeNode* b = findNode(rt, rt.script.executor.taskRoot, "b", kMatchNonGroup);
  ASSERT_NE(b, nullptr);
  const ScriptTask& task = *b->payloadAs<ScriptTask>();
  // Being one loop deep shows that "b" is inside the LOOP; the open level is stored at index 1.
  EXPECT_EQ(task.loopDepth, 1);
  const int64_t counter = task.loopLevels[1].counter;
  // The loop waits one frame per turn, so three frames add three.
  game.frames(3);
  EXPECT_EQ(task.loopLevels[1].counter, counter + 3);  // counting on where "a" stood
}

TEST(SaveCommandsTest, ALayerImageComesBackAtTheOriginWithItsSize) {
  AssembledGame game(R"(
*SYSTEM_START
SAVE file="pic" block=7 layer="pic"
WAIT 1
LOAD file="pic" block=7 layer="pic"
END 0
)");
  ASSERT_TRUE(game.start());
  Runtime& rt = game.runtime();
  // The layer is built by hand, so no image file is needed. The script calls it "pic", while the
  // node is named "W0/pic".
  TreeNode* node = createNode(rt, rt.graphics.layerRoot, "W0/pic", kMatchNonGroup, 5);
  Layer* layer = createLayerRecord(rt, node);
  layer->width = 3;
  layer->height = 2;
  // x is set to 10 so that the return to 0 can be seen after loading; the size, in contrast, has
  // to be kept.
  layer->x = 10;
  layer->pixels = allocatePixels(rt, nullptr, 3, 2, node->name);
  // Six pixels of four bytes, each with its own value, so that a shifted or reordered image would
  // be noticed.
  for (uint32_t i = 0; i < 6; ++i) writeU32LE(layer->pixels + 4 * i, 0xFF102030u + i);
  game.frames(1);
  ASSERT_TRUE(game.codes().empty());
  for (uint32_t i = 0; i < 6; ++i) writeU32LE(layer->pixels + 4 * i, 0);  // drawn over after saving

  game.frames(50);
  EXPECT_TRUE(game.codes().empty());
  // Looked up again because loading may replace the layer record, and the pointer from above could
  // then be stale.
  const Layer* loaded = layerOf(findNode(rt, rt.graphics.layerRoot, "W0/pic", kMatchNonGroup));
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->x, 0);
  EXPECT_EQ(loaded->width, 3);
  EXPECT_EQ(loaded->height, 2);
  for (uint32_t i = 0; i < 6; ++i) EXPECT_EQ(readU32LE(loaded->pixels + 4 * i), 0xFF102030u + i) << i;
}

// Block 5 can be staged a second time because MEMSAVECLEAR dropped the first. The SAVE with a file
// but no block number writes what is staged and empties it. Block 6 is then staged twice with
// nothing in between, which stops the script with 102170 before END.
TEST(SaveCommandsTest, MemSaveClearDropsStagedBlocksAndStagingTwiceStops) {
  AssembledGame game(std::string(kVariables) + R"(
*SYSTEM_START
SAVE block=5 variable=score
MEMSAVECLEAR
SAVE block=5 variable=score
SAVE file="m" variable=score
SAVE block=6 variable=score
SAVE block=6 variable=score
END 0
)");
  ASSERT_TRUE(game.start());
  game.frames(50);
  EXPECT_EQ(game.codes(), std::vector<uint32_t>{102170});
  const std::string file = saveFile(game, "m.sd");
  ASSERT_GE(file.size(), kSaveHeaderBytes);
  EXPECT_EQ(readU32LE(reinterpret_cast<const uint8_t*>(file.data()) + 8), 1u);  // block 5 only
  // Slots count from 0 and blocks from 1: slot 4 is block 5, gone after the write, and slot 5
  // still holds the first copy of block 6.
  EXPECT_TRUE(game.runtime().save.staged[4].empty());
  EXPECT_FALSE(game.runtime().save.staged[5].empty());
}

TEST(SaveCommandsTest, LoadChecksTheTargetAgainstTheBlock) {
  const struct {
    const char* load;
    // Each load is wrong in one way only: element count, type, block number, file, a whole array
    // into one element, a separator in the name, or a name of 33 characters.
    uint32_t code;
  } cases[] = {
      {"LOAD file=\"c\" block=1 variable=&large", 108090},  // 10 elements into 12
      {"LOAD file=\"c\" block=2 variable=score", 102120},   // a text into an integer
      {"LOAD file=\"c\" block=3 variable=score", 102110},   // no such block
      {"LOAD file=\"none\" block=1 variable=score", 102100},
      {"LOAD file=\"c\" block=1 variable=small[3]", 108080},
      {"LOAD file=\"c/d\" block=1 variable=score", 102150},
      {"LOAD file=\"abcdefghijabcdefghijabcdefghijabc\" block=1 variable=score", 102160},
  };
  for (const auto& c : cases) {
    AssembledGame game(std::string(kVariables) + R"(
*SYSTEM_START
SAVE block=1 variable=&small
SAVE file="c" block=2 variable=saved
)" + c.load + "\nEND 0\n");
    ASSERT_TRUE(game.start());
    game.frames(50);
    // An exact match, so the two SAVE commands before the LOAD must not report anything either.
    EXPECT_EQ(game.codes(), std::vector<uint32_t>{c.code}) << c.load;
    EXPECT_TRUE(game.runtime().app.stop) << c.load;
    EXPECT_TRUE(game.runtime().app.fatalErrorSeen) << c.load;
  }
}

// A save of two blocks, then one damage done to the file: what loading block 1
// says, and how the program ends.
TEST(SaveCommandsTest, DamagedSavesEndWithTheirMessageOrGoOnAfterLoadError) {
  // One script plays both parts. With an argument it writes the save and ends with 1; without one
  // it loads block 1 and ends with 2.
  const std::string source = std::string(kVariables) + R"(
*SYSTEM_START
IF sys_argumentcount > 0
  SAVE block=1 variable=score
  SAVE file="d" block=2 variable=&board
  END 1
IFEND
LOAD file="d" block=1 variable=score
END 2
)";
  const AssembledGame game(source);  // run as the built program, not in here
  const TempFolder& folder = game.folder();
  // What follows "--" is passed to the script and makes sys_argumentcount greater than 0.
  const ProcessResult written = runProgram("tamsel", {"--headless", "--frames", "20", folder.path(), "--", "1"});
  ASSERT_EQ(written.exitStatus, 1) << written.standardError;
  const std::string good = folder.read("save/d.sd");
  // The index starts at offset 16, and its first entry is the position of block 1 in the file.
  const uint32_t block1 = readU32LE(reinterpret_cast<const uint8_t*>(good.data()) + 16);

  struct Case {
    const char* what;
    size_t at;         // where the damage goes (npos: cut the file at `value`)
    uint32_t value;
    const char* says;  // a message code on stderr, or the plain text
    int exitStatus;
  };
  // Status 70 means the runtime stopped at the error. Status 2 comes from the script's own END 2,
  // so after "Load Error." the script went on.
  const Case cases[] = {
      {"wrong magic", 0, 0x44534d58, "error 108030", 70},
      {"wrong version", 4, 191, "error 108040", 70},
      {"zlib stream damaged", block1 + 16, 0xdeadbeef, "Load Error.", 2},
      {"cut inside the block", std::string::npos, block1 + 20, "Load Error.", 2},
  };
  for (const Case& c : cases) {
    // Starts from the undamaged bytes each time, so that damage does not add up.
    std::string damaged = good;
    if (c.at == std::string::npos) {
      damaged.resize(c.value);
    } else {
      writeU32LE(reinterpret_cast<uint8_t*>(damaged.data()) + c.at, c.value);
    }
    folder.write("save/d.sd", damaged);
    const ProcessResult result = runProgram("tamsel", {"--headless", "--frames", "20", folder.path()});
    EXPECT_EQ(result.exitStatus, c.exitStatus) << c.what << "\n" << result.standardError;
    EXPECT_NE(result.standardError.find(c.says), std::string::npos) << c.what << "\n" << result.standardError;
  }
}

// The first game produces a valid keep.sd. Each case then puts these bytes into a new game, makes
// the write fail and compares the file afterwards.
TEST(SaveCommandsTest, AFailedWriteKeepsTheOldSaveAndTheStagedBlock) {
  AssembledGame game(std::string(kVariables) + R"(
*SYSTEM_START
SAVE block=1 variable=score
SAVE file="keep" block=2 variable=&board
END 0
)");
  ASSERT_TRUE(game.start());
  game.frames(50);
  ASSERT_TRUE(game.codes().empty());
  const std::string before = saveFile(game, "keep.sd");

  const struct {
    const char* what;
    // One byte less than the old file is enough to fail because the new one has to hold the same
    // two blocks again.
    int64_t diskSpace;   // bytes the disk takes; -1: no limit
    bool blockTemporary; // a folder where the new file would be written
  } cases[] = {{"disk full one byte short", static_cast<int64_t>(before.size()) - 1, false},
               {"the new file cannot be made", -1, true}};
  for (const auto& c : cases) {
    AssembledGame again(std::string(kVariables) + R"(
*SYSTEM_START
SAVE file="keep" block=1 variable=score
END 0
)");
    again.folder().write("save/keep.sd", before);
    // A folder with the name of the temporary file keeps that file from being created.
    if (c.blockTemporary) again.folder().makeFolder("save/keep.sd.tmp");
    ASSERT_TRUE(again.start());
    // Differs from the saved value, so a file that was rewritten after all would not equal the old
    // one.
    storeInteger(again.runtime(), 1000, 0, 2);
    again.runtime().save.simulatedDiskSpace = c.diskSpace;
    again.frames(50);
    EXPECT_EQ(again.codes(), std::vector<uint32_t>{102140}) << c.what;
    EXPECT_TRUE(saveFile(again, "keep.sd") == before) << c.what;
    // Slot 0 is block 1: after the failure it is still staged and the value is not lost.
    EXPECT_FALSE(again.runtime().save.staged[0].empty()) << c.what;
  }
}

}  // namespace
}  // namespace tamsel::test
