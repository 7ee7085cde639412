/*
 * Builds pack files in a temporary game folder, mounts them and checks three outcomes: which packs
 * were taken and in what order, which pack's bytes a file name leads to, and which codes were
 * reported. The pattern is the same in most tests: write the packs, create a runtime on the
 * folder, call mountPacks, then look at the runtime's pack state and error list. The folder has to
 * be filled before the mount, because the mount is what reads it. The two scan limits are tested
 * on scanForPacks directly, without any pack file.
 */
#include <gtest/gtest.h>

#include "pack_fixtures.h"
#include "resource/file_lookup.h"

namespace tamsel::test {
namespace {

// Returns a visible marker on failure, so that a missing entry cannot be mistaken for one with
// empty contents.
std::string loaded(Runtime& rt, const std::string& name) {
  FileImage image;
  if (loadFile(rt, image, name, true) != kLoadOk) return "<missing>";
  return std::string(image.data.begin(), image.data.end());
}

std::vector<std::string> packNames(const Runtime& rt) {
  std::vector<std::string> names;
  for (const MountedPack& pack : rt.resource.packs.packs) names.push_back(pack.name);
  return names;
}

// Four packs qualify: one in the game folder, two in its first-level "pac" folders, whatever their
// letter case, and one in "pac/pac". A third level, folders of other names, other extensions and a
// folder that merely ends in .tpf are left out. The names come back in lower case with
// backslashes, and two.tpf from "PAC" precedes one.tpf from "pac", although the lower-case names
// alone would sort the other way.
TEST(PackMount, ScansTheGameFolderAndPacFoldersTwoLevelsDeep) {
  TempFolder game;
  auto pack = [](const std::string& name) { return makePack({source(name, name)}); };
  game.write("Root.TPF", pack("root"));
  game.write("pac/one.tpf", pack("one"));
  game.write("PAC/two.tpf", pack("two"));
  game.write("pac/pac/three.tpf", pack("three"));
  game.write("pac/pac/pac/four.tpf", pack("four"));
  game.write("other/five.tpf", pack("five"));
  game.write("pac/other/six.tpf", pack("six"));
  game.write("notes.txt", "not a pack");
  game.makeFolder("folder.tpf");
  auto rt = packRuntime(game);
  ASSERT_EQ(mountPacks(*rt), 0);
  EXPECT_EQ(packNames(*rt), (std::vector<std::string>{".\\root.tpf", ".\\pac\\two.tpf", ".\\pac\\one.tpf",
                                                      ".\\pac\\pac\\three.tpf"}));
  for (const char* name : {"root", "one", "two", "three"}) EXPECT_EQ(loaded(*rt, name), name);
  FileImage image;
  // 0 means not found: four.tpf lies three "pac" folders deep.
  EXPECT_EQ(lookUpFile(*rt, image, "four"), 0);
  EXPECT_TRUE(rt->errors.reported.empty());
  EXPECT_FALSE(rt->resource.packs.compiledFilesInPacks);
}

// The packs are written in a different order from the expected one, so creation order cannot
// explain the result. "c.txt" is in both update packs and comes from update2, the later mounted,
// while "b.txt" shows that entries no update touches survive.
TEST(PackMount, UpdatePacksReplaceEntriesOfEarlierPacks) {
  TempFolder game;
  game.write("pac/update2.tpf", makePack({source("a.txt", "update2"), source("c.txt", "update2 c")}));
  game.write("data.tpf", makePack({source("a.txt", "data"), source("b.txt", "data b")}));
  game.write("update1.tpf", makePack({source("a.txt", "update1"), source("c.txt", "update1 c")}));
  auto rt = packRuntime(game);
  ASSERT_EQ(mountPacks(*rt), 0);
  EXPECT_EQ(packNames(*rt), (std::vector<std::string>{".\\data.tpf", ".\\update1.tpf", ".\\pac\\update2.tpf"}));
  EXPECT_EQ(loaded(*rt, "a.txt"), "update2");
  EXPECT_EQ(loaded(*rt, "b.txt"), "data b");
  EXPECT_EQ(loaded(*rt, "c.txt"), "update2 c");
  EXPECT_TRUE(rt->resource.packs.duplicatesReplaced);
  EXPECT_TRUE(rt->errors.reported.empty());
}

// Only the shared name is at fault; "y" is there to show that a pack with other entries is refused
// as well. The report is not marked fatal, yet mountPacks returns -1.
TEST(PackMount, SameNameInTwoOrdinaryPacksStopsTheStart) {
  TempFolder game;
  game.write("a.tpf", makePack({source("tmbin\\x.tbn", "a")}));
  game.write("b.tpf", makePack({source("tmbin\\x.tbn", "b"), source("y", "b")}));
  auto rt = packRuntime(game);
  EXPECT_EQ(mountPacks(*rt), -1);
  ASSERT_EQ(reportedCodes(*rt), std::vector<uint32_t>{104150});
  EXPECT_FALSE(rt->errors.reported[0].fatal);
  EXPECT_NE(rt->errors.reported[0].text.find("tmbin\\x.tbn"), std::string::npos);
}

TEST(PackMount, CompiledConfigurationInAPackIsNoticedInAnyLetterCase) {
  TempFolder game;
  game.write("data.tpf", makePack({source("TMBIN\\TMCFG.TBN", "cfg")}));
  auto rt = packRuntime(game);
  ASSERT_EQ(mountPacks(*rt), 0);
  EXPECT_TRUE(rt->resource.packs.compiledFilesInPacks);
}

// Header and directory damage: each case is one pack in an otherwise empty game.
TEST(PackMount, ForeignOrDamagedPacks) {
  const std::vector<uint8_t> good = makePack({source("a", "alpha"), source("b", "beta")});
  const auto entries = directoryOf(good);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    int result;
    std::vector<uint32_t> codes;
  };
  // Works on a copy, so the damage of one case does not reach the next.
  auto changed = [&](size_t offset, uint32_t value) {
    auto bytes = good;
    putU32(bytes, offset, value);
    return bytes;
  };
  auto prefix = [&](size_t length) { return std::vector<uint8_t>(good.begin(), good.begin() + length); };
  std::vector<uint8_t> badLength = good;
  badLength[entries[1].recordOffset] = 0;  // decodes to 255 bytes of name, past the directory
  // The first three cases give 0 and no report, as if the folder held no pack; version 233, in
  // contrast, is an error. A count of 3 is one more than the two entries present. The data offset
  // two bytes before the end leaves no room for the four bytes of "beta".
  const Case cases[] = {
      {"foreign magic", bytesOf("PK\3\4 something else entirely........"), 0, {}},
      {"shorter than a magic", bytesOf("TP"), 0, {}},
      {"version 234", changed(4, 234), 0, {}},
      {"version 233", changed(4, 233), -1, {104120}},
      {"header cut short", prefix(20), -1, {104120}},
      {"directory past the end", changed(12, static_cast<uint32_t>(good.size())), -1, {104120}},
      {"count too large for the directory", changed(8, 3), -1, {104120}},
      {"huge count", changed(8, 0xFFFFFFF0u), -1, {104140}},
      {"name length past the directory", badLength, -1, {104120}},
      {"data offset past the end", changed(infoOffsetOf(entries[1]) + 9, static_cast<uint32_t>(good.size()) - 2),
       -1, {104100}},
      {"stored size past the end", changed(infoOffsetOf(entries[0]) + 1, 0x7FFFFFFF), -1, {104100}},
  };
  // A new folder and runtime per case keep reports and mounted packs from carrying over.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder game;
    game.write("data.tpf", c.bytes);
    auto rt = packRuntime(game);
    EXPECT_EQ(mountPacks(*rt), c.result);
    EXPECT_EQ(reportedCodes(*rt), c.codes);
  }
}

