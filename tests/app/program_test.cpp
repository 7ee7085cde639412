// The tamsel program run as a player or a script would run it.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "platform/files.h"
#include "platform/instance_lock.h"
#include "shared/checksum.h"
#include "support/script_game.h"
#include "support/test_support.h"

namespace tamsel {
namespace {

using test::runProgram;

// Status 66 stands for a folder that is missing or holds no game. The order of the two texts
// matters, since the first explains why the notice appears.
TEST(ProgramTest, FolderWithoutAGameShowsTheLicenceNoticeAndEnds) {
  test::TempFolder game;
  const auto result = runProgram("tamsel", {"--headless", "--frames", "5", game.path()});
  EXPECT_EQ(66, result.exitStatus);
  // What was looked for comes first, then the notice.
  const size_t lookedFor = result.standardError.find("looked for tmbin/tmcfg.tbn, for a *.tpf pack");
  const size_t notice = result.standardError.find("tamsel: error 100000 ■About the licences");
  EXPECT_NE(std::string::npos, lookedFor) << result.standardError;
  EXPECT_NE(std::string::npos, notice);
  EXPECT_LT(lookedFor, notice);
}

TEST(ProgramTest, TheEnginesOwnTextsFollowTheLocaleOrLang) {
  test::TempFolder game;
  const std::string program = test::builtProgramPath("tamsel");
  const std::string japanese = "error 100000 ■ライセンスについて";
  const std::string english = "error 100000 ■About the licences";
  // LC_ALL goes before LC_MESSAGES, which goes before LANG, and the --lang option beats them all.
  // Only the language part counts: ja_JP.eucJP selects Japanese too.
  const struct {
    std::vector<std::string> environment;
    std::vector<std::string> options;
    const std::string& expected;
  } cases[] = {
      {{}, {}, english},
      {{"LANG=ja_JP.UTF-8"}, {}, japanese},
      {{"LANG=ja_JP.UTF-8", "LC_MESSAGES=C"}, {}, english},
      {{"LANG=en_GB.UTF-8", "LC_ALL=ja_JP.eucJP"}, {}, japanese},
      {{"LANG=ja_JP.UTF-8"}, {"--lang", "en"}, english},
      {{}, {"--lang", "ja"}, japanese},
  };
  for (const auto& c : cases) {
    // `env` expects the assignments first, then the program, then the program's own arguments, so
    // the vector is built in that order.
    std::vector<std::string> arguments = c.environment;
    arguments.push_back(program);
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    for (const char* a : {"--headless", "--frames", "1"}) arguments.push_back(a);
    arguments.push_back(game.path());
    const auto result = test::runExecutable("/usr/bin/env", arguments);
    EXPECT_NE(std::string::npos, result.standardError.find(c.expected))
        << testing::PrintToString(arguments) << "\n" << result.standardError;
  }
  // An unsupported language is a usage error and ends with 64, not a silent fall back to English.
  EXPECT_EQ(64, runProgram("tamsel", {"--lang", "fr", game.path()}).exitStatus);
}

TEST(ProgramTest, LooseCompiledGameRunsItsFrames) {
  test::TempFolder game;
  // The folder and the configuration file must be found whatever their case, even on a file system
  // that tells cases apart.
  test::writeIdleGame(game, "TMBIN", "TmCfg.tbn");  // letter case as a Windows author left it
  const auto result = runProgram("tamsel", {"--headless", "--frames", "5", game.path()});
  EXPECT_EQ(0, result.exitStatus) << result.standardError;
}

TEST(ProgramTest, LooseCompiledGameNeedsEveryCompiledFile) {
  // Each missing file is named with 104060, except the label file, whose absence
  // ends the start without a message.
  for (const char* file : {"tme.tbn", "tmc.tbn", "tmt.tbn", "tmt_list.tbn", "tmv.tbn", "tml.tbn", "tmt00000.tbn"}) {
    // A fresh game for each file, so that exactly one is missing and the message can only be about
    // that one.
    test::TempFolder game;
    test::writeIdleGame(game);
    std::filesystem::remove(std::filesystem::path(game.path()) / "tmbin" / file);
    const auto result = runProgram("tamsel", {"--headless", "--frames", "5", game.path()});
    EXPECT_EQ(70, result.exitStatus) << file;
    if (std::string_view(file) == "tml.tbn") {
      EXPECT_EQ(std::string::npos, result.standardError.find("error ")) << result.standardError;
    } else {
      EXPECT_NE(std::string::npos, result.standardError.find("error 104060")) << file << ": " << result.standardError;
      EXPECT_NE(std::string::npos, result.standardError.find(file)) << file << ": " << result.standardError;
    }
  }
}

// A FIFO where a game file is expected would block a reader forever: it counts as
// missing. The run is bounded by `timeout` so that a blocked start fails the test.
TEST(ProgramTest, FifosNamedLikeGameFilesAreSkippedAsMissing) {
  // The first three files are optional, so the game runs without them and ends with 0. The last is
  // a required compiled file and gives 70.
  const struct {
    const char* fifo;
    int status;
  } cases[] = {{"tmcfg.dat", 0}, {"data.tpf", 0}, {"pac/more.tpf", 0}, {"tmbin/tme.tbn", 70}};
  for (const auto& c : cases) {
    test::TempFolder game;
    test::writeIdleGame(game);
    game.makeFolder("pac");
    const std::string fifo = game.path() + "/" + c.fifo;
    // `mkfifo` fails when the name already exists, so a file written by the idle game has to go
    // first.
    std::filesystem::remove(fifo);
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600)) << fifo;
    // When the 20 seconds run out, `timeout` returns 124, which matches neither expected status.
    const auto result = test::runExecutable(
        "timeout", {"20", test::builtProgramPath("tamsel"), "--headless", "--frames", "3", game.path()});
    EXPECT_EQ(c.status, result.exitStatus) << c.fifo << ": " << result.standardError;
    if (c.status != 0) {
      EXPECT_NE(std::string::npos, result.standardError.find("error 104060")) << result.standardError;
    }
  }
}

