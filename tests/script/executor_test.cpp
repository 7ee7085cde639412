// The executor run on small games: task order, turns, waits, dispatch, the pause
// while inactive and start-up.
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "commands/command_catalogue.h"
#include "graphics/node_tree.h"
#include "platform/headless/headless_backend.h"
#include "script/executor.h"
#include "script/script_startup.h"
#include "support/script_game.h"

namespace tamsel {
namespace {

using test::Expression;
using test::ScriptGame;
using test::ScriptText;

constexpr uint8_t kTaskSet = kCommandTaskSet;
constexpr uint8_t kWait = 87;
constexpr uint8_t kEnd = 12;

// A task body: probe the value every turn, forever.
void probeForever(ScriptGame& game, const std::string& label, int64_t value) {
  ScriptText& s = game.script();
  game.label(label);
  const int loop = s.beginLoop(Expression().integer(-1));
  s.probe(value);
  s.add(kWait, {s.value(0, 1)});
  s.endLoop(loop);
}

std::vector<std::string> taskOrder(const ScriptGame& game) {
  std::vector<std::string> order;
  for (const auto& p : game.probes()) order.push_back(p.task + "@" + std::to_string(p.frame));
  return order;
}

TEST(ExecutorTest, HigherPriorityFirstAndOneTurnPerPass) {
  ScriptGame game;
  ScriptText& s = game.script();
  game.label("SYSTEM_START");
  s.add(kTaskSet, {s.text(0, "low"), s.value(3, 100), s.text(34, "LOW")});
  s.add(kTaskSet, {s.text(0, "high"), s.value(3, 200), s.text(34, "HIGH")});
  s.add(kTaskSet, {s.text(0, "late"), s.value(3, 50), s.text(34, "LATE")});
  s.add(kWait, {s.value(0, 1000)});
  probeForever(game, "LOW", 1);
  probeForever(game, "LATE", 3);
  // "high" moves itself in front of everybody in each of its turns.
  game.label("HIGH");
  const int loop = s.beginLoop(Expression().integer(-1));
  s.probe(2);
  s.add(kTaskSet, {s.value(3, 10)});
  s.add(kWait, {s.value(0, 1)});
  s.endLoop(loop);
  ASSERT_TRUE(game.start());
  game.frames(3);
  // Frame 1: of the new tasks only "late" stands below SYSTEM. Frame 2: "high" goes
  // first and moves to the front; the walk by position then passes over "low" and
  // reaches "high" again, which gets no second turn.
  EXPECT_EQ((std::vector<std::string>{"late@1", "high@2", "late@2", "low@3", "late@3", "high@3"}), taskOrder(game));
  EXPECT_TRUE(game.codes().empty());
}

TEST(ExecutorTest, AnotherPassGivesEveryTaskAnotherTurn) {
  ScriptGame game;
  ScriptText& s = game.script();
  game.label("SYSTEM_START");
  s.add(kTaskSet, {s.text(0, "t"), s.text(34, "T"), s.value(37, 1)});
  s.add(kWait, {s.value(0, 1000)});
  probeForever(game, "T", 1);
  ASSERT_TRUE(game.start());
  game.frames(2);
  EXPECT_EQ((std::vector<std::string>{"t@1", "t@1", "t@2"}), taskOrder(game));
}

TEST(ExecutorTest, AFrameWaitAndAWakeTime) {
  ScriptGame game;
  ScriptText& s = game.script();
  game.label("SYSTEM_START");
  s.probe(1);
  s.add(kWait, {s.value(0, 3)});
  s.probe(2);
  s.add(kWait, {s.value(0, 0), s.value(1, 100)});
  s.probe(3);
  s.add(kWait, {s.value(0, 0), s.value(1, 0)});  // neither: goes straight on
  s.probe(4);
  s.add(kEnd);
  ASSERT_TRUE(game.start());
  game.frames(20);
  const auto& p = game.probes();
  ASSERT_EQ(4u, p.size());
  EXPECT_EQ(1u, p[0].frame);
  EXPECT_EQ(4u, p[1].frame);  // three frames after the wait
  // The wake time is reached in the turn of p[2], not in the one before it (frames
  // are 16 or 17 ms apart).
  EXPECT_GE(p[2].time, p[1].time + 100);
  EXPECT_LT(p[2].time, p[1].time + 100 + 17);
  EXPECT_EQ(p[2].frame, p[3].frame);
}

TEST(ExecutorTest, MessagesOfCommandsCarryTheScriptAndLine) {
  ScriptGame game;
  ScriptText& s = game.script();
  game.label("SYSTEM_START");
  s.add(kCommandNop09);
  s.add(kCommandGoto, {s.text(0, "NOWHERE")});  // line 2
  ASSERT_TRUE(game.start());
  EXPECT_FALSE(game.frames(1));
  ASSERT_EQ(std::vector<uint32_t>{108180}, game.codes());
  EXPECT_EQ(0u, game.runtime().errors.reported[0].text.find(
                    test::sjis("[対象ファイル]\nmain.tms\n\n[場所]\n2 行目\n\n[内容]\n\n")))
      << game.runtime().errors.reported[0].text;
}

TEST(ExecutorTest, UnknownAndUnbuiltCommandsStopTheProgram) {
  // Unregistered ids, and the first command whose family is still to be written
  // while there is one.
  std::vector<uint8_t> ids{45, 97};
  for (const CommandRow& row : commandCatalogue()) {
    if (row.handler == notBuiltCommand) {
      ids.push_back(static_cast<uint8_t>(row.id));
      break;
    }
  }
  for (uint8_t id : ids) {
    ScriptGame game;
    game.label("SYSTEM_START");
    game.script().add(id);
    ASSERT_TRUE(game.start());
    EXPECT_FALSE(game.frames(1));
    EXPECT_EQ(std::vector<uint32_t>{900050}, game.codes()) << int(id);
  }
}

TEST(ExecutorTest, CatalogueBindsEveryRegisteredIdAndNoOther) {
  const std::set<int> unregistered{24, 25, 26, 27, 45, 68, 95, 96, 97, 98, 99};
  ScriptGame game;
  game.label("SYSTEM_START");
  game.script().add(kEnd);
  ASSERT_TRUE(game.start());
  const HandlerTable& table = game.runtime().commands.handlers;
  int registered = 0;
  for (const CommandRow& row : commandCatalogue()) {
    const bool named = row.name[0] != 0;
    EXPECT_EQ(unregistered.count(row.id) == 0, named) << row.id;
    EXPECT_EQ(named, row.handler != nullptr) << row.id;
    if (named) {
      ++registered;
      EXPECT_EQ(row.handler, table[row.id]) << row.id;
    } else if (row.id != test::kProbeId && row.id != test::kSetId) {  // the test commands
      EXPECT_EQ(&unknownCommandHandler, table[row.id]) << row.id;
    }
  }
  EXPECT_EQ(89, registered);
}

TEST(ExecutorTest, StartFailsWithoutStartLabelOrBody) {
  ScriptGame noLabel;
  noLabel.script().add(kEnd);
  EXPECT_FALSE(noLabel.start());
  EXPECT_EQ(std::vector<uint32_t>{108180}, noLabel.codes());

  ScriptGame noBody;
  noBody.scriptNames.push_back("other.tms");
  noBody.label("SYSTEM_START", 1, 0);
  noBody.script().add(kEnd);
  EXPECT_FALSE(noBody.start());
  ASSERT_EQ(std::vector<uint32_t>{104060}, noBody.codes());
  EXPECT_NE(std::string::npos, noBody.runtime().errors.reported[0].text.find("tmt00001.tbn"));
}

TEST(ExecutorTest, AProgramCounterOutsideTheScriptStops) {
  ScriptGame game;  // a label past the script's last command, and a script that runs off its end
  game.label("SYSTEM_START");
  game.label("BEYOND", 0, 50);
  ScriptText& s = game.script();
  s.add(kTaskSet, {s.text(0, "t"), s.text(34, "BEYOND")});
  s.probe(1);
  ASSERT_TRUE(game.start());
  EXPECT_FALSE(game.frames(1));
  EXPECT_EQ(std::vector<uint32_t>{900060}, game.codes());
  EXPECT_EQ(std::vector<int64_t>{1}, game.probeValues());

  ScriptGame labels;  // a label index beyond the label table
  labels.label("SYSTEM_START");
  labels.script().add(kEnd);
  ASSERT_TRUE(labels.start());
  ScriptTask& task = *mainTaskNode(labels.runtime())->payloadAs<ScriptTask>();
  EXPECT_EQ(-1, jumpToLabel(labels.runtime(), task, 1, true));
  EXPECT_EQ(std::vector<uint32_t>{900060}, labels.codes());
}

TEST(ExecutorTest, KeepRunningOffPausesTasksAndTimersWhileInactive) {
  ScriptGame game;
  probeForever(game, "SYSTEM_START", 1);
  ASSERT_TRUE(game.start());
  Runtime& rt = game.runtime();
  rt.settings.keepRunningWhileInactive = false;
  game.frames(2);
  const uint32_t before = platformNow(rt.platform);
  const int64_t timerBefore = readInteger(rt, 1, 1);

  rt.display.windows[0].active = false;
  game.frames(10);
  EXPECT_EQ(2u, game.probes().size());

  rt.display.windows[0].active = true;
  game.frames(1);
  ASSERT_EQ(3u, game.probes().size());
  EXPECT_EQ(13u, game.probes().back().frame);
  // The timer moved on by the frame after the pause, not by the paused frames.
  const uint32_t elapsed = platformNow(rt.platform) - before;
  EXPECT_GE(elapsed, 150u);
  EXPECT_LE(readInteger(rt, 1, 1) - timerBefore, 34);

  // With keep-running on, an inactive window changes nothing.
  rt.settings.keepRunningWhileInactive = true;
  rt.display.windows[0].active = false;
  game.frames(2);
  EXPECT_EQ(5u, game.probes().size());
}

// A desktop whose pointer visits the four corners in turn, one per sample, and
// whose player answers Yes.
struct CornerDesktop {
  static inline int samples = 0;
  static inline int questions = 0;
  static inline std::string title;
  static bool pointer(Platform&, int, int& x, int& y) {
    const int corner = samples++ % 4;
    x = corner < 2 ? 3 : 1916;
    y = corner % 2 == 0 ? 2 : 1077;
    return true;
  }
  static bool position(Platform&, int, int& x, int& y) {
    x = y = 0;
    return true;
  }
  static int ask(Platform&, const MessageBoxRequest& request) {
    ++questions;
    title = request.titleUtf8;
    return 1;
  }
};

// Puts a runtime in debug mode on a stand-in desktop whose pointer visits the
// corners, for as long as it lives.
class OnCornerDesktop {
 public:
  explicit OnCornerDesktop(Runtime& rt) : rt_(rt), headless_(rt.platform.backend) {
    desktop_.hasDisplay = true;
    input_.pointerInWindow = CornerDesktop::pointer;
    video_.windowPosition = CornerDesktop::position;
    dialogs_.showMessageBox = CornerDesktop::ask;
    desktop_.input = &input_;
    desktop_.video = &video_;
    desktop_.dialogs = &dialogs_;
    rt.platform.backend = &desktop_;
    rt.settings.debugMode = true;
  }
  ~OnCornerDesktop() { rt_.platform.backend = headless_; }