TEST(PackMount, AHundredPacksMountAndTheHundredAndFirstIsRefused) {
  TempFolder game;
  for (int i = 0; i < 100; ++i) {
    // Adding 100 keeps the numbers at three digits, p100 to p199, so p200 below is the hundred and
    // first pack and also sorts last.
    game.write("pac/p" + std::to_string(100 + i) + ".tpf", makePack({source("f" + std::to_string(i), "x")}));
  }
  {
    auto rt = packRuntime(game);
    ASSERT_EQ(mountPacks(*rt), 0);
    EXPECT_EQ(rt->resource.packs.packs.size(), 100u);
    EXPECT_EQ(loaded(*rt, "f99"), "x");
  }
  game.write("pac/p200.tpf", makePack({source("f100", "x")}));
  auto rt = packRuntime(game);
  EXPECT_EQ(mountPacks(*rt), -1);
  ASSERT_EQ(reportedCodes(*rt), std::vector<uint32_t>{104130});
  EXPECT_NE(rt->errors.reported[0].text.find("100"), std::string::npos);
}

// The limit counts the entries of all packs together: big.tpf alone uses it up, and the single
// entry of more.tpf is then one too many.
TEST(PackMount, AHundredThousandEntriesMountAndOneMoreIsRefused) {
  std::vector<PackSource> sources(kMaxPackEntries);
  for (uint32_t i = 0; i < kMaxPackEntries; ++i) sources[i].name = "e" + std::to_string(i);
  TempFolder game;
  game.write("big.tpf", makePack(sources));
  {
    auto rt = packRuntime(game);
    ASSERT_EQ(mountPacks(*rt), 0);
    EXPECT_EQ(rt->resource.packs.entryHashes.size(), kMaxPackEntries);
    EXPECT_TRUE(std::is_sorted(rt->resource.packs.entryHashes.begin(), rt->resource.packs.entryHashes.end()));
    // Samples from the start, the middle and the end of the range, to catch entries lost or
    // mismatched in the sort by hash.
    for (const char* name : {"e0", "e54321", "e99999"}) {
      FileImage image;
      EXPECT_EQ(loadFile(*rt, image, name, true), kLoadOk) << name;
    }
  }
  game.write("more.tpf", makePack({source("one more", "")}));
  auto rt = packRuntime(game);
  EXPECT_EQ(mountPacks(*rt), -1);
  EXPECT_EQ(reportedCodes(*rt), std::vector<uint32_t>{104140});
}

