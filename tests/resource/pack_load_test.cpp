/*
 * Takes packs through their whole life: built in memory, written to a game folder, mounted and
 * read back through the same loadFile that serves loose files. Each runtime has to mount its packs
 * before a name in them can be found, and packs appended to an executable must be detected before
 * that. The damage tests change bytes of a finished pack at offsets taken from its directory, then
 * compare the result and the reported codes. They tell apart damage that a repair record mends,
 * damage that is reported, and records that make no sense.
 */
#include <gtest/gtest.h>

#include <random>

#include "pack_fixtures.h"
#include "resource/executable_image.h"
#include "resource/file_lookup.h"
#include "shared/checksum.h"

namespace tamsel::test {
namespace {

// Bytes that compress somewhat but not trivially, so damage hits real stream data.
std::string noisyText(size_t size, uint32_t seed) {
  // A fixed seed gives the same text on every run, so the damage offsets below keep hitting the
  // same data. Eight equally likely letters carry 3 bits each, so 5000 of them cannot shrink much
  // below 1875 bytes, and offsets such as 1100 still fall inside the compressed stream.
  std::mt19937 random(seed);
  std::string text(size, ' ');
  for (char& c : text) c = static_cast<char>('a' + random() % 8);
  return text;
}

struct LoadResult {
  int result = 0;
  std::string data;
  std::vector<uint32_t> codes;
};

// Each call uses a new folder and runtime, so the codes belong to this pack alone; they include
// anything reported while mounting. EXPECT is used because ASSERT cannot leave a function that
// returns a value.
LoadResult loadFromPack(const std::vector<uint8_t>& pack, const std::string& name) {
  TempFolder game;
  game.write("data.tpf", pack);
  auto rt = packRuntime(game);
  LoadResult out;
  EXPECT_EQ(mountPacks(*rt), 0);
  FileImage image;
  out.result = loadFile(*rt, image, name, true);
  out.data.assign(image.data.begin(), image.data.end());
  out.codes = reportedCodes(*rt);
  return out;
}

TEST(PackLoad, StoredCompressedAndEmptyEntriesRoundTrip) {
  const std::string text = noisyText(5000, 1);
  for (bool compress : {false, true}) {
    SCOPED_TRACE(compress ? "compressed" : "stored");
    PackWriteOptions options;
    options.compress = compress;
    TempFolder game;
    game.write("data.tpf", makePack({source("image\\bg.png", text, 2), source("empty.txt", ""),
                                     source(sjis("文字\\ソース.txt"), "sjis")},
                                    options));
    auto rt = packRuntime(game);
    ASSERT_EQ(mountPacks(*rt), 0);
    FileImage image;
    // 2 is the answer for a file found in a pack, and the kind 2 given to the source comes back as
    // Png.
    ASSERT_EQ(lookUpFile(*rt, image, "image\\bg.png"), 2);
    EXPECT_EQ(image.mediaKind, MediaKind::Png);
    ASSERT_EQ(loadFile(*rt, image, "image\\bg.png", true, false), kLoadOk);
    EXPECT_EQ(std::string(image.data.begin(), image.data.end()), text);
    EXPECT_EQ(loadFile(*rt, image, "empty.txt", true), kLoadOk);
    // `image` still held the 5000 bytes of the load before, so an empty entry must clear it and
    // not merely add nothing.
    EXPECT_TRUE(image.data.empty());
    // The second byte of "ソ" is 0x5C; the name still matches as one character.
    ASSERT_EQ(loadFile(*rt, image, sjis("文字\\ソース.txt"), true), kLoadOk);
    EXPECT_EQ(std::string(image.data.begin(), image.data.end()), "sjis");
    EXPECT_TRUE(rt->errors.reported.empty());
  }
}

// Unlike loose files, names in a pack are compared with their letter case, so the second name is
// reported as missing with 104060.
TEST(PackLoad, LetterCaseMustMatchTheStoredName) {
  const auto pack = makePack({source("tmbin\\Data.tbn", "x")});
  EXPECT_EQ(loadFromPack(pack, "tmbin\\Data.tbn").result, kLoadOk);
  const LoadResult other = loadFromPack(pack, "TMBIN\\data.tbn");
  EXPECT_EQ(other.result, kLoadNotFound);
  EXPECT_EQ(other.codes, std::vector<uint32_t>{104060});
}

TEST(PackLoad, LooseFileWinsUnlessThePacksAreInsideTheExecutable) {
  const auto pack = makePack({source("image\\a.bmp", "from pack", 1)});
  {
    TempFolder game;
    game.write("data.tpf", pack);
    game.write("image/a.bmp", "loose");
    auto rt = packRuntime(game);
    ASSERT_EQ(mountPacks(*rt), 0);
    FileImage image;
    ASSERT_EQ(loadFile(*rt, image, "image\\a.bmp", true), kLoadOk);
    EXPECT_EQ(std::string(image.data.begin(), image.data.end()), "loose");
  }
  TempFolder game;
  // The bundle is laid out as the executable image, the appended block and then the pack. The
  // image is 128 bytes long, so the pack starts at 128 + kAppendedBlockSize, which is the base
  // offset checked below.
  std::vector<uint8_t> bundle = fakeExecutable();
  const auto block = appendedBlock(false);
  bundle.insert(bundle.end(), block.begin(), block.end());
  bundle.insert(bundle.end(), pack.begin(), pack.end());
  game.write("game.bin", bundle);
  game.write("image/a.bmp", "loose");
  game.write("ignored.tpf", makePack({source("image\\a.bmp", "from a loose pack")}));
  auto rt = packRuntime(game);
  rt->app.executablePath = game.path() + "/game.bin";
  // Detection has to come before mounting, as it settles where the packs are and at which offset
  // they begin.
  detectAppendedPacks(*rt);
  EXPECT_TRUE(rt->resource.packs.packsInsideExecutable);
  EXPECT_TRUE(rt->resource.packs.compiledFilesInPacks);
  EXPECT_EQ(rt->resource.packs.baseOffset, 128u + kAppendedBlockSize);
  ASSERT_EQ(mountPacks(*rt), 0);
  // The pack lying loose in the folder is not mounted once packs are inside the executable, so one
  // is left.
  ASSERT_EQ(rt->resource.packs.packs.size(), 1u);
  FileImage image;
  ASSERT_EQ(loadFile(*rt, image, "image\\a.bmp", true), kLoadOk);
  EXPECT_EQ(std::string(image.data.begin(), image.data.end()), "from pack");
  EXPECT_EQ(image.mediaKind, MediaKind::Bmp);
  EXPECT_TRUE(rt->errors.reported.empty());
}

// The first file is written before the extra bytes are added, so it ends with the image; the
// second has 12 bytes after it. Neither may switch the game to packs inside the executable.
TEST(PackLoad, AnExecutableWithoutAppendedPackKeepsPacksOutside) {
  TempFolder game;
  std::vector<uint8_t> plain = fakeExecutable();
  game.write("plain.bin", plain);
  // Bytes after the image that are not an appended block.
  plain.insert(plain.end(), {'N', 'O', 'P', 'E', 0, 0, 0, 0, 0, 0, 0, 0});
  game.write("trailing.bin", plain);
  for (const char* name : {"plain.bin", "trailing.bin"}) {
    auto rt = packRuntime(game);
    rt->app.executablePath = game.path() + "/" + name;
    detectAppendedPacks(*rt);
    EXPECT_FALSE(rt->resource.packs.packsInsideExecutable) << name;
  }
}

// Damage to the stored bytes, with and without a repair record.
TEST(PackLoad, RepairRebuildsOneDamagedBlock) {
  const std::string text = noisyText(5000, 2);
  struct Case {
    const char* what;
    bool compress;
    bool repair;
    std::vector<size_t> damaged;  // offsets into the stored bytes
    int result;
    std::vector<uint32_t> codes;
  };
  const Case cases[] = {
      {"stored, one block", false, true, {1500, 1900}, kLoadOk, {}},
      {"stored, last short block", false, true, {4999}, kLoadOk, {}},
      {"stored, two blocks", false, true, {100, 2100}, kLoadDamaged, {104100}},
      {"stored, no record", false, false, {100}, kLoadDamaged, {104100}},
      {"compressed, one block", true, true, {40, 700}, kLoadOk, {}},
      {"compressed, two blocks", true, true, {40, 1100}, kLoadDamaged, {104100}},
      {"compressed, no record", true, false, {40}, kLoadDamaged, {104100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PackWriteOptions options;
    options.compress = c.compress;
    options.repairRecords = c.repair;
    auto pack = makePack({source("a.txt", text)}, options);
    const auto entry = directoryOf(pack)[0];
    // Makes sure the writer really stored the entry in the way the case is about.
    ASSERT_EQ(entry.compression, c.compress ? kPackZlib : kPackStored);
    for (size_t offset : c.damaged) {
      ASSERT_LT(offset, entry.storedSize);
      // XOR with a value other than zero changes the byte whatever it was, so the damage is real
      // at every offset.
      pack[entry.dataOffset + offset] ^= 0x5A;
    }
    const LoadResult loaded = loadFromPack(pack, "a.txt");
    EXPECT_EQ(loaded.result, c.result);
    EXPECT_EQ(loaded.codes, c.codes);
    if (c.result == kLoadOk) {
      EXPECT_EQ(loaded.data, text);
    }
  }
}

TEST(PackLoad, BrokenEntryRecords) {
  PackWriteOptions options;
  options.compress = true;
  const std::string text = noisyText(3000, 3);
  const auto good = makePack({source("a.txt", text)}, options);
  const auto entry = directoryOf(good)[0];
  // From here the record holds the compression byte, the recorded size at +1 and the stored size
  // at +5, both four bytes with the lowest first.
  const size_t info = infoOffsetOf(entry);
  struct Case {
    const char* what;
    size_t offset;
    uint32_t value;
    bool byte;
    int result;
    uint32_t code;
  };
  // The text is 3000 bytes, so a recorded size of 2999 is one too small and has its own code,
  // 900040. A short stream or a size the stream cannot reach counts as damage, 104100. An unknown
  // compression or an impossible size fails as kLoadFailed instead.
  const Case cases[] = {
      {"inflates to more than recorded", info + 1, 2999, false, kLoadDamaged, 900040},
      {"unknown compression", info, 2, true, kLoadFailed, 901040},
      {"stream cut short (stored size)", info + 5, entry.storedSize - 10, false, kLoadDamaged, 104100},
      {"recorded size beyond any inflate", info + 1, 0x3FFFFFFF, false, kLoadDamaged, 104100},
      {"size beyond what an entry can be", info + 1, 0xFFFFFFFF, false, kLoadFailed, 104030},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case starts from a fresh copy, so just one field is wrong at a time.
    auto pack = good;
    if (c.byte) {
      pack[c.offset] = static_cast<uint8_t>(c.value);
    } else {
      putU32(pack, c.offset, c.value);
    }
    const LoadResult loaded = loadFromPack(pack, "a.txt");
    EXPECT_EQ(loaded.result, c.result);
    EXPECT_EQ(loaded.codes, std::vector<uint32_t>{c.code});
  }
}

TEST(PackLoad, APackGoneAfterMountingCannotBeRead) {
  TempFolder game;
  game.write("data.tpf", makePack({source("a.txt", "alpha")}));
  auto rt = packRuntime(game);
  ASSERT_EQ(mountPacks(*rt), 0);
  FileImage image;
  ASSERT_EQ(lookUpFile(*rt, image, "a.txt"), 2);
  // The entry was found while the pack was whole; emptying the file afterwards leaves nothing at
  // its offset. The load must then report damage, not a missing file.
  game.write("data.tpf", "");
  EXPECT_EQ(loadFile(*rt, image, "a.txt", true, false), kLoadDamaged);
  EXPECT_EQ(reportedCodes(*rt), std::vector<uint32_t>{104100});
}

}  // namespace
}  // namespace tamsel::test
