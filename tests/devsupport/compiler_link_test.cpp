// The compiler link against stand-in compilers: the misbehaving one for the link's
// own answers, tmasm for a game run from its sources.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "devsupport/compiler_file_block.h"
#include "devsupport/compiler_link.h"
#include "resource/error_dialog.h"
#include "support/test_support.h"

namespace tamsel {
namespace {

namespace fs = std::filesystem;

// Runs the engine's compiler link on throwaway game folders and checks the number it returns, what
// reaches standard error, and the files and work folder left in the runtime. LinkCase builds the
// folder with the chosen program as its compiler, and its run() captures the output. A result of 0
// is success, 1 a compiler that failed, was ended or could not start, and -1 data the link
// refused. leftBlocks() then shows whether shared memory was released. The last tests call the
// name check and the file block reader directly.
const char kCannotStart[] = "TAMSELコンパイラを起動できませんでした。";
const char kNoData[] = "TAMSELコンパイラとデータ通信が出来ませんでした。";

// Names of shared blocks this process made and left behind.
std::vector<std::string> leftBlocks() {
  std::vector<std::string> left;
  // The process id between dashes keeps blocks of test programs running at the same time out of
  // the list.
  const std::string mine = "-" + std::to_string(getpid()) + "-";
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/dev/shm", error)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("TAMSELCompilerFileMapObject", 0) == 0 && name.find(mine) != std::string::npos) left.push_back(name);
  }
  return left;
}

// A game folder whose compiler is the misbehaving one, told what to do.
struct LinkCase {
  test::TempFolder game;
  std::unique_ptr<Runtime> rt;
  std::string standardError;
  // A successful link moves the process into the work folder, so the starting folder is kept and
  // restored by the destructor, whose body runs before the TempFolder member goes.
  std::string startFolder = fs::current_path().string();

  explicit LinkCase(const std::string& behaviour, const std::string& compiler = "misbehaving_compiler") {
    game.makeFolder("system/VUVor");
    fs::create_symlink(test::builtProgramPath(compiler), game.path() + "/system/VUVor/VUVor");
    game.write("behaviour", behaviour);
    rt = test::headlessRuntime(game.path());
  }
  ~LinkCase() { fs::current_path(startFolder); }

