// SAVE, LOAD and MEMSAVECLEAR against the variable store and the layer tree: the file
// layout, staging, appending and rewriting, the name rules, round trips, and writes
// that fail.

#include <cstring>

#include "graphics/node_tree.h"
#include "platform/files.h"
#include "save_fixture.h"
#include "shared/checksum.h"

namespace tamsel::test {
namespace {

using SaveDataTest = SaveFixture;

// The name goes in without an extension and the file is expected with ".sd" added. The fixed
// numbers follow from the layout: 16 header bytes plus 1024 index entries of 4 bytes put the first
// block at 16 + 4096 = 4112.
TEST_F(SaveDataTest, FirstBlockOfANewFileStandsRightAfterTheIndex) {
  defineInt(1000, {4});
  storeInteger(*rt, 1000, 2, -77);
  ASSERT_EQ(save("a", 1, element(1000, 2)), 0);

  const std::vector<uint8_t> file = fileBytes("a.sd");
  // Stops the test here if the file is too short, because the offset helpers below read the bytes
  // without checking the length.
  ASSERT_GE(file.size(), kSaveHeaderBytes + kBlockHeaderBytes);
  EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "TMSD");
  EXPECT_EQ(u32At(file, 4), 192u);
  EXPECT_EQ(blockCount(file), 1u);
  EXPECT_EQ(u32At(file, 12), 1024u);
  EXPECT_EQ(indexEntry(file, 1), 4112u);
  for (uint32_t n = 2; n <= kSaveIndexSize; ++n) ASSERT_EQ(indexEntry(file, n), 0u) << n;
  EXPECT_EQ(u32At(file, 4112), 1u);
  // The four bytes after the block number: kind 0 for a variable, then a 1 and a 16-bit zero, in
  // the order the fixture's saveFile writes them.
  EXPECT_EQ(std::vector<uint8_t>(file.begin() + 4116, file.begin() + 4120), (std::vector<uint8_t>{0, 1, 0, 0}));
  // The compressed length stands 8 bytes into the block, at 4120, and the uncompressed length 12
  // bytes in, at 4124. With nothing behind the payload, header and compressed length must add up
  // to the file size.
  EXPECT_EQ(file.size(), 4112u + 16 + u32At(file, 4120));

  // The payload: one integer element.
  std::vector<uint8_t> payload(u32At(file, 4124));
  // zlib takes the buffer's capacity through this variable and replaces it with the bytes written.
  // A stored length that is too small would make uncompress fail, and one that is too large would
  // leave extra zeros that the comparison below catches.
  uLongf length = payload.size();
  ASSERT_EQ(uncompress(payload.data(), &length, file.data() + 4128, u32At(file, 4120)), Z_OK);
  // A single element is stored without dimensions even though variable 1000 is an array of four,
  // so the dimension list is empty and the data is the 8 bytes of -77.
  EXPECT_EQ(payload, variablePayload(1, {}, integers({-77})));

