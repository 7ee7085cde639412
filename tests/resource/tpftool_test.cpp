// The pack tool as an author runs it; its packs are mounted by the runtime.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "pack_fixtures.h"
#include "resource/file_lookup.h"

namespace tamsel::test {
namespace {

// Maps relative path to contents, so comparing two maps checks names and bytes together. Folders
// are skipped, which means an empty folder makes no difference.
std::map<std::string, std::string> filesBelow(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const auto& item : std::filesystem::recursive_directory_iterator(folder)) {
    if (!item.is_regular_file()) continue;
    const std::string relative = std::filesystem::relative(item.path(), folder).string();
    std::ifstream in(item.path(), std::ios::binary);
    files[relative] = std::string(std::istreambuf_iterator<char>(in), {});
  }
  return files;
}

TEST(PackTool, CreateAndExtractRoundTrip) {
  TempFolder work;
  // The contents cover different cases for the round trip: zero bytes, a name with non-ASCII
  // characters, an empty file, and one long enough to compress well.
  work.write("game/tmbin/tmcfg.tbn", std::string(80, '\0'));
  work.write("game/画像/ソース.png", std::string(3000, 'p'));  // "ソ" ends in byte 0x5C in Shift-JIS
  work.write("game/empty.txt", "");
  work.write("game/text/long.txt", std::string(10000, 't'));
  const std::string pack = work.path() + "/game/data.tpf";
  // The pack is created inside the folder that is being packed, so the tool has to leave its own
  // output out.
  const auto created =
      runProgram("tpftool", {"create", pack, "--compress", "--repair", "-C", work.path() + "/game", "."});
  ASSERT_EQ(created.exitStatus, 0) << created.standardError;

  const auto extracted = runProgram("tpftool", {"extract", pack, work.path() + "/out"});
  ASSERT_EQ(extracted.exitStatus, 0) << extracted.standardError;
  auto expected = filesBelow(work.path() + "/game");
  expected.erase("data.tpf");  // the pack did not pack itself
  EXPECT_EQ(filesBelow(work.path() + "/out"), expected);

  // The runtime finds the entries by their Shift-JIS names with '\'.
  std::filesystem::remove_all(work.path() + "/game/tmbin");
  // With the loose copies gone, the load below can only succeed from the pack.
  std::filesystem::remove_all(work.path() + "/game/画像");
  auto rt = headlessRuntime(work.path() + "/game");
  buildNamePermutation(*rt);
  ASSERT_EQ(mountPacks(*rt), 0);
  EXPECT_TRUE(rt->resource.packs.compiledFilesInPacks);
  FileImage image;
  ASSERT_EQ(loadFile(*rt, image, sjis("画像\\ソース.png"), true), kLoadOk);
  // The contents are 3000 letters "p" and no PNG image, so the kind can only have come from the
  // file name.
  EXPECT_EQ(image.mediaKind, MediaKind::Png);
  EXPECT_EQ(image.data.size(), 3000u);

  const auto listed = runProgram("tpftool", {"list", pack});
  EXPECT_EQ(listed.exitStatus, 0);
  // The spaces belong to the expected text: this checks the column layout of the listing as well
  // as the values.
  EXPECT_NE(listed.standardOutput.find("png         3000"), std::string::npos) << listed.standardOutput;
  EXPECT_NE(listed.standardOutput.find("zlib    ok         text\\long.txt"), std::string::npos)
      << listed.standardOutput;
}

TEST(PackTool, VerifyTellsRepairableFromBroken) {
  PackWriteOptions options;
  // Without repair records even a single damaged block could not be restored, and no entry would
  // count as repairable.
  options.repairRecords = true;
  auto pack = makePack({source("good", std::string(3000, 'g')), source("one block", std::string(3000, 'o')),
                        source("two blocks", std::string(3000, 't'))},
                       options);
  const auto entries = directoryOf(pack);
  // One changed byte damages one block of entry 1. Entry 2 is changed at 10 and at 2000, in two
  // different blocks, which is more than a record can restore. Entry 0 stays intact.
  pack[entries[1].dataOffset + 10] ^= 1;
  pack[entries[2].dataOffset + 10] ^= 1;
  pack[entries[2].dataOffset + 2000] ^= 1;
  TempFolder work;
  work.write("data.tpf", pack);
  const auto result = runProgram("tpftool", {"verify", work.path() + "/data.tpf"});
  // The status is 1 as soon as damage is found; the counts and the line per entry tell how bad it
  // is.
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_NE(result.standardOutput.find("3 entries: 1 intact, 1 repairable, 1 broken"), std::string::npos)
      << result.standardOutput;
  EXPECT_NE(result.standardError.find("entry 1 (one block): damaged, repairable"), std::string::npos)
      << result.standardError;
  EXPECT_NE(result.standardError.find("entry 2 (two blocks): checksum mismatch, not repairable"), std::string::npos);
}

TEST(PackTool, ExtractKeepsNamesInsideTheDestination) {
  TempFolder work;
  // Entry 3 begins with a half-width katakana, a single byte in Shift-JIS. Code that took it for
  // the first half of a two-byte character would swallow the "/" after it and miss the ".." that
  // follows.
  work.write("data.tpf", makePack({source("..\\escaped.txt", "x"), source("inside\\ok.txt", "y"),
                                   source("a\\\\b", "z"), source(sjis("ｱ") + "/../x", "w")}));
  const auto result = runProgram("tpftool", {"extract", work.path() + "/data.tpf", work.path() + "/out"});
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_NE(result.standardError.find("entry 0 (..\\escaped.txt): the name would leave"), std::string::npos)
      << result.standardError;
  EXPECT_FALSE(std::filesystem::exists(work.path() + "/escaped.txt"));
  // A half-width katakana takes no separator with it.
  EXPECT_NE(result.standardError.find("entry 3 (ｱ/../x): the name would leave"), std::string::npos)
      << result.standardError;
  // A refused name does not end the run: the harmless entry is still written, although the exit
  // status is 1.
  EXPECT_EQ(work.read("out/inside/ok.txt"), "y");
}

// A message names the tool, the command, the file and then the cause, from the outside in. Status
// 2 stands for a command the tool does not know, 1 for a known command that failed.
TEST(PackTool, MistakesAreExplainedLayerByLayer) {
  TempFolder work;
  work.write("not-a-pack.tpf", "hello");
  const struct {
    std::vector<std::string> args;
    int status;
    std::string says;
  } cases[] = {
      {{"frobnicate"}, 2, "tpftool: unknown command 'frobnicate'"},
      {{"create", work.path() + "/x.tpf", "-C", work.path(), "missing"}, 1,
       "tpftool: create " + work.path() + "/x.tpf: missing: "},
      {{"list", work.path() + "/not-a-pack.tpf"}, 1, "list " + work.path() + "/not-a-pack.tpf: not a pack"},
      {{"bundle", work.path() + "/not-a-pack.tpf", work.path() + "/not-a-pack.tpf", work.path() + "/b"}, 1,
       "not a little-endian ELF executable"},
  };
  for (const auto& c : cases) {
    const auto result = runProgram("tpftool", c.args);
    EXPECT_EQ(result.exitStatus, c.status) << c.says;
    // Searches for a part only, since the text after "missing: " is left open by the expected
    // string.
    EXPECT_NE(result.standardError.find(c.says), std::string::npos) << result.standardError;
  }
  // The failed create must leave neither a pack nor the partial file behind.
  EXPECT_FALSE(std::filesystem::exists(work.path() + "/x.tpf"));
  EXPECT_FALSE(std::filesystem::exists(work.path() + "/x.tpf.part"));
}

TEST(PackTool, ABundleRunsFromItsAppendedPack) {
  TempFolder work;
  const std::string pack = work.path() + "/game.tpf";  // the assembled demo game
  // Only the "tmbin" folder of the demo game goes into the pack, with names relative to the folder
  // given by -C.
  ASSERT_EQ(runProgram("tpftool", {"create", pack, "--compress", "-C", builtProgramPath("demo-game"), "tmbin"}).exitStatus,
            0);
  const std::string bundle = work.path() + "/mygame";
  const auto bundled = runProgram("tpftool", {"bundle", builtProgramPath("tamsel"), pack, bundle});
  ASSERT_EQ(bundled.exitStatus, 0) << bundled.standardError;

  // An empty game folder: everything comes from the pack inside the executable.
  work.makeFolder("empty");
  // The frame limit lets the game end by itself, so the exit status can be checked.
  const auto run = runExecutable(bundle, {"--headless", "--frames", "3", work.path() + "/empty"});
  EXPECT_EQ(run.exitStatus, 0) << run.standardError;
  // The plain runtime finds no game there.
  EXPECT_EQ(runProgram("tamsel", {"--headless", "--frames", "3", work.path() + "/empty"}).exitStatus, 66);
  // Named in place of a game folder, the pack and the bundle are the game.
  for (const std::string& named : {pack, bundle}) {
    // Here the plain runtime is started, and the bundle serves merely as a file that contains a
    // pack.
    const auto direct = runProgram("tamsel", {"--headless", "--frames", "3", named});
    EXPECT_EQ(direct.exitStatus, 0) << named << ": " << direct.standardError;
  }
  // The debug information stays out unless asked for (a build without any gives
  // the same size both ways).
  const std::string withDebug = work.path() + "/mygame-debug";
  ASSERT_EQ(runProgram("tpftool", {"bundle", "--keep-debug", builtProgramPath("tamsel"), pack, withDebug}).exitStatus, 0);
  EXPECT_LE(std::filesystem::file_size(bundle), std::filesystem::file_size(withDebug));
  EXPECT_EQ(runExecutable(withDebug, {"--headless", "--frames", "3", work.path() + "/empty"}).exitStatus, 0);
  // The stripped copy is an intermediate file and must not stay beside the bundle.
  EXPECT_FALSE(std::filesystem::exists(bundle + ".stripped"));
}

}  // namespace
}  // namespace tamsel::test