 private:
  Runtime& rt_;
  const PlatformBackend* headless_;
  PlatformBackend desktop_ = headlessBackend();
  InputArea input_ = *desktop_.input;
  VideoArea video_ = *desktop_.video;
  DialogArea dialogs_ = *desktop_.dialogs;
};

TEST(ExecutorTest, DebugModeStopsALongLoopOnceThePointerVisitedAllCorners) {
  ScriptGame game;
  game.label("SYSTEM_START");
  ScriptText& s = game.script();
  const int loop = s.beginLoop(Expression().integer(100000));
  s.add(kCommandNop09);
  s.endLoop(loop);
  s.probe(1);  // not reached: the player chose to stop
  ASSERT_TRUE(game.start());
  Runtime& rt = game.runtime();
  {
    const OnCornerDesktop desktop(rt);
    ++rt.app.taskPassCounter;
    runTaskTreePass(rt);
  }
  EXPECT_TRUE(rt.app.stop);
  EXPECT_EQ(4, CornerDesktop::samples);  // one sample per 1024 commands
  EXPECT_EQ(1, CornerDesktop::questions);
  EXPECT_EQ("[デバッグ機能]", CornerDesktop::title);
  EXPECT_TRUE(game.probes().empty());
  EXPECT_TRUE(game.codes().empty());
}

// A game that uses every flow and task command, for damaging.
void flowGame(ScriptGame& game) {
  constexpr uint16_t kCount = 1000;
  constexpr uint16_t kState = 1001;
  game.integerVariable(kCount);
  game.textVariable(kState);
  ScriptText& s = game.script();
  game.label("SYSTEM_START");
  s.add(kTaskSet, {s.text(0, "t"), s.text(34, "T"), s.value(3, 200), s.value(4, 7)});
  s.set(kCount, Expression().read(kCount).integer(1).op('+'));
  const int branch = s.beginIf(Expression().read(kCount).integer(2).op('<'));
  s.probe(1);
  s.elseIf(branch, Expression().read(kCount).integer(3).op('<'));
  s.probe(2);
  s.elseBranch(branch);
  s.probe(3);
  s.endIf(branch);
  const int loop = s.beginLoop(Expression().integer(3));
  s.add(kCommandGosub, {s.text(0, "SUB"), s.value(1, 4), s.text(21, "x")});
  const int next = s.beginIf(Expression().read(48).integer(2).op('='));
  s.add(kCommandLoopNext);
  s.endIf(next);
  s.endLoop(loop);
  s.add(kCommandTaskGet, {s.text(0, "t"), s.value(1, Expression().reference(kState)), s.value(19, 1)});
  s.add(kTaskSet, {s.text(0, "u"), s.text(34, "T"), s.value(35, Expression().read(kState), kValueString)});
  s.add(kCommandTaskEnd, {s.text(0, "u")});
  s.add(kWait, {s.value(0, 1)});
  s.add(kCommandGoto, {s.text(0, "SYSTEM_START")});
  game.label("SUB");
  const int inner = s.beginLoop(Expression().integer(-1));
  s.add(kCommandLoopBreak);
  s.endLoop(inner);
  s.add(kCommandReturn, {s.value(0, Expression().element(50, {1}))});
  game.label("T");
  const int redo = s.beginIf(Expression().element(58, {1}).integer(0).op('>'));
  s.add(kCommandIfBreak);
  s.endIf(redo);
  s.add(kWait, {s.value(0, 0), s.value(1, 50)});
  s.add(kCommandReturn);
}

TEST(ExecutorTest, DamagedBodiesRunWithoutHarm) {
  {
    ScriptGame game;
    flowGame(game);
    ASSERT_TRUE(game.start());
    EXPECT_TRUE(game.frames(10));
    EXPECT_TRUE(game.codes().empty());
    std::vector<int64_t> seen = game.probeValues();
    EXPECT_EQ((std::vector<int64_t>{1, 2, 3, 3}), std::vector<int64_t>(seen.begin(), seen.begin() + 4));
  }
  // Damage that the body loader cannot see: expression bytes, value types,
  // operators and jump targets inside the script. A damaged body may loop without
  // end, so the corner check of debug mode ends every run after 4096 commands.
  for (uint32_t seed = 1; seed <= 64; ++seed) {
    std::mt19937 random(seed);
    ScriptGame game;
    flowGame(game);
    ScriptBodyFile& body = game.script().body;
    for (int damage = 0; damage < 3; ++damage) {
      auto& command = body.commands[random() % body.commands.size()];
      if (command.arguments.empty()) continue;
      ArgumentRecordData& record = command.arguments[random() % command.arguments.size()];
      switch (random() % 4) {
        case 0:
          if (!body.expressions.empty()) body.expressions[random() % body.expressions.size()] = random() & 0xFF;
          break;
        case 1: record.valueType = random() % 6; break;
        case 2: record.assignOperator = random() % 8; break;
        case 3:
          if (command.id == kCommandIf || command.id == kCommandElseIf || command.id == kCommandLoop) {
            record.length = random() % body.commands.size();
          }
          break;
      }
    }
    CornerDesktop::samples = 0;
    CornerDesktop::questions = 0;
    if (!game.start()) continue;  // stopped with a message
    Runtime& rt = game.runtime();
    const OnCornerDesktop desktop(rt);
    for (int pass = 0; pass < 20 && !rt.app.stop; ++pass) {
      ++rt.app.taskPassCounter;
      runTaskTreePass(rt);
    }
  }
}

TEST(ExecutorTest, CornerBits) {
  const struct {
    int x, y;
    uint8_t bit;
  } cases[] = {{0, 0, 1},   {8, 8, 1},       {9, 8, 0},     {0, 1071, 2}, {8, 1079, 2},
               {1911, 0, 4}, {1919, 1079, 8}, {1910, 1079, 0}, {960, 540, 0}};
  for (const auto& c : cases) EXPECT_EQ(c.bit, cornerBit(c.x, c.y, 1920, 1080)) << c.x << "," << c.y;
}

}  // namespace
}  // namespace tamsel