  EXPECT_TRUE(rt->save.staged[0].empty());  // written blocks are no longer staged
  EXPECT_TRUE(codes().empty());
}

// A save without a file name only stages its block; a save with a name but no block writes what is
// staged. Neither staged number is in the file yet, so the old blocks can stay where they are.
TEST_F(SaveDataTest, StagedBlocksAreAppendedWithTheirRealOffsets) {
  defineInt(1000);
  defineText(1001);
  ASSERT_EQ(save("a", 1, element(1000, 0)), 0);
  const std::vector<uint8_t> before = fileBytes("a.sd");

  storeString(*rt, 1001, 0, "second");
  // Block 3 is staged ahead of block 2 on purpose: the offsets checked below must follow the block
  // numbers and not the order of staging.
  ASSERT_EQ(save(std::nullopt, 3, element(1001, 0)), 0);
  ASSERT_EQ(save(std::nullopt, 2, element(1000, 0)), 0);
  EXPECT_TRUE(fileBytes("a.sd") == before);  // staging alone writes nothing
  ASSERT_EQ(save("a", std::nullopt), 0);

  const std::vector<uint8_t> after = fileBytes("a.sd");
  EXPECT_EQ(blockCount(after), 3u);
  EXPECT_EQ(indexEntry(after, 1), 4112u);
  // In block-number order behind the old end; each follows the one before by its
  // 16-byte header and compressed payload.
  EXPECT_EQ(indexEntry(after, 2), before.size());
  // The length is read at offset 8 of block 2 itself, so this also fails if block 2's index entry
  // points anywhere but at a block header.
  EXPECT_EQ(indexEntry(after, 3), indexEntry(after, 2) + 16 + u32At(after, indexEntry(after, 2) + 8));
  EXPECT_EQ(after.size(), indexEntry(after, 3) + 16 + u32At(after, indexEntry(after, 3) + 8));
  // The comparison begins behind the index, since the block count and index entries 2 and 3 had to
  // change. From there on the old bytes must be identical.
  EXPECT_TRUE(std::equal(before.begin() + kSaveHeaderBytes, before.end(), after.begin() + kSaveHeaderBytes));

  // A fresh variable receives the text, so "second" can only come from the file and not from what
  // 1001 still holds.
  defineText(1002);
  ASSERT_EQ(load("a", 3, element(1002, 0)), 0);
  EXPECT_EQ(readString(*rt, 1002, 0), "second");
}

// Saving a number the file already has replaces that block, and the blocks that were not staged
// have to be carried over unchanged from the old file.
TEST_F(SaveDataTest, ResavingABlockRewritesTheFileAndKeepsTheOthers) {
  defineInt(1000);
  for (int64_t n = 1; n <= 3; ++n) {
    storeInteger(*rt, 1000, 0, n * 10);
    ASSERT_EQ(save(std::nullopt, n, element(1000, 0)), 0);
  }
  ASSERT_EQ(save("a", std::nullopt), 0);
  const std::vector<uint8_t> before = fileBytes("a.sd");

  // The new value may compress to another length than 10 did, which moves blocks 2 and 3. They are
  // therefore compared through each file's own index and not at fixed offsets.
  storeInteger(*rt, 1000, 0, 123456789);
  ASSERT_EQ(save("a", 1, element(1000, 0)), 0);
  const std::vector<uint8_t> after = fileBytes("a.sd");
  EXPECT_EQ(blockCount(after), 3u);
  EXPECT_EQ(indexEntry(after, 1), 4112u);
  EXPECT_EQ(blockBytes(after, 2), blockBytes(before, 2));
  EXPECT_EQ(blockBytes(after, 3), blockBytes(before, 3));

  defineInt(1001);
  // Loading proves that the index leads to the right data: block 1 has the new value, while 2 and
  // 3 still have the 20 and 30 from the first loop.
  for (auto [n, value] : {std::pair<int64_t, int64_t>{1, 123456789}, {2, 20}, {3, 30}}) {
    ASSERT_EQ(load("a", n, element(1001, 0)), 0);
    EXPECT_EQ(readInteger(*rt, 1001, 0), value) << n;
  }

  // A rewrite that also brings a block new to the file counts only that one.
  ASSERT_EQ(save(std::nullopt, 2, element(1000, 0)), 0);
  // Naming the file writes the staged block 2 together with block 9. Block 2 is replaced and block
  // 9 added, so the count goes from 3 to 4.
  ASSERT_EQ(save("a", 9, element(1000, 0)), 0);
  const std::vector<uint8_t> third = fileBytes("a.sd");
  EXPECT_EQ(blockCount(third), 4u);
  // Block 9 has the highest number and must come last: its offset plus its own length is the end
  // of the file.
  EXPECT_EQ(indexEntry(third, 9), third.size() - blockBytes(third, 9).size());
  EXPECT_TRUE(codes().empty());
}

// A staged number is taken until it is written or cleared. Block n occupies staged[n - 1], so
// block 5 is looked up at index 4.
TEST_F(SaveDataTest, BlockNumbersAndStaging) {
  defineInt(1000);
  ASSERT_EQ(save(std::nullopt, 5, element(1000, 0)), 0);
  EXPECT_EQ(save(std::nullopt, 5, element(1000, 0)), -1);
  EXPECT_EQ(codes(), std::vector<uint32_t>{102170});
  // The text comes from the format the fixture sets for 102170: command, argument name, block
  // number.
  EXPECT_EQ(rt->errors.reported[0].text, "SAVE|block|5");
  EXPECT_TRUE(rt->app.stop);
  // The refused second save must not throw away the block staged by the first.
  EXPECT_FALSE(rt->save.staged[4].empty());

  clearReports();
  // Clearing the reports does not touch the staged blocks. Without this call the next save of
  // block 5 would be refused again.
  clearStagedBlocks(*rt);
  EXPECT_TRUE(rt->save.staged[4].empty());
  EXPECT_EQ(save(std::nullopt, 5, element(1000, 0)), 0);
  // 1025 and 0 lie just outside the 1024 index entries, one at each end, and both give the range
  // error 101000.
  EXPECT_EQ(save(std::nullopt, 1025, element(1000, 0)), -1);
  EXPECT_EQ(save(std::nullopt, 0, element(1000, 0)), -1);
  EXPECT_EQ(codes(), (std::vector<uint32_t>{101000, 101000}));
}

TEST_F(SaveDataTest, NameRules) {
  defineInt(1000);
  struct Case {
    // The Japanese names go in as Shift_JIS bytes, while `file` is the UTF-8 name expected on
    // disk.
    std::string name;
    uint32_t code;      // 0: accepted
    std::string file;   // written as
  };
  // The limit lies between 32 and 33 characters, not counting the ".sd" that is added. An
  // extension already there in other letter case, as in "Slot.SD", is accepted and not doubled.
  const Case cases[] = {
      {std::string(33, 'n'), 102160, ""},
      {std::string(32, 'n'), 0, std::string(32, 'n') + ".sd"},
      {"a/b", 102150, ""},
      {"a\\b", 102150, ""},
      {"Slot.SD", 0, "Slot.SD"},
      {sjis("表"), 0, "表.sd"},  // its second byte is 0x5C, not a separator
      {sjis("ｱ") + "/x", 102150, ""},  // a half-width katakana is one byte: the "/" separates
      {sjis("ｱ") + "\\x", 102150, ""},
  };
  for (const Case& c : cases) {
    clearReports();
    EXPECT_EQ(save(c.name, 1, element(1000, 0)), c.code ? -1 : 0) << c.name;
    EXPECT_EQ(codes(), c.code ? std::vector<uint32_t>{c.code} : std::vector<uint32_t>{}) << c.name;
    if (!c.code) {
      EXPECT_TRUE(isRegularFile(folder.path() + "/save/" + c.file)) << c.file;
    }
    // Each case uses block 1, so a block still staged here would make the next save fail with
    // 102170 and not with the code its name should give.
    clearStagedBlocks(*rt);
  }
  // Names are matched ignoring case, as on the system the games were made for.
  clearReports();
  // The "Slot.SD" written by the table above is still in the save folder. This save must replace
  // block 1 in that file and not create a second one beside it.
  storeInteger(*rt, 1000, 0, 5);
  ASSERT_EQ(save("slot.sd", 1, element(1000, 0)), 0);
  EXPECT_FALSE(isRegularFile(folder.path() + "/save/slot.sd"));
  // Zeroed so that the 5 read below has to come from the file.
  storeInteger(*rt, 1000, 0, 0);
  ASSERT_EQ(load("SLOT", 1, element(1000, 0)), 0);
  EXPECT_EQ(readInteger(*rt, 1000, 0), 5);
}

TEST_F(SaveDataTest, WholeVariablesAndElementsRoundTrip) {
  defineInt(1000, {2, 3});
  defineDouble(1001, {4});
  defineText(1002, {3});
  // The values run from -3000000000000 to 2000000000000, beyond 32 bits in both directions, so a
  // cut to 32 bits would show.
  for (int i = 0; i < 6; ++i) storeInteger(*rt, 1000, i, (i - 3) * 1000000000000LL);
  for (int i = 0; i < 4; ++i) storeReal(*rt, 1001, i, i / 3.0 - 1);
  const std::string longText(5000, 'x');  // longer than the text buffers of the commands
  storeString(*rt, 1002, 0, sjis("日本語"));
  // Element 1 is left empty between two filled ones, which checks that an empty string keeps its
  // place in the block.
  storeString(*rt, 1002, 2, longText);
  ASSERT_EQ(save(std::nullopt, 1, whole(1000)), 0);
  ASSERT_EQ(save(std::nullopt, 2, whole(1001)), 0);
  ASSERT_EQ(save(std::nullopt, 3, whole(1002)), 0);
  ASSERT_EQ(save(std::nullopt, 4, element(1001, 2)), 0);
  // Only this call names a file, so it writes blocks 1 to 4, staged above, along with block 5.
  ASSERT_EQ(save("v", 5, element(1002, 2)), 0);

  // Whole variables are loaded into targets of the same shape. 1013 and 1014 have other sizes than
  // their sources, because an element block only needs the named element to exist.
  defineInt(1010, {2, 3});
  defineDouble(1011, {4});
  defineText(1012, {3});
  defineDouble(1013, {5});
  defineText(1014, {2});
  ASSERT_EQ(load("v", 1, whole(1010)), 0);
  ASSERT_EQ(load("v", 2, whole(1011)), 0);
  ASSERT_EQ(load("v", 3, whole(1012)), 0);
  ASSERT_EQ(load("v", 4, element(1013, 4)), 0);  // an element block fills the element named
  ASSERT_EQ(load("v", 5, element(1014, 1)), 0);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(readInteger(*rt, 1010, i), (i - 3) * 1000000000000LL);
  // The doubles are compared exactly: the thirds cannot be represented precisely in binary, yet a
  // saved value must come back bit for bit.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(readReal(*rt, 1011, i), i / 3.0 - 1);
  EXPECT_EQ(readString(*rt, 1012, 0), sjis("日本語"));
  EXPECT_EQ(readString(*rt, 1012, 1), "");
  EXPECT_EQ(readString(*rt, 1012, 2), longText);
  // Element 2 of the source lands in element 4 here, and its neighbour must keep the initial 0.0.
  EXPECT_EQ(readReal(*rt, 1013, 4), 2 / 3.0 - 1);
  EXPECT_EQ(readReal(*rt, 1013, 3), 0.0);
  EXPECT_EQ(readString(*rt, 1014, 1), longText);
  EXPECT_TRUE(codes().empty());
}

// Each case breaks one rule and expects exactly one report, so a check that passes wrongly or a
// second message both fail the test.
TEST_F(SaveDataTest, LoadChecksTheBlockAgainstItsTarget) {
  defineInt(1000, {10});
  defineText(1001);
  defineInt(1002, {2, 5});
  image("W0/pic", 2, 2);
  ASSERT_EQ(save(std::nullopt, 1, whole(1000)), 0);
  ASSERT_EQ(save(std::nullopt, 2, element(1001, 0)), 0);
  ASSERT_EQ(save("c", 3, {}, "pic"), 0);

  // Targets that differ from the saved variables in size or type: 1010 is longer than 1000, 1011
  // is a single integer and 1012 a single real.
  defineInt(1010, {12});
  defineInt(1011);
  defineDouble(1012);
  struct Case {
    const char* what;
    int64_t block;
    VariableRef target;
    std::optional<std::string> layer;
    uint32_t code;
  };
  // The shape is compared dimension by dimension: 1002 is 2 by 5 and has the same 10 elements as
  // block 1, but is refused for its number of dimensions. In the last case 1001 is a single value,
  // so index 1 is already past its end.
  const Case cases[] = {
      {"10 elements into 12", 1, whole(1010), std::nullopt, 108090},
      {"one dimension into two", 1, whole(1002), std::nullopt, 108080},
      {"an array into an element", 1, element(1010, 0), std::nullopt, 108080},
      {"a string into an integer", 2, element(1011, 0), std::nullopt, 102120},
      {"a layer into a variable", 3, element(1011, 0), std::nullopt, 108050},
      {"a variable into a layer", 2, {}, "pic", 108100},
      {"a block the file lacks", 4, element(1011, 0), std::nullopt, 102110},
      {"an element past the end", 2, element(1001, 1), std::nullopt, 108070},
  };
  for (const Case& c : cases) {
    clearReports();
    EXPECT_EQ(load("c", c.block, c.target, c.layer), -1) << c.what;
    EXPECT_EQ(codes(), std::vector<uint32_t>{c.code}) << c.what;
    EXPECT_TRUE(rt->app.stop) << c.what;
  }

  // The definition command of the variable's type is named.
  clearReports();
  load("c", 2, element(1012, 0));
  ASSERT_EQ(codes(), std::vector<uint32_t>{102120});
  EXPECT_EQ(rt->errors.reported[0].text, "LOAD|REALDEF");

  clearReports();
  // A missing file has its own code, 102100, apart from the 102110 for a block the file lacks.
  EXPECT_EQ(load("missing", 1, element(1011, 0)), -1);
  EXPECT_EQ(codes(), std::vector<uint32_t>{102100});
  clearReports();
  EXPECT_EQ(save(std::nullopt, 9, {}, "nowhere"), -1);
  EXPECT_EQ(codes(), std::vector<uint32_t>{101250});
  clearReports();
  // Nothing named "x" exists in the tree to hold the layer, so the load is refused.
  EXPECT_EQ(load("c", 3, {}, "x/pic"), -1);
  EXPECT_EQ(codes(), std::vector<uint32_t>{100230});
}

TEST_F(SaveDataTest, LoadingALayerImageMakesANewLayerAtTheOriginWithTheSavedPixels) {
  Layer* saved = image("W0/pic", 3, 2, 7);
  ASSERT_EQ(save("l", 1, {}, "pic"), 0);
  // The 24 pixel bytes are copied now because the layer is destroyed before the comparison.
  const std::vector<uint8_t> pixels(saved->pixels, saved->pixels + 3 * 2 * 4);

  // The layer changes after the save: other size, place and attributes.
  destroyLayer(*rt, layerNode("W0/pic"));
  Layer* changed = image("W0/pic", 5, 5, 7);
  changed->x = 11;
  changed->y = 12;
  changed->opacity = 100;
  image("W0/after", 1, 1, 7);  // a sibling of equal priority created later

  ASSERT_EQ(load("l", 1, {}, "pic"), 0);
  // The node is looked up again after the load: it replaces the layer, so `changed` must not be
  // used from here on.
  TreeNode* node = layerNode("W0/pic");
  ASSERT_NE(node, nullptr);
  const Layer& layer = *layerOf(node);
  EXPECT_EQ(layer.x, 0);
  EXPECT_EQ(layer.y, 0);
  EXPECT_EQ(layer.width, 3);
  EXPECT_EQ(layer.height, 2);
  // Position and opacity come back as 0, 0 and 256, not as the 11, 12 and 100 of the replaced
  // layer; only size and pixels come from the block.
  EXPECT_EQ(layer.opacity, 256);
  EXPECT_EQ(std::vector<uint8_t>(layer.pixels, layer.pixels + pixels.size()), pixels);
  EXPECT_EQ(node->priority, 7);
  EXPECT_TRUE(codes().empty());

  // A group layer is replaced with its descendants, as deleting it would.
  createGroupLayer(*rt, "W0/g", 4, 4, 2);
  image("W0/g/child", 1, 1);
  // The trailing slash names a group. Block 1 was saved from an ordinary layer, so the kind of the
  // new layer follows the path given to LOAD and not the block.
  ASSERT_EQ(load("l", 1, {}, "g/"), 0);
  TreeNode* group = layerNode("W0/g", kMatchGroup);
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->childCount, 0);
  EXPECT_EQ(layerOf(group)->width, 3);
  EXPECT_TRUE(layerOf(group)->needsCompose);
}

