/*
 * Checks how a file name used by the game is turned into bytes: which source answers first, how
 * names are matched on disk, and what is reported when nothing is found. The fixture gives each
 * test an empty game folder and a headless runtime on it, and tests add files on disk or entries
 * directly in the runtime's caches. Lookups fill a FileImage with the source's details, and
 * loadFile adds the data and, if asked, reports a failure. The confinement test builds its own
 * runtime, because it needs a file outside the game folder.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include "resource/file_lookup.h"
#include "support/test_support.h"

namespace tamsel {
namespace {

class FileLoadingTest : public ::testing::Test {
 protected:
  void SetUp() override { rt = test::headlessRuntime(game.path()); }

  // Loads with reporting switched on and checks the result code; the data comes back whatever the
  // outcome, so failure tests can ignore it.
  std::string load(const std::string& name, int expected = kLoadOk) {
    FileImage image;
    EXPECT_EQ(expected, loadFile(*rt, image, name, true)) << name;
    return std::string(image.data.begin(), image.data.end());
  }

  // 0 stands for no report at all; otherwise the latest one counts.
  uint32_t lastCode() const { return rt->errors.reported.empty() ? 0 : rt->errors.reported.back().code; }

  test::TempFolder game;
  std::unique_ptr<Runtime> rt;
};

TEST_F(FileLoadingTest, MemoryCacheBeatsCompilerFilesBeatLooseFiles) {
  game.write("data/a.txt", "loose");
  EXPECT_EQ("loose", load("data\\a.txt"));

  // The stored name differs in letter case from the one asked for, as does the cached one below,
  // so both sources must match names without regard to case.
  rt->resource.compilerFiles.push_back({"DATA\\A.TXT", {'c'}});
  FileImage image;
  EXPECT_EQ(static_cast<int>(FileSource::Compiler), lookUpFile(*rt, image, "data\\a.txt"));
  EXPECT_EQ("c", load("data\\a.txt"));

  CachedFile cached;
  cached.used = true;
  cached.name = "Data\\A.txt";
  cached.mediaKind = MediaKind::Png;
  cached.bytes = {'m'};
  rt->resource.memoryCache[2].push_back(cached);
  EXPECT_EQ(static_cast<int>(FileSource::MemoryCache), lookUpFile(*rt, image, "data\\a.txt"));
  // The kind comes from the cached entry: the name ends in .txt, yet Png is expected.
  EXPECT_EQ(MediaKind::Png, image.mediaKind);
  EXPECT_EQ(2, image.cacheGroup);
  EXPECT_EQ("m", load("data\\a.txt"));
}

TEST_F(FileLoadingTest, LooseNamesIgnoreLetterCaseAndKeepShiftJisTrailBytes) {
  // "表" is 0x95 0x5C in Shift-JIS: its second byte is a backslash.
  const std::string folderName = "\xE8\xA1\xA8";  // UTF-8 of the same character
  game.write("Image/" + folderName + "/Face.PNG", "png bytes");
  // The bytes are `image\`, 0x95 0x5C, `\face.png`. Splitting at every 0x5C would cut the
  // character in half and look for a folder that does not exist.
  const std::string name = "image\\" + test::sjis("表") + "\\face.png";
  ASSERT_EQ(std::string("\x95\x5C", 2), test::sjis("表"));
  EXPECT_EQ("png bytes", load(name));
  FileImage image;
  EXPECT_EQ(1, lookUpLooseFile(*rt, image, name, true));
  EXPECT_EQ(MediaKind::Png, image.mediaKind);
  EXPECT_EQ(1, lookUpLooseFile(*rt, image, "image/" + test::sjis("表") + "/./FACE.png", false));
  // A half-width katakana is a character of one byte: the separator after it counts.
  game.write("\xEF\xBD\xB1/a.txt", "kana folder");
  // This character is the single byte 0xB1. Taken for the first half of a two-byte character, it
  // would swallow the backslash and the folder would not be found.
  EXPECT_EQ("kana folder", load(test::sjis("ｱ") + "\\a.txt"));
}

TEST_F(FileLoadingTest, ZeroLengthFileLoadsEmpty) {
  game.write("empty.dat", "");
  EXPECT_EQ("", load("empty.dat"));
  EXPECT_TRUE(rt->errors.reported.empty());
}

TEST_F(FileLoadingTest, MissingFilesAndFoldersAreNotFound) {
  game.makeFolder("folder.png");
  // A folder with an image's name, an empty name, a name ending in a separator and one climbing
  // out of the game all count as missing, not as read failures.
  for (const char* name : {"nothing.png", "folder.png", "", "a\\", "..\\..\\etc"}) {
    load(name, kLoadNotFound);
    EXPECT_EQ(104060u, lastCode()) << name;
    EXPECT_TRUE(rt->app.stop);
  }
  FileImage image;
  const size_t before = rt->errors.reported.size();
  EXPECT_EQ(kLoadNotFound, loadFile(*rt, image, "nothing.png", false));
  EXPECT_EQ(before, rt->errors.reported.size()) << "probing does not report";
}

// The game folder is a folder inside the test's own, beside a file it must not reach.
TEST_F(FileLoadingTest, InDebugModeAMissingFileIsNotedOncePerName) {
  game.write("images/bg.bmp", "bmp");
  FileImage image;
  std::string found;
  auto lookForImage = [&](const std::string& name) {
    return findFileTryingExtensions(*rt, name, {".png", ".bmp"}, {".png", ".bmp"}, image, found);
  };
  // Both rounds use the same runtime and the same names. The silent round comes first, so it also
  // shows that misses outside debug mode do not use up the one note per name.
  for (const bool debug : {false, true}) {
    rt->settings.debugMode = debug;
    testing::internal::CaptureStderr();
    EXPECT_EQ(kLoadNotFound, loadFile(*rt, image, "data\\none.txt", false));
    EXPECT_EQ(kLoadNotFound, loadFile(*rt, image, "data\\none.txt", false));
    EXPECT_EQ(1, lookForImage("images\\bg"));  // found with its second extension: nothing to note
    // Two extensions are tried, but the miss makes one note that lists them both.
    EXPECT_EQ(0, lookForImage("images\\fg"));
    const std::string notes = testing::internal::GetCapturedStderr();
    if (!debug) {
      EXPECT_EQ("", notes);
      continue;
    }
    EXPECT_EQ("tamsel: debug: the game asked for data\\none.txt, which it does not have\n"
              "tamsel: debug: the game asked for images\\fg, which it does not have (tried .png, .bmp)\n",
              notes);
  }
}

TEST(LooseFileConfinement, NamesNeverLeadOutOfTheGameFolder) {
  test::TempFolder root;
  root.write("secret.txt", "secret");
  root.write("game/inside.txt", "inside");
  root.write("game/a/b/deep.txt", "deep");
  std::unique_ptr<Runtime> rt = test::headlessRuntime(root.path() + "/game");
  // Enough ".." to reach the top of the file system, then down to the secret again,
  // from the top or from the first folder below it.
  std::string climb;
  // Extra ".." at the top of a file system stay at the top, so 64 of them reach it from any folder
  // less deep than that.
  for (int i = 0; i < 64; ++i) climb += "..\\";
  std::string fromTop = root.path().substr(1) + "/secret.txt";
  for (char& c : fromTop) c = c == '/' ? '\\' : c;
  // For a root of /tmp/x, fromTop is `tmp\x\secret.txt` and this is `x\secret.txt`.
  const std::string fromFirstFolder = fromTop.substr(fromTop.find('\\') + 1);

  // ".." is allowed as long as the name stays inside the game folder, so `a/b/../b/deep.txt` is
  // found. `a\b\..` stays inside too, but it names the folder a, which is not a file.
  const struct {
    std::string name;
    const char* content;  // null: not found
  } cases[] = {
      {"..\\secret.txt", nullptr},
      {"../secret.txt", nullptr},
      {"a\\..\\..\\secret.txt", nullptr},
      {"a/b/../../../secret.txt", nullptr},
      {climb + fromTop, nullptr},
      {climb + fromFirstFolder, nullptr},
      {"a\\..\\a\\b\\..\\..\\inside.txt", "inside"},
      {"a/b/../b/deep.txt", "deep"},
      {"a\\b\\..", nullptr},
  };
  for (const auto& c : cases) {
    FileImage image;
    // The cases share one runtime, so the reports are cleared for the count of exactly one to hold
    // for each name.
    rt->errors.reported.clear();
    rt->app.stop = false;
    const int result = loadFile(*rt, image, c.name, true);
    if (c.content) {
      EXPECT_EQ(kLoadOk, result) << c.name;
      EXPECT_EQ(c.content, std::string(image.data.begin(), image.data.end())) << c.name;
    } else {
      EXPECT_EQ(kLoadNotFound, result) << c.name;
      EXPECT_EQ(1u, rt->errors.reported.size()) << c.name;
      if (!rt->errors.reported.empty()) {
        EXPECT_EQ(104060u, rt->errors.reported[0].code) << c.name;
      }
    }
  }
}

TEST_F(FileLoadingTest, UnreadableLooseFileReports104010) {
  // Permission bits do not stop root, so the load would succeed there.
  if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
  game.write("locked.dat", "x");
  chmod((game.path() + "/locked.dat").c_str(), 0);
  // The file exists but cannot be opened, which has to differ from not found in both the result
  // and the code.
  load("locked.dat", kLoadFailed);
  EXPECT_EQ(104010u, lastCode());
}

// The extension must match in full after a dot: "jpeg" is not "jpg", and "png" alone has no
// extension.
TEST(MediaKindTest, ByExtensionIgnoringCase) {
  const std::pair<const char*, MediaKind> cases[] = {
      {"a.BMP", MediaKind::Bmp}, {"a.png", MediaKind::Png}, {"a.Jpg", MediaKind::Jpeg},
      {"a.gif", MediaKind::Gif}, {"a.wav", MediaKind::Wav}, {"a.OGG", MediaKind::OggVorbis},
      {"a.psd", MediaKind::Psd}, {"a.jpeg", MediaKind::Unknown}, {"png", MediaKind::Unknown},
  };
  for (const auto& [name, kind] : cases) EXPECT_EQ(kind, mediaKindFromName(name)) << name;
}

}  // namespace
}  // namespace tamsel