TEST(PackMount, FolderCountAndDepthLimitsOfTheScan) {
  {
    // 33 nested "pac" folders: the one at depth 32 may not add another.
    TempFolder game;
    std::string deep = "pac";
    // Starts from one "pac" and adds 32, which makes 33.
    for (int i = 1; i < 33; ++i) deep += "/pac";
    game.makeFolder(deep);
    auto rt = packRuntime(game);
    EXPECT_EQ(scanForPacks(*rt, ".", 100), -1);
    EXPECT_EQ(reportedCodes(*rt), std::vector<uint32_t>{104111});
  }
  {
    // Three spellings of "pac" per level, six levels: 1093 folders.
    TempFolder game;
    // Each pass replaces the list with three children per folder, so it ends with 3^6 = 729 paths.
    // With their parents that is 3 + 9 + 27 + 81 + 243 + 729 = 1092 folders, and the scanned root
    // makes 1093. This needs a file system that tells letter case apart.
    std::vector<std::string> level = {""};
    for (int depth = 0; depth < 6; ++depth) {
      std::vector<std::string> next;
      for (const std::string& parent : level) {
        for (const char* name : {"pac", "Pac", "PAC"}) next.push_back(parent + name + "/");
      }
      level = std::move(next);
    }
    // Only the deepest paths are listed; their parents are created along with them.
    for (const std::string& folder : level) game.makeFolder(folder);
    auto rt = packRuntime(game);
    EXPECT_EQ(scanForPacks(*rt, ".", 100), -1);
    // Six levels are well within the depth limit of the first block, so it is the number of
    // folders that stops the scan, under a code of its own.
    EXPECT_EQ(reportedCodes(*rt), std::vector<uint32_t>{104110});
  }
}

}  // namespace
}  // namespace tamsel::test