// The disk limit is simulated at three points of the write. After each failure the old file must
// be byte for byte the same and the block still staged, so that a later save can try again.
TEST_F(SaveDataTest, AFailedWriteLeavesTheOldFileAndTheStagedBlocks) {
  defineInt(1000);
  for (int64_t n = 1; n <= 2; ++n) ASSERT_EQ(save(std::nullopt, n, element(1000, 0)), 0);
  ASSERT_EQ(save("a", std::nullopt), 0);
  const std::vector<uint8_t> before = fileBytes("a.sd");

  struct Case {
    const char* what;
    int64_t block;  // 1: rewrite, 3: append
    int64_t space;  // bytes the disk takes
  };
  const int64_t oldSize = static_cast<int64_t>(before.size());
  rt->script.compiled.errnoTexts[28] = "No space left on device";
  // 4120 is 4112 + 8, halfway into the first block's 16-byte header; 100 ends inside the file
  // header and index; oldSize + 6 ends six bytes into the appended block's header.
  for (const Case& c : {Case{"rewrite, full in the first block", 1, 4120}, Case{"append, full in the header", 3, 100},
                        Case{"append, full in the new block", 3, oldSize + 6}}) {
    clearReports();
    rt->save.simulatedDiskSpace = c.space;
    storeInteger(*rt, 1000, 0, 99);
    EXPECT_EQ(save("a", c.block, element(1000, 0)), -1) << c.what;
    ASSERT_EQ(codes(), std::vector<uint32_t>{102140}) << c.what;
    // The error number and the text registered for it above follow the command and file name, in
    // the order of the fixture's format for 102140.
    EXPECT_EQ(rt->errors.reported[0].text, "SAVE|a.sd|28|No space left on device");
    EXPECT_TRUE(fileBytes("a.sd") == before) << c.what;
    EXPECT_FALSE(rt->save.staged[c.block - 1].empty()) << c.what;
    std::vector<DirectoryEntry> entries;
    ASSERT_TRUE(listDirectory(folder.path() + "/save", entries));
    EXPECT_EQ(entries.size(), 1u) << c.what;  // no temporary file left behind
    // The failed block is still staged. Left there, block 3 would be refused as a duplicate in the
    // last case, and block 1 would turn the append cases into rewrites.
    clearStagedBlocks(*rt);
  }

  // With room again, the staged block goes in.
  clearReports();
  // A negative value lifts the limit.
  rt->save.simulatedDiskSpace = -1;
  ASSERT_EQ(save(std::nullopt, 3, element(1000, 0)), 0);
  ASSERT_EQ(save("a", std::nullopt), 0);
  EXPECT_EQ(blockCount(fileBytes("a.sd")), 3u);

  // A save folder that cannot be made: the error number of the system comes along.
  clearReports();
  folder.write("blocked", "a file where a folder should be");
  // The save folder would have to be made below an ordinary file, which the system refuses
  // whatever the user's rights.
  rt->app.gameFolder = folder.path() + "/blocked";
  EXPECT_EQ(save("a", 4, element(1000, 0)), -1);
  EXPECT_EQ(codes(), std::vector<uint32_t>{102140});
  EXPECT_FALSE(rt->save.staged[3].empty());
}

