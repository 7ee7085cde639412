/*
 * Checks the path of an error message from its code to the player, and the command line that opens
 * a script in an editor. A code is turned into a text, the text is filled in by the formatter, and
 * the result is recorded in the runtime and perhaps shown in a message box. Because formats can
 * come from the game, the formatter is also tested alone with missing arguments, huge widths and
 * odd numbers. The editor tests compare whole argument lists, so an extra or split argument fails
 * them.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "platform/headless/headless_backend.h"
#include "resource/editor_launch.h"
#include "resource/error_report.h"
#include "shared/text_format.h"
#include "support/test_support.h"

namespace tamsel {
namespace {

class ErrorReportTest : public ::testing::Test {
 protected:
  void SetUp() override { rt = test::headlessRuntime(game.path()); }
  // The folder is declared before the runtime that works in it, so it is built first and destroyed
  // last.
  test::TempFolder game;
  std::unique_ptr<Runtime> rt;
};

// 104060 has a built-in text, so the game's entry for it is ignored; 101000 has none and takes the
// game's. 123456 is in neither place and gets the text for an unknown code.
TEST_F(ErrorReportTest, BuiltInTextsWinOverTheGamesTexts) {
  rt->errors.fileTexts.push_back({104060, "game's own"});
  rt->errors.fileTexts.push_back({101000, "overflow of %s"});
  EXPECT_EQ(test::sjis("[%s]ファイルが\n存在しません。"), messageText(*rt, 104060));
  EXPECT_EQ("overflow of %s", messageText(*rt, 101000));
  EXPECT_EQ(test::sjis("[内部エラー]\n\nエラー文字列の指定ミスです。\nシステム開発者までお問い合わせください。"),
            messageText(*rt, 123456));
}

TEST_F(ErrorReportTest, OnlyTheFirstMessageIsShownAndFatalStops) {
  rt->errors.fileTexts.push_back({101000, "first %d"});
  report(*rt, 101000, false, 7);
  EXPECT_FALSE(rt->app.stop);
  report(*rt, 101000, true, 8);
  EXPECT_TRUE(rt->app.stop);
  report(*rt, 101000, false, 9);
  EXPECT_TRUE(rt->app.stop) << "a later non-fatal message does not cancel the stop";

  // All three reports are recorded, but the one box carries the text of the first, "first 7",
  // although the second was the fatal one.
  const auto& shown = headlessMessageBoxes(rt->platform);
  ASSERT_EQ(1u, shown.size());
  EXPECT_EQ("first 7", shown[0].textUtf8);
  EXPECT_EQ("TAMSEL Debug Info.", shown[0].titleUtf8);
  ASSERT_EQ(3u, rt->errors.reported.size());
  EXPECT_EQ("first 9", rt->errors.reported[2].text);
}

TEST_F(ErrorReportTest, HostileGameFormatsCannotReadMemory) {
  rt->errors.fileTexts.push_back({101000, "%s %s %s %n %d %x %c %99999999d|%-4s|%5.2f"});
  report(*rt, 101000, false, "only");
  // The single argument feeds the first %s. Conversions left without an argument print nothing and
  // their width is dropped, so %99999999d adds no padding, while %n is copied as plain text and
  // writes nowhere.
  EXPECT_EQ("only   %n    ||", rt->errors.reported.back().text);
  reportPlain(*rt, 101000, false);
  EXPECT_EQ("   %n    ||", rt->errors.reported.back().text);
}

TEST(TextFormatTest, CommonConversions) {
  EXPECT_EQ("[a.png] 12 -3 ff 0X1F 1.50 x 100%", formatText("[%s] %d %i %x %#X %.2f %c 100%%",
                                                            {"a.png", 12, -3, 255, 31, 1.5, 'x'}));
  EXPECT_EQ("  7|7  |007", formatText("%3d|%-3d|%03d", {7, 7, 7}));
  // -1 is taken as 32 bits wide here: 2^32 - 1 = 4294967295.
  EXPECT_EQ("4294967295", formatText("%u", {-1}));
  EXPECT_EQ("X=9000, Y=2", formatText("X=%d, Y=%d", {9000, 2}));
}

// Widths and precisions from a game's own texts and values: every one stops at
// 4096, and reals outside the 64-bit range convert to its limits.
TEST(TextFormatTest, WidthsArePaddedUpToTheCapAndRealsConvertSafely) {
  // One letter and 4095 spaces make up the cap of 4096.
  const std::string capped = "x" + std::string(4095, ' ');
  // A negative `*` width means left-aligned, so INT32_MIN gives the 7 first and then 4095 spaces;
  // INT64_MIN has no positive counterpart in 64 bits and must still do the same. A negative
  // precision counts as none, which leaves "abc" whole. NaN becomes 0, and -2.9 is cut towards
  // zero to -2.
  const struct {
    const char* format;
    std::vector<FormatArg> args;
    std::string expected;
  } cases[] = {
      {"%*d|", {INT32_MIN, 7}, "7" + std::string(4095, ' ') + "|"},
      {"%*d|", {INT64_MIN, 7}, "7" + std::string(4095, ' ') + "|"},
      {"%*s", {100000, "x"}, std::string(4095, ' ') + "x"},
      {"%-*c", {100000, 'x'}, capped},
      {"%-100000s", {"x"}, capped},
      {"%-*s", {1e300, "x"}, capped},
      {"%.*s|%3s", {-5, "abc", "d"}, "abc|  d"},
      {"%d", {1e300}, "9223372036854775807"},
      {"%d", {-1e300}, "-9223372036854775808"},
      {"%d", {std::nan("")}, "0"},
      {"%i", {-2.9}, "-2"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.expected, formatText(c.format, c.args.data(), c.args.size())) << c.format;
  }
}

// The editor is recognised by its file name, with or without a folder before it, and its own
// options stay ahead of the added ones, as in "code --wait". An unknown editor gets the path
// alone, since no way to pass the line is known for it.
TEST(EditorLaunchTest, LineArgumentsByEditor) {
  const struct {
    const char* editor;
    std::vector<std::string> argv;
  } cases[] = {
      {"vim", {"vim", "+12", "/g/s.txt"}},
      {"/usr/bin/nvim", {"/usr/bin/nvim", "+12", "/g/s.txt"}},
      {"code --wait", {"code", "--wait", "-g", "/g/s.txt:12"}},
      {"kate", {"kate", "-l", "12", "/g/s.txt"}},
      {"gedit", {"gedit", "+12", "/g/s.txt"}},
      {"EmEditor.exe", {"EmEditor.exe", "/g/s.txt", "/l", "12"}},
      {"sakura.exe", {"sakura.exe", "/g/s.txt", "-Y=12"}},
      {"TeraPad.exe", {"TeraPad.exe", "/jl=12", "/g/s.txt"}},
      {"MIW.exe", {"MIW.exe", "/g/s.txt+12"}},
      {"mystery-editor", {"mystery-editor", "/g/s.txt"}},
  };
  for (const auto& c : cases) EXPECT_EQ(c.argv, editorCommand(c.editor, "/g/s.txt", 12)) << c.editor;
}

// Quotes, spaces and dashes in a script's path never add arguments: for every
// editor the arguments are those of a plain path with the path put in its place.
TEST(EditorLaunchTest, APathIsOneArgumentWhateverItHolds) {
  const std::string plainPath = "/g/s.txt";
  const std::string oddPath = "/g/my \"odd\" -c q\\x.tms";
  for (const char* editor :
       {"apsaly.exe", "oseditor2.exe", "EmEditor.exe", "Ginnie.exe", "GinnieFE.exe", "Jcref.exe", "JmEdit2.exe",
        "K2Editor.exe", "WZEDITOR.exe", "MIW.exe", "otbedit.exe", "QXW32.exe", "tepa.exe", "hidemaru.exe",
        "TeraPad.exe", "whinny.exe", "sakura.exe", "vim", "nvim", "vi", "gvim", "nano", "emacs", "emacsclient",
        "gedit", "mousepad", "code", "codium", "kate", "other-editor"}) {
    std::vector<std::string> expected = editorCommand(editor, plainPath, 12);
    for (std::string& word : expected) {
      // The path may be only part of a word, so it is replaced inside it: "/g/s.txt:12" becomes
      // the odd path followed by ":12", still one argument.
      if (const size_t at = word.find(plainPath); at != std::string::npos) word.replace(at, plainPath.size(), oddPath);
    }
    EXPECT_EQ(expected, editorCommand(editor, oddPath, 12)) << editor;
  }
}

}  // namespace
}  // namespace tamsel