TEST(ProgramTest, FailedStartEndsWithStatus70) {
  test::TempFolder game;
  // A plain text file in the compiler's place: the start finds it but cannot run it.
  game.write("system/VUVor/VUVor", "not a program");
  const auto result = runProgram("tamsel", {"--headless", "--frames", "5", game.path()});
  EXPECT_EQ(70, result.exitStatus);
  EXPECT_NE(std::string::npos, result.standardError.find("The TAMSEL compiler could not be started."));
}

TEST(ProgramTest, SecondCopyOfARunningGameEndsQuietly) {
  test::TempFolder game;
  game.write("tmbin/tmcfg.tbn", std::string(80, '\0'));
  InstanceLock held;
  char name[64];
  // Must build the same name as the program does: the checksum of the canonical folder path as
  // eight hex digits. The canonical path gives one lock per folder, however the path was spelled.
  std::snprintf(name, sizeof name, "tamsel-game-%08x.lock", crc32(canonicalPath(game.path())));
  ASSERT_TRUE(tryTakeLock(name, held));
  // The lock stays held until the child has ended; released earlier, the child could take it and
  // start the game.
  const auto result = runProgram("tamsel", {"--headless", "--frames", "5", game.path()});
  releaseLock(held);
  // A second copy is no failure, so the status is 0 and only a message tells the player.
  EXPECT_EQ(0, result.exitStatus);
  EXPECT_NE(std::string::npos, result.standardError.find("is already running"));
}

TEST(ProgramTest, BadInvocationsEndWithAReason) {
  test::TempFolder game;
  game.write("input.txt", "1 key 13 down\n2 key 13 sideways\n");
  // A game folder that does not exist gives 66. A bad option or an unusable input file counts as
  // wrong usage and gives 64.
  const struct {
    std::vector<std::string> args;
    int status;
    const char* says;
  } cases[] = {
      {{"--headless", "/no/such/folder"}, 66, "no such folder"},
      {{"--frobnicate"}, 64, "unknown option '--frobnicate'"},
      {{"--headless", "--input", game.path() + "/input.txt", game.path()}, 64, "line 2: 'sideways'"},
      {{"--headless", "--input", game.path() + "/missing.txt", game.path()}, 64, "cannot be read"},
      {{"--headless", "--input", game.path(), game.path()}, 64, "is a folder"},
  };
  for (const auto& c : cases) {
    const auto result = runProgram("tamsel", c.args);
    EXPECT_EQ(c.status, result.exitStatus) << c.args.back();
    EXPECT_NE(std::string::npos, result.standardError.find(c.says)) << result.standardError;
  }
}

// The folder is empty, yet --info ends with 0: the notice does not depend on finding a game.
TEST(ProgramTest, InfoPrintsTheNoticeAndHelpTheUsage) {
  test::TempFolder game;
  // Headless, and without any desktop to show a dialog on.
  for (const auto& args : {std::vector<std::string>{"--headless", "--info", game.path()},
                           std::vector<std::string>{"--info", game.path()}}) {
    auto info = runProgram("tamsel", args);
    EXPECT_EQ(0, info.exitStatus) << args[0];
    EXPECT_NE(std::string::npos, info.standardOutput.find("zlib")) << args[0];
  }
  auto help = runProgram("tamsel", {"--help"});
  EXPECT_EQ(0, help.exitStatus);
  // Position 0, so the usage text must be the very start of the output, with nothing printed
  // before it.
  EXPECT_EQ(0u, help.standardOutput.find("usage: tamsel"));
}

}  // namespace
}  // namespace tamsel