TEST_F(SaveDataTest, SavesGoUnderTheApplicationDataFolderWhenTheGameFolderIsReadOnly) {
  defineInt(1000);
  // The flag alone decides where saves go; the folder on disk stays writable, so the check for a
  // missing "save" folder below means something.
  rt->app.gameFolderWritable = false;
  rt->app.applicationDataFolder = folder.path() + "/data";
  storeInteger(*rt, 1000, 0, 42);
  ASSERT_EQ(save("a", 1, element(1000, 0)), 0);
  EXPECT_FALSE(isDirectory(folder.path() + "/save"));
  std::vector<DirectoryEntry> games;
  ASSERT_TRUE(listDirectory(folder.path() + "/data/tamsel", games));
  // The name of the game's own folder is taken from the listing and not assumed; the test only
  // requires that there is exactly one.
  ASSERT_EQ(games.size(), 1u);
  EXPECT_TRUE(isRegularFile(folder.path() + "/data/tamsel/" + games[0].name + "/save/a.sd"));
  // The load has to search the same place as the save, or the 42 would not return.
  storeInteger(*rt, 1000, 0, 0);
  ASSERT_EQ(load("a", 1, element(1000, 0)), 0);
  EXPECT_EQ(readInteger(*rt, 1000, 0), 42);
}