  int run() {
    testing::internal::CaptureStderr();
    const int result = runCompilerLink(*rt);
    standardError = testing::internal::GetCapturedStderr();
    return result;
  }
};

// A null message marks a compiler that ended or reported failure by itself, which the link passes
// on in silence. crash-after-finishing still gives 0, because success was published before the
// abort. The rest break the shared data and get -1 with kNoData.
TEST(CompilerLinkTest, AnswersAndMessagesByWhatTheCompilerDoes) {
  const struct {
    const char* behaviour;
    int result;
    const char* message;  // null: the engine says nothing of its own
  } cases[] = {
      {"exit-early", 1, nullptr},
      {"crash", 1, nullptr},
      {"fail", 1, nullptr},
      {"crash-after-finishing", 0, nullptr},
      {"folder-outside", -1, kNoData},
      {"folder-unterminated", -1, kNoData},
      {"count-beyond-block", -1, kNoData},
      {"huge-count", -1, kNoData},
      {"huge-size", -1, kNoData},
      {"name-unterminated", -1, kNoData},
      {"name-absolute", -1, kNoData},
      {"name-climbs", -1, kNoData},
      {"shrink-file-block", -1, kNoData},
      {"shrink-control", -1, kNoData},
  };
  for (const auto& c : cases) {
    LinkCase link(c.behaviour);
    EXPECT_EQ(c.result, link.run()) << c.behaviour << ": " << link.standardError;
    if (c.message) {
      EXPECT_NE(std::string::npos, link.standardError.find(c.message)) << c.behaviour << ": " << link.standardError;
    } else {
      EXPECT_EQ("", link.standardError) << c.behaviour;
    }
    // A refused hand-over must not leave behind files read before the bad entry was met.
    if (c.result != 0) {
      EXPECT_TRUE(link.rt->resource.compilerFiles.empty()) << c.behaviour;
    }
    EXPECT_EQ(std::vector<std::string>{}, leftBlocks()) << c.behaviour;
  }
}

TEST(CompilerLinkTest, HandedFilesBecomeTheCompilerProvidedList) {
  LinkCase link("files");
  ASSERT_EQ(0, link.run()) << link.standardError;
  const auto& files = link.rt->resource.compilerFiles;
  ASSERT_EQ(2u, files.size());
  EXPECT_EQ("tmbin\\a.tbn", files[0].name);
  EXPECT_EQ((std::vector<uint8_t>{1, 2, 3}), files[0].bytes);
  EXPECT_EQ("data\\b.txt", files[1].name);
  EXPECT_TRUE(files[1].bytes.empty());
  EXPECT_EQ(link.rt->app.gameFolder, link.rt->app.workFolder);
  EXPECT_EQ(std::vector<std::string>{}, leftBlocks());
}

TEST(CompilerLinkTest, TheCompilerMayChooseAFolderInsideTheGame) {
  LinkCase link("work-folder");
  link.game.makeFolder("sub");
  ASSERT_EQ(0, link.run()) << link.standardError;
  EXPECT_EQ(link.rt->app.gameFolder + "/sub", link.rt->app.workFolder);
  EXPECT_EQ(fs::path(link.rt->app.workFolder), fs::current_path());
}

// The error dialog's editor button opens the source where the compiler ran.
TEST(CompilerLinkTest, TheEditorOpensTheSourceInTheWorkFolder) {
  LinkCase link("work-folder");
  link.game.makeFolder("sub");
  link.game.write("sub/main.tms", "; the source\n");
  ASSERT_EQ(0, link.run()) << link.standardError;

  // An editor the line table knows, which writes down how it was started.
  test::TempFolder tools;
  const std::string record = tools.path() + "/record";
  // Writing to .part and renaming makes the record appear in one step, so the loop below can't
  // find it half written.
  tools.write("gedit", "#!/bin/sh\necho \"$@\" > " + record + ".part && mv " + record + ".part " + record + "\n");
  fs::permissions(tools.path() + "/gedit", fs::perms::owner_all);
  setenv("VISUAL", (tools.path() + "/gedit").c_str(), 1);
  const bool started = openScriptInEditor(*link.rt, "main.tms", 3);
  // Unset before the assertion, which would otherwise return with VISUAL still set for later
  // tests.
  unsetenv("VISUAL");
  ASSERT_TRUE(started);
  // The editor runs on its own, so wait up to 500 * 10 ms = 5 s for its record.
  for (int i = 0; i < 500 && !fs::exists(record); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ("+3 " + link.rt->app.gameFolder + "/sub/main.tms\n", tools.read("record"));
}

// The link polls without a limit; the player can still end the program.
TEST(CompilerLinkTest, ClosingTheProgramEndsTheWaitAndTheCompiler) {
  LinkCase link("hang");
  // Queued before run(), which blocks this thread until the compiler is done or the program
  // closed. A failed compiler gives 1 as well; closedWhileCompiling tells the two apart.
  InjectedInput close;
  close.kind = InjectedInputKind::Close;
  ASSERT_TRUE(link.rt->platform.backend->input->injectInput(link.rt->platform, close));
  EXPECT_EQ(1, link.run());
  EXPECT_EQ("", link.standardError);
  EXPECT_TRUE(link.rt->devsupport.closedWhileCompiling);
  EXPECT_EQ(std::vector<std::string>{}, leftBlocks());
}

TEST(CompilerLinkTest, AProgramThatCannotRunHereIsReported) {
  for (const char* program : {"system/VUVor/VUVor.exe", "system/VUVor/VUVor"}) {
    test::TempFolder game;
    // These two letters are no runnable program, whatever the file's name, so the start itself
    // fails. It returns 1 like a failing compiler, but with a message.
    game.write(program, "MZ");
    auto rt = test::headlessRuntime(game.path());
    testing::internal::CaptureStderr();
    EXPECT_EQ(1, runCompilerLink(*rt)) << program;
    EXPECT_NE(std::string::npos, testing::internal::GetCapturedStderr().find(kCannotStart)) << program;
    EXPECT_EQ(std::vector<std::string>{}, leftBlocks());
  }
}

// Both slashes separate parts, and a part that is exactly ".." is refused even where the path
// would stay inside, as in a/../b. Dots that begin a longer part, as in ..b, are accepted.
TEST(CompilerFileBlockTest, NamesMustStayAmongTheGamesPlaces) {
  const struct {
    const char* name;
    bool accepted;
  } cases[] = {
      {"tmbin\\tmc.tbn", true},   {"a/..b", true},       {"\x95\\..", true},  // "表.." is one part
      {"", false},                {"\\x", false},        {"/etc/passwd", false},
      {"C:\\x", false},           {"..\\x", false},      {"a\\..\\..\\x", false},
      {"a/../b", false},
  };
  for (const auto& c : cases) EXPECT_EQ(c.accepted, isGamePlaceName(c.name)) << c.name;
}

TEST(CompilerFileBlockTest, WrittenFilesReadBackAndPaddingIsIgnored) {
  const std::vector<CompilerFile> files = {{"tmbin\\a.tbn", {9}}, {"b", {}}};
  std::vector<uint8_t> block = writeFileBlock(files);
  block.resize(block.size() + 5);
  std::vector<CompilerFile> read;
  ASSERT_TRUE(readFileBlock(block, 2, read));
  ASSERT_EQ(2u, read.size());
  EXPECT_EQ("b", read[1].name);
  // Five padding bytes went on, so taking six leaves the block one byte short of what was written.
  // The failed read must also empty the list filled by the one before.
  block.resize(block.size() - 6);  // the last file's size field cut short
  EXPECT_FALSE(readFileBlock(block, 2, read));
  EXPECT_TRUE(read.empty());
}

}  // namespace
}  // namespace tamsel
