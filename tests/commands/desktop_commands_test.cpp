// The desktop commands as scripts use them, run headless: the clipboard, message
// boxes and the text-input dialog answered by scripted answers, the engine
// settings, the registry that is not there, and files confined to the game and
// save folders.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/input_messages.h"
#include "app/input_script.h"
#include "graphics/layer.h"
#include "graphics/layer_export.h"
#include "graphics/layer_path.h"
#include "platform/files.h"
#include "platform/headless/headless_backend.h"
#include "platform/text_encoding.h"
#include "shared/message_codes.h"
#include "support/assembled_game.h"

namespace tamsel {
namespace {

using test::AssembledGame;

// A folder of that name does not count, and the path is taken from the game's own folder.
bool fileExists(const AssembledGame& game, const std::string& relative) {
  return isRegularFile(game.folder().path() + "/" + relative);
}

// --- clipboard -------------------------------------------------------------------

TEST(ClipGet, AClipboardWithoutTextLeavesTheVariableAndTheTaskGoesOnNextFrame) {
  AssembledGame game(
      "global str got @1000 = \"before\"\nglobal int frame @1001\n*SYSTEM_START\n"
      "CLIPGET get=1 result=got\nframe = 1\nWAIT frames=100\n");
  ASSERT_TRUE(game.start());
  // Set after the start and before the first frame, because the script reads the clipboard in that
  // frame.
  headlessSetClipboard(game.runtime().platform, false, "");
  ASSERT_TRUE(game.frames(1));
  EXPECT_EQ("before", game.text(1000));
  EXPECT_EQ(0, game.integer(1001)) << "the turn ended at CLIPGET";
  ASSERT_TRUE(game.frames(1));
  EXPECT_EQ(1, game.integer(1001)) << "the task went on with the next command";
  EXPECT_EQ("before", game.text(1000));
  EXPECT_TRUE(game.codes().empty());
}

TEST(ClipGet, DropsControlBytesAndKeepsAtMost1024BytesWithCharactersWhole) {
  AssembledGame game("global str got @1000\n*SYSTEM_START\nCLIPGET get=1 result=got\nWAIT frames=100\n");
  ASSERT_TRUE(game.start());
  // 1023 bytes of "a" then a two-byte character: it does not fit whole.
  const std::string text = "\x01\t\r\n" + std::string(1023, 'a') + "日本";
  headlessSetClipboard(game.runtime().platform, true, text);
  ASSERT_TRUE(game.frames(1));
  // The four control bytes in front do not use up the limit; otherwise only 1020 letters would
  // remain. With 1023 kept, the next character would need bytes 1024 and 1025, so it is left out
  // whole instead of being cut.
  EXPECT_EQ(std::string(1023, 'a'), game.text(1000));
}

TEST(ClipSet, PutsTheTextOnTheClipboardOnlyWithItsSwitch) {
  // The first CLIPGET stands between the two CLIPSET commands, so it shows what the one without
  // its switch left behind.
  AssembledGame game(
      "global str got[2] @1000\n*SYSTEM_START\nCLIPSET text=\"no switch\"\nCLIPGET get=1 result=got[0]\n"
      "CLIPSET set=1 text=\"かな\"\nCLIPGET get=1 result=got[1]\nWAIT frames=100\n");
  ASSERT_TRUE(game.start());
  headlessSetClipboard(game.runtime().platform, true, "kept");
  ASSERT_TRUE(game.frames(1));
  EXPECT_EQ("kept", game.text(1000, 0));
  // The headless clipboard holds UTF-8, while script variables hold CP932, so the text is
  // converted on the way out and back.
  EXPECT_EQ(utf8ToCp932("かな"), game.text(1000, 1));
}

// --- message boxes and text input ---------------------------------------------------

struct BoxCase {
  // Added to the end of the MSGBOX command; empty for the plain box.
  const char* arguments;
  int scriptedButton;  // 0: nobody answers
  // The 1-based position of the button, which is also what the script gets as its answer.
  int expected;
  std::vector<std::string> labels;
  // Also the answer expected when nobody answers, as in the cases with a scripted button of 0.
  int defaultPosition;  // 1-based
  Language language = Language::Japanese;
};

TEST(MsgBox, ButtonSetsDefaultsAndAnswers) {
  const BoxCase cases[] = {
      {"", 0, 1, {"OK"}, 1},
      {"okcancel=1", 2, 2, {"OK", "キャンセル"}, 1},
      {"yesno=1 button=2", 0, 2, {"はい", "いいえ"}, 2},
      {"yesnocancel=1", 2, 2, {"はい", "いいえ", "キャンセル"}, 1},
      {"yesnocancel=1", 3, 3, {"はい", "いいえ", "キャンセル"}, 1},
      {"yesnocancel=1 button=3", 0, 3, {"はい", "いいえ", "キャンセル"}, 3},
      {"yesnocancel=1", 0, 1, {"Yes", "No", "Cancel"}, 1, Language::English},
      {"okcancel=1", 0, 1, {"OK", "Cancel"}, 1, Language::English},
  };
  for (const BoxCase& c : cases) {
    SCOPED_TRACE(std::string(c.arguments) + " answered " + std::to_string(c.scriptedButton));
    // The answer starts at -5, which no button gives, so a command that leaves it unwritten is
    // noticed.
    AssembledGame game(std::string("global int answer @1000 = -5\n*SYSTEM_START\n") +
                       "MSGBOX text=\"本文\" caption=\"題\" icon=2 answer=answer " + c.arguments + "\nWAIT frames=100\n");
    ASSERT_TRUE(game.start());
    game.runtime().app.language = c.language;
    // Queued before the first frame, in which MSGBOX runs. The false marks an answer for a box and
    // not for the text dialog.
    if (c.scriptedButton) game.runtime().app.dialogAnswers.push_back({false, c.scriptedButton, ""});
    ASSERT_TRUE(game.frames(1));
    EXPECT_EQ(c.expected, game.integer(1000));
    // The recorded box is examined just for the cases nobody answers. Labels and default position
    // in the other rows are not compared.
    if (c.scriptedButton) continue;
    const auto& boxes = headlessMessageBoxes(game.runtime().platform);
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ("本文", boxes[0].textUtf8);
    EXPECT_EQ("題", boxes[0].titleUtf8);
    EXPECT_EQ(MessageBoxIcon::Question, boxes[0].icon);
    ASSERT_EQ(c.labels.size(), boxes[0].buttons.size());
    for (size_t i = 0; i < c.labels.size(); ++i) {
      EXPECT_EQ(c.labels[i], boxes[0].buttons[i].labelUtf8);
      // Holds for every button of the box, so a second default would fail as well as a missing
      // one.
      EXPECT_EQ(static_cast<int>(i) + 1 == c.defaultPosition, boxes[0].buttons[i].isDefault);
    }
  }
}

TEST(MsgBox, TheTextInputDialogGivesTheScriptedTextOrElseTheInitialText) {
  const char* source =
      "global str typed @1000\nglobal int answer @1001\n*SYSTEM_START\n"
      "MSGBOX input=1 text=\"名前\" caption=\"入力してください\" default=\"太郎\" limit=8 inputresult=typed "
      "answer=answer\nWAIT frames=100\n";
  AssembledGame scripted(source);
  ASSERT_TRUE(scripted.start());
  scripted.runtime().app.dialogAnswers.push_back({false, 2, ""});  // a box answer is not a text answer
  scripted.runtime().app.dialogAnswers.push_back({true, 0, "花子 さん"});
  ASSERT_TRUE(scripted.frames(1));
  // The text is five characters but nine bytes in CP932, and it arrives whole under limit=8.
  EXPECT_EQ(utf8ToCp932("花子 さん"), scripted.text(1000));
  EXPECT_EQ(1, scripted.integer(1001));
  // Of the two queued answers the box answer remains: the dialog passed over it and took the first
  // one of its own kind.
  EXPECT_EQ(1u, scripted.runtime().app.dialogAnswers.size());

  // Without a queued answer the dialog counts as confirmed, with its default text and answer 1.
  AssembledGame unanswered(source);
  ASSERT_TRUE(unanswered.run(1));
  EXPECT_EQ(utf8ToCp932("太郎"), unanswered.text(1000));
  EXPECT_EQ(1, unanswered.integer(1001));
}

TEST(InputScript, AnswerLinesQueueDialogAnswers) {
  std::vector<ScriptedInput> events;
  std::string error;
  // The events come out ordered by their leading number, 3, 4 and 5, and not in the order of the
  // lines. One blank after the word is the separator; the blanks beyond it belong to the text,
  // also at the end.
  ASSERT_TRUE(parseInputScript("5 answer 2\n3 answer-text  two  spaces \n4 answer-text\n", events, error)) << error;
  ASSERT_EQ(3u, events.size());
  EXPECT_EQ(ScriptedInputKind::AnswerText, events[0].kind);
  EXPECT_EQ(" two  spaces ", events[0].text);
  EXPECT_EQ("", events[1].text);
  EXPECT_EQ(ScriptedInputKind::Answer, events[2].kind);
  EXPECT_EQ(2, events[2].code);
  // Buttons go from 1 to 3, so 0 and 4 are the nearest wrong values; a missing number and a word
  // are refused too.
  for (const char* bad : {"1 answer 0\n", "1 answer 4\n", "1 answer\n", "1 answer yes\n"}) {
    EXPECT_FALSE(parseInputScript(bad, events, error)) << bad;
  }
}

// --- engine settings ---------------------------------------------------------------

TEST(Settings, SwitchesFrameRatePollingAndTimers) {
  AssembledGame game(
      "*SYSTEM_START\nSWITCHSET switch1=0 switch100=258\nFPSSET fps=30 skip=0\n"
      "SYSSET keyboard=0 joystick=1 mouse=0\nTIMERSET nosaver=1 timer2=0\nWAIT frames=10\n"
      "TIMERSET timer2=1\nWAIT frames=100\n");
  ASSERT_TRUE(game.run(1));
  Runtime& rt = game.runtime();
  EXPECT_EQ(0, rt.settings.engineSwitches[1]);
  // 258 is 256 + 2, and what remains is its low eight bits. Switch 2, which the script does not
  // name, is still 1 below.
  EXPECT_EQ(2, rt.settings.engineSwitches[100]);
  EXPECT_EQ(1, rt.settings.engineSwitches[2]);
  EXPECT_EQ(30u, rt.settings.framesPerSecond);
  EXPECT_FALSE(rt.settings.frameSkip);
  EXPECT_EQ(0, rt.app.input.keyboardPolling);
  EXPECT_EQ(1, rt.app.input.joystickPolling);
  EXPECT_EQ(0, rt.app.input.mousePolling);
  EXPECT_EQ(0, rt.app.input.cursorVisible);
  EXPECT_FALSE(headlessScreenSaverAllowed(rt.platform));
  // The script counts timers from 1 and the array from 0, so this is timer2.
  const ScriptTimer& timer = rt.script.executor.timers[1];
  ASSERT_FALSE(timer.running);
  // While a timer is stopped its reading stands still at this difference.
  const uint32_t frozen = timer.stoppedAt - timer.base;
  // Long enough to pass the ten-frame wait, after which the script starts timer2 again.
  ASSERT_TRUE(game.frames(20));
  ASSERT_TRUE(timer.running);
  const uint32_t reading = platformNow(rt.platform) - timer.base;
  // The first timer was not stopped, so it gives the whole time. A restarted timer2 must read
  // less, which means that its base moved forward by the pause.
  const uint32_t total = platformNow(rt.platform) - rt.script.executor.timers[0].base;
  EXPECT_LT(reading, total) << "the stopped time does not count";
  EXPECT_GE(reading, frozen);
  EXPECT_TRUE(game.codes().empty());
}

TEST(RegGet, AKnownRootAnswersEmptyAndAnyOtherPathChangesNothing) {
  // The starting values tell a cleared variable from an untouched one. Known roots clear the
  // result to "" or 0 by its kind, with a slash or a backslash after the root; an unknown root
  // leaves "kept" alone.
  AssembledGame game(
      "global str s @1000 = \"x\"\nglobal int n @1001 = 7\nglobal str t @1002 = \"kept\"\n*SYSTEM_START\n"
      "REGGET key=\"HKEY_CURRENT_USER/Software/Game\" value=\"Path\" result=s\n"
      "REGGET key=\"HKEY_LOCAL_MACHINE\\\\Software\" value=\"v\" result=n\n"
      "REGGET key=\"HKEY_NOWHERE\\\\Software\" value=\"v\" result=t\nWAIT frames=100\n");
  ASSERT_TRUE(game.run(1));
  EXPECT_EQ("", game.text(1000));
  EXPECT_EQ(0, game.integer(1001));
  EXPECT_EQ("kept", game.text(1002));
}

// --- files ---------------------------------------------------------------------------

TEST(FileOp, DeletingANameWithoutExtensionDeletesOnlyItsSaveFile) {
  AssembledGame game("*SYSTEM_START\nFILEOP path=\"save/data1\" delete=1\nWAIT frames=100\n");
  // The name in the script gets .sd added. The two neighbours, one with the bare name and one that
  // merely begins with it, must survive.
  game.folder().write("save/data1.sd", "s");
  game.folder().write("save/data1", "keep");
  game.folder().write("save/data10.sd", "keep");
  ASSERT_TRUE(game.run(1));
  EXPECT_FALSE(fileExists(game, "save/data1.sd"));
  EXPECT_TRUE(fileExists(game, "save/data1"));
  EXPECT_TRUE(fileExists(game, "save/data10.sd"));
  EXPECT_TRUE(game.codes().empty());
}

TEST(FileOp, EveryPathLeavingTheGameOrSaveFolderIsRefused) {
  // The backslashes are escaped twice, once for C++ and once for the script, so four here are one
  // in the path. The last two entries enter folders first and then climb one level further than
  // they went down.
  const char* hostile[] = {"../outside", "..\\\\outside", "/tmp/outside", "\\\\outside", "C:/outside",
                           "c:outside", "save/../../outside", "a/b/../../../outside"};
  for (const char* path : hostile) {
    // The percent sign marks where the path goes. Both ends of a copy are tried, then making a
    // folder, deleting and exporting a layer.
    for (const char* operation : {"copy=1 destination=\"%\" path=\"inside.txt\"", "copy=1 path=\"%\" destination=\"x\"",
                                  "makefolder=1 folder=\"%\"", "delete=1 path=\"%\"", "layer=\"g/\" path=\"%\""}) {
      std::string op(operation);
      op.replace(op.find('%'), 1, path);
      SCOPED_TRACE(op);
      // The layer exists, and so does inside.txt below, so a refusal can come from the path alone
      // and not from a missing source.
      AssembledGame game("*SYSTEM_START\nLAYERDEF path=\"g/\" width=4 height=4 priority=1\nFILEOP " + op +
                         "\nWAIT frames=100\n");
      game.folder().write("inside.txt", "data");
      // A refused operation reports its code, but the script goes on and the frame still succeeds.
      ASSERT_TRUE(game.run(1));
      EXPECT_EQ(std::vector<uint32_t>{kPathOutsideGameCode}, game.codes());
      EXPECT_FALSE(fileExists(game, "x"));
      // Where the paths that climb out by one level would land. Both a file and a folder are
      // looked for, since makefolder would leave the latter.
      const std::string parent = game.folder().path() + "/..";
      EXPECT_FALSE(isRegularFile(parent + "/outside") || isDirectory(parent + "/outside"));
      EXPECT_FALSE(isRegularFile("/tmp/outside") || isDirectory("/tmp/outside"));
    }
  }
}

TEST(FileOp, DeletionOutsideTheSaveFolderIsRefused) {
  AssembledGame game("*SYSTEM_START\nFILEOP path=\"game\" delete=1\nWAIT frames=100\n");
  // With .sd added, the name in the script matches this file exactly, so the folder is the one
  // thing that keeps it from being deleted.
  game.folder().write("game.sd", "not a save of the save folder");
  ASSERT_TRUE(game.run(1));
  EXPECT_TRUE(fileExists(game, "game.sd"));
  EXPECT_EQ(std::vector<uint32_t>{kPathOutsideGameCode}, game.codes());
}

TEST(FileOp, CopyFoldersAndMemoryCache) {
  // One command makes both levels of out/deep, and the copy after it needs them.
  AssembledGame game(
      "global int there @1000\n*SYSTEM_START\nFILEOP folder=\"out/deep\" makefolder=1\n"
      "FILEOP path=\"a.txt\" destination=\"out/deep/b.txt\" copy=1\n"
      "FILEOP path=\"a.txt\" cachegroup=2\nFILEGET file=\"a.txt\" exists result=there\nWAIT frames=100\n");
  game.folder().write("a.txt", "contents");
  ASSERT_TRUE(game.run(1));
  EXPECT_EQ("contents", game.folder().read("out/deep/b.txt"));
  // Group 2 in the script is element 1 here.
  const auto& group = game.runtime().resource.memoryCache[1];
  ASSERT_EQ(1u, group.size());
  EXPECT_EQ("a.txt", group[0].name);
  EXPECT_EQ(8u, group[0].bytes.size());
  EXPECT_EQ(1, game.integer(1000));
  EXPECT_TRUE(game.codes().empty());
}

TEST(FileOp, ExportLevelsAreClamped) {
  for (const char* format : {"jpeg=1", "png=1"}) {
    SCOPED_TRACE(format);
    AssembledGame game(std::string("*SYSTEM_START\nLAYERDEF path=\"g/\" width=16 height=8 priority=1\n") +
                       "FILEOP layer=\"g/\" path=\"shot\" quality=150 " + format + "\nWAIT frames=100\n");
    // The quality of 150 is above both limits, and the export must neither fail nor report.
    ASSERT_TRUE(game.run(1));
    EXPECT_TRUE(game.codes().empty());
    const bool jpeg = format[0] == 'j';
    const std::string written = game.folder().read(jpeg ? "shot.jpg" : "shot.png");
    ASSERT_FALSE(written.empty());
    std::string normalised;
    int groupFlag = 0;
    TreeNode* node = nullptr;
    // 0 means the path was found, and node then points at the layer.
    ASSERT_EQ(0, findLayerAt(game.runtime(), "g/", normalised, groupFlag, node));
    const std::string reference = game.folder().path() + "/reference";
    const LayerExportFormat kind = jpeg ? LayerExportFormat::Jpeg : LayerExportFormat::Png;
    // The highest levels are 100 for JPEG and 9 for PNG. Exporting the same layer at them must
    // give the same bytes, which shows that 150 was clamped to exactly these values.
    exportLayer(game.runtime(), *layerOf(node), kind, jpeg ? 100 : 9, reference);
    EXPECT_EQ(game.folder().read("reference"), written);
  }
}

TEST(FileOp, RunWaitsForTheProgramToEnd) {
  AssembledGame game("*SYSTEM_START\nFILEOP path=\"tool.sh\" parameters='one \"two words\"' run=1\nWAIT frames=100\n");
  // The pause makes a command that does not wait fail, because ran.txt would not exist yet when
  // the test reads it. The bar after each argument shows that the quoted words stayed one
  // argument. The file has no folder in its name, so the program must run in the game folder.
  game.folder().write("tool.sh", "#!/bin/sh\nsleep 0.2\nprintf '%s|' \"$@\" > ran.txt\n");
  ASSERT_TRUE(makeExecutable(game.folder().path() + "/tool.sh"));
  ASSERT_TRUE(game.run(1));
  EXPECT_EQ("one|two words|", game.folder().read("ran.txt"));
}

TEST(FileGet, ExistenceSizesAndKinds) {
  AssembledGame game(
      "global int n[8] @1000\nglobal str s @1001 = \"x\"\n*SYSTEM_START\n"
      "FILEGET folder=\"data\" exists result=n[0]\nFILEGET folder=\"nothing\" exists result=n[1]\n"
      "FILEGET file=\"data/f.bin\" size result=n[2]\nFILEGET image=\"pic\" exists result=n[3]\n"
      "FILEGET sound=\"bgm\" exists result=n[4]\nFILEGET image=\"bgm\" exists result=n[5]\n"
      "FILEGET folder=\"data\" program result=s\nFILEGET file=\"data\" size result=n[6]\n"
      "FILEGET folder=\"../\" exists result=n[7]\nWAIT frames=100\n");
  game.folder().write("data/f.bin", std::string(1234, 'z'));
  // Found by the name "pic" alone although the extension is in capitals.
  game.folder().write("pic.PNG", "p");
  // The same name exists as a sound but not as an image: the kind asked for decides which
  // extensions are tried.
  game.folder().write("bgm.ogg", "o");
  ASSERT_TRUE(game.run(1));
  // The last two are a folder asked for its size as a file, and a path above the game folder. Both
  // answer 0, but just the second one reports.
  const int64_t expected[] = {1, 0, 1234, 1, 1, 0, 0, 0};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(expected[i], game.integer(1000, i)) << i;
  EXPECT_EQ("", game.text(1001));
  EXPECT_EQ(std::vector<uint32_t>{kPathOutsideGameCode}, game.codes());
}

TEST(FileGet, ANumberIntoATextVariableReports101140) {
  AssembledGame game("global str s @1000\n*SYSTEM_START\nFILEGET folder=\"x\" exists result=s\nWAIT frames=100\n");
  // The result of the run is left open; the test is about the code.
  game.run(1);
  EXPECT_EQ(std::vector<uint32_t>{kWrongKindCode}, game.codes());
}

// --- windows ------------------------------------------------------------------------

TEST(WinSet, ASubWindowIsCreatedMovedShownAndHidden) {
  AssembledGame game(
      "global int got[4] @1000\nglobal str title @1001\n*SYSTEM_START\n"
      "LAYERDEF path=\"W2/\" width=64 height=48 priority=5\n"
      "WINSET window=2 title=\"副\" width=64 height=48 x=100 y=50 translucency=300 layer=\"W2/\"\n"
      "WINGET window=2 exists result=got[0]\nWINGET window=2 clientwidth result=got[1]\n"
      "WINGET window=2 translucency result=got[2]\nWINGET window=3 exists result=got[3]\n"
      "WINGET window=2 title result=title\nWAIT frames=1\nWINHIDE window=2\nWAIT frames=100\n");
  // One frame runs everything up to the first WAIT, so the window is still shown here and WINHIDE
  // comes in the next frame.
  ASSERT_TRUE(game.run(1));
  EXPECT_TRUE(game.codes().empty());
  // The translucency of 300 is limited to 255, and window 3 was not created.
  const int64_t expected[] = {1, 64, 255, 0};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(expected[i], game.integer(1000, i)) << i;
  EXPECT_EQ(utf8ToCp932("副"), game.text(1001));
  const HeadlessWindowView& view = headlessWindowView(game.runtime().platform, 2);
  EXPECT_TRUE(view.exists);
  EXPECT_EQ(100, view.x);
  EXPECT_EQ(50, view.y);
  EXPECT_EQ(64, view.clientWidth);
  EXPECT_TRUE(view.shown);
  ASSERT_TRUE(game.frames(1));
  EXPECT_FALSE(headlessWindowView(game.runtime().platform, 2).shown);
}

TEST(WinSet, AspectSizesFollowTheGameScreenWithinTheMonitor) {
  // A 640 x 480 game on the 1920 x 1080 monitor of the headless desktop.
  const struct {
    const char* arguments;
    int window;
    int width, height;
  } cases[] = {
      {"window=0 aspectwidth=1000", 0, 1000, 750},
      {"window=0 aspectheight=3000", 0, 1440, 1080},
      {"window=0 aspectwidth=5000", 0, 1440, 1080},
      {"window=1 title=\"s\" aspectheight=300", 1, 400, 300},
      {"window=1 title=\"s\" width=50 aspectwidth=100", 1, 100, 75},
  };
  // The given side fixes the other one at 4 to 3: 1000 * 480 / 640 = 750, and 300 * 640 / 480 =
  // 400. Sizes beyond the monitor shrink to its height of 1080, which makes the width 1440, even
  // when the width was the side given. In the last case the aspect width wins over width=50.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    AssembledGame game(std::string("*SYSTEM_START\nWINSET ") + c.arguments + "\nWAIT frames=100\n");
    ASSERT_TRUE(game.run(2));
    EXPECT_TRUE(game.codes().empty());
    const HeadlessWindowView& view = headlessWindowView(game.runtime().platform, c.window);
    EXPECT_EQ(c.width, view.clientWidth);
    EXPECT_EQ(c.height, view.clientHeight);
  }
}

// Frames as the main loop runs them: the desktop's events are handled first.
bool play(AssembledGame& game, int count) {
  for (int i = 0; i < count; ++i) {
    handlePendingWindowEvents(game.runtime());
    // Stops at the first frame that fails, so a caller's ASSERT_TRUE covers them all.
    if (!game.frames(1)) return false;
  }
  return true;
}

TEST(WinSet, MaximizeBoxAndResizableBorder) {
  // The script asks for maximize=1 twice. The second request comes while the window is already
  // maximized and restores it.
  AssembledGame game(
      "*SYSTEM_START\nWINSET window=0 resizable=1 maximizebox=0\nWAIT frames=5\n"
      "WINSET window=0 maximize=1\nWAIT frames=5\nWINSET window=0 maximize=1 maximizebox=1 resizable=0\n"
      "WAIT frames=100\n");
  ASSERT_TRUE(game.run(1));
  Runtime& rt = game.runtime();
  const VideoArea& video = *rt.platform.backend->video;
  EXPECT_TRUE(headlessWindowView(rt.platform, 0).resizable);
  EXPECT_TRUE(rt.settings.resizableWindow);
  // The desktop maximizes a window without the box: undone, and still reported.
  video.setWindowShowState(rt.platform, 0, WindowShowState::Maximized);
  ASSERT_TRUE(play(game, 1));
  EXPECT_EQ(WindowShowState::Normal, headlessWindowView(rt.platform, 0).showState);
  EXPECT_FALSE(rt.display.maximized);
  // The flag is set although the window is back to normal, so a script can still learn what the
  // player wanted.
  EXPECT_EQ(1, rt.display.maximizeRequest);
  // The script's own maximize stands.
  ASSERT_TRUE(play(game, 6));
  // Six frames carry the script past its five-frame wait. The box is still off, so what counts is
  // who asked for the change.
  EXPECT_EQ(WindowShowState::Maximized, headlessWindowView(rt.platform, 0).showState);
  EXPECT_TRUE(rt.display.maximized);
  // Restored, the border goes with the setting.
  ASSERT_TRUE(play(game, 6));
  EXPECT_FALSE(rt.display.maximized);
  // resizable=0 came in the same command as the restore, and by now the window has lost its border
  // too.
  EXPECT_FALSE(headlessWindowView(rt.platform, 0).resizable);
  EXPECT_EQ(1, rt.display.windows[0].maximizeBox);
  EXPECT_TRUE(game.codes().empty());
}

TEST(WinGet, LeftAndTopAreKeptAsTheWindowsPosition) {
  AssembledGame game(
      "global int got[2] @1000\n*SYSTEM_START\nWINSET window=1 title=\"s\"\nWAIT frames=1\n"
      "WINGET window=1 left result=got[0]\nWINGET window=1 top result=got[1]\nWAIT frames=100\n");
  // Creates the window in the first frame. The script reads the position in the second, so the
  // move falls between the two.
  ASSERT_TRUE(game.run(1));
  // The player moved the window meanwhile.
  game.runtime().platform.backend->video->setWindowPosition(game.runtime().platform, 1, 300, 200);
  ASSERT_TRUE(game.frames(1));
  EXPECT_EQ(300, game.integer(1000, 0));
  EXPECT_EQ(200, game.integer(1000, 1));
  // WINGET also stores what it read, so the engine's own record follows a move that it did not
  // make itself.
  EXPECT_EQ(300, game.runtime().display.windows[1].x);
  EXPECT_EQ(200, game.runtime().display.windows[1].y);
}

TEST(WinSet, TheMainWindowsRefusalsAndASubWindowWithoutTitle) {
  // A sub-window needs a title when it is created, and the main window cannot be hidden. The value
  // 3 is refused for zorder and for close, and drag must name a layer that exists.
  const std::pair<const char*, uint32_t> cases[] = {
      {"WINSET window=2 width=10", kSubWindowTitleCode},
      {"WINHIDE window=0", kMainWindowHiddenCode},
      {"WINSET window=0 zorder=3", kWindowValueCode},
      {"WINSET window=0 close=3", kWindowValueCode},
      {"WINSET window=1 title=\"t\" drag=\"nothing\"", kLayerMissingCode},
  };
  for (const auto& [line, code] : cases) {
    SCOPED_TRACE(line);
    AssembledGame game(std::string("*SYSTEM_START\n") + line + "\nWAIT frames=100\n");
    // Whether the script stops is not checked, just that this single code was reported.
    game.run(1);
    EXPECT_EQ(std::vector<uint32_t>{code}, game.codes());
  }
}

}  // namespace
}  // namespace tamsel