TEST_F(SaveDataTest, BundlesAndThePlayersChoiceKeepSavesElsewhere) {
  defineInt(1000);
  rt->app.applicationDataFolder = folder.path() + "/data";
  // A bundle keeps its saves by its name and title, wherever it is started from.
  rt->resource.packs.packsInsideExecutable = true;
  // Only the path's last part without its extension, "mygame", enters the folder name; the
  // directory "somewhere" plays no part.
  rt->app.executablePath = folder.path() + "/somewhere/mygame.bin";
  rt->settings.title = "My Game";
  char key[16];
  // The title enters as its CRC-32 in eight hex digits, padded with zeros, which fits the 16-byte
  // buffer with its terminator.
  std::snprintf(key, sizeof key, "%08x", crc32(std::string_view("My Game")));
  ASSERT_EQ(save("a", 1, element(1000, 0)), 0);
  EXPECT_TRUE(isRegularFile(folder.path() + "/data/tamsel/mygame-" + key + "/save/a.sd"));
  EXPECT_FALSE(isDirectory(folder.path() + "/save"));
  // A folder the player chose wins.
  rt->settings.saveFolderOverride = folder.path() + "/mine/saves";
  // The bundle flag is still set, so this shows the chosen folder taking precedence. It is used as
  // it stands, with no "save" folder added below it.
  ASSERT_EQ(save("b", 1, element(1000, 0)), 0);
  EXPECT_TRUE(isRegularFile(folder.path() + "/mine/saves/b.sd"));
}

}  // namespace
}  // namespace tamsel::test
