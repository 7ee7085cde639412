// Flow control on small games: IF blocks, loops, jumps, calls and returns, waits,
// labels and the end of the program.
#include <gtest/gtest.h>

#include "commands/arguments.h"
#include "graphics/node_tree.h"
#include "script/executor.h"
#include "support/script_game.h"

namespace tamsel {
namespace {

using test::Expression;
using test::ScriptGame;
using test::ScriptText;

// Builds small scripts command by command, runs them and compares what they leave behind: the
// values given to a probe, the reported codes and the main task's IF, loop and call depths.
// beginIf and beginLoop return a number that the calls closing or continuing the block need, so
// commands are added in script order. Most tests then hand over to run(), which adds the start
// label, starts the game and steps a few frames. The last test writes the game to disk and runs
// the program as its own process.
constexpr uint8_t kIfBreak = 32;
constexpr uint8_t kIfRedo = 33;
constexpr uint8_t kLabelGet = 38;
constexpr uint8_t kLoopBreak = 42;
constexpr uint8_t kLoopNext = 43;
constexpr uint8_t kReturn = 62;
constexpr uint8_t kTaskSet = kCommandTaskSet;
constexpr uint8_t kEnd = 12;
constexpr uint16_t kLoopCounter = 48;

// Dereferences the node and its payload unchecked, so the main task must already exist; the tests
// call it after run().
const ScriptTask& mainTask(ScriptGame& game) { return *mainTaskNode(game.runtime())->payloadAs<ScriptTask>(); }

Expression counterIs(int64_t n) { return Expression().read(kLoopCounter).integer(n).op('='); }

// Runs a game whose script 0 starts at SYSTEM_START (index 0) until it ends.
void run(ScriptGame& game, int frames = 5) {
  // Index 0 is given because the tests have already built the script by now, and the label must
  // point back at its first command.
  game.label("SYSTEM_START", 0, 0);
  ASSERT_TRUE(game.start());
  game.frames(frames);
}

TEST(FlowCommandsTest, IfElseIfElseTakeOneBranch) {
  const struct {
    int first, second;
    // Probe value of the branch that runs. With 1 and 1 both conditions hold, and the first must
    // win.
    int64_t taken;
  } cases[] = {{1, 1, 1}, {0, 1, 2}, {0, 0, 3}};
  for (const auto& c : cases) {
    ScriptGame game;
    ScriptText& s = game.script();
    const int block = s.beginIf(Expression().integer(c.first));
    s.probe(1);
    s.elseIf(block, Expression().integer(c.second));
    s.probe(2);
    s.elseBranch(block);
    s.probe(3);
    s.endIf(block);
    s.add(kEnd);
    run(game);
    EXPECT_EQ(std::vector<int64_t>{c.taken}, game.probeValues());
    EXPECT_EQ(0, mainTask(game).ifDepth);
    EXPECT_TRUE(game.codes().empty());
  }
}

TEST(FlowCommandsTest, FalseIfWithoutElseClosesAtItsIfEnd) {
  ScriptGame game;
  ScriptText& s = game.script();
  const int outer = s.beginIf(Expression().integer(1));
  const int inner = s.beginIf(Expression().integer(0));
  s.probe(1);
  s.endIf(inner);
  // END runs inside the outer block, so the depth that remains is 1. Had the false inner IF left
  // its level open, it would be 2.
  s.add(kEnd);
  s.endIf(outer);
  run(game);
  EXPECT_TRUE(game.probeValues().empty());
  EXPECT_EQ(1, mainTask(game).ifDepth);
}

TEST(FlowCommandsTest, GotoTakesTheLabelsDepths) {
  ScriptGame game;
  ScriptText& s = game.script();
  s.beginIf(Expression().integer(1));
  s.beginIf(Expression().integer(1));
  // Two IFs are open here and the jump to OUT drops both. If they were kept, the depth at the end
  // would be 4 instead of 2.
  s.add(kCommandGoto, {s.text(0, "OUT")});
  game.label("OUT");
  s.probe(1);
  // In a subroutine the label's depths count from the caller's.
  s.beginIf(Expression().integer(1));
  s.add(kCommandGosub, {s.text(0, "SUB")});
  s.add(kEnd);
  game.label("SUB");
  s.add(kCommandGoto, {s.text(0, "INNER")});
  s.probe(99);
  // The label brings an IF depth of 1 and the caller has one IF open, so the jump arrives at 1 + 1
  // = 2.
  game.label("INNER", 0, -1, 1, 0);
  s.add(kEnd);
  run(game);
  EXPECT_EQ(std::vector<int64_t>{1}, game.probeValues());
  EXPECT_EQ(2, mainTask(game).ifDepth);
  EXPECT_EQ(1, mainTask(game).callDepth);
}

TEST(FlowCommandsTest, SixtyThreeCallsAndTheSixtyFourthFails) {
  ScriptGame game;
  ScriptText& s = game.script();
  // R is the GOSUB itself, so the script calls itself one level deeper each time. The call after
  // depth 63 reports 101600 and leaves the depth as it was.
  game.label("R", 0, 0);
  s.add(kCommandGosub, {s.text(0, "R")});
  run(game);
  EXPECT_EQ(std::vector<uint32_t>{101600}, game.codes());
  EXPECT_EQ(63, mainTask(game).callDepth);
}

TEST(FlowCommandsTest, TheSixtyFourthIfFails) {
  ScriptGame game;
  ScriptText& s = game.script();
  for (int i = 0; i < 64; ++i) s.beginIf(Expression().integer(1));
  run(game);
  EXPECT_EQ(std::vector<uint32_t>{101600}, game.codes());
  EXPECT_EQ(63, mainTask(game).ifDepth);
}

TEST(FlowCommandsTest, LoopsCountAndBreak) {
  ScriptGame game;
  ScriptText& s = game.script();
  const int never = s.beginLoop(Expression().integer(0));
  s.probe(100);
  s.endLoop(never);
  const int three = s.beginLoop(Expression().integer(3));
  s.probe(Expression().read(kLoopCounter));
  s.endLoop(three);
  const int endless = s.beginLoop(Expression().integer(-1));
  s.probe(Expression().read(kLoopCounter).integer(10).op('+'));
  const int stop = s.beginIf(counterIs(4));
  // Reached at counter 4, after the probe gave 14. The IF around it is still open, so leaving the
  // loop has to bring the IF depth back to 0 too.
  s.add(kLoopBreak);
  s.endIf(stop);
  s.endLoop(endless);
  s.add(kEnd);
  run(game);
  EXPECT_EQ((std::vector<int64_t>{1, 2, 3, 11, 12, 13, 14}), game.probeValues());
  EXPECT_EQ(0, mainTask(game).loopDepth);
  EXPECT_EQ(0, mainTask(game).ifDepth);
}

TEST(FlowCommandsTest, LoopBreakTwoAndLoopNext) {
  ScriptGame game;
  ScriptText& s = game.script();
  const int outer = s.beginLoop(Expression().integer(3));
  const int inner = s.beginLoop(Expression().integer(3));
  const int skip = s.beginIf(counterIs(2));
  // Pass 2 of the inner loop ends here, inside an open IF and before its probe. Pass 3 probes 3
  // and leaves both loops, which gives 1, 3, 200.
  s.add(kLoopNext);
  s.endIf(skip);
  s.probe(Expression().read(kLoopCounter));
  const int leave = s.beginIf(counterIs(3));
  s.add(kLoopBreak, {s.value(0, 2)});
  s.endIf(leave);
  s.endLoop(inner);
  s.probe(100);  // never: LOOPBREAK 2 leaves both loops
  s.endLoop(outer);
  s.probe(200);
  s.add(kEnd);
  run(game);
  EXPECT_EQ((std::vector<int64_t>{1, 3, 200}), game.probeValues());
  EXPECT_EQ(0, mainTask(game).loopDepth);
  EXPECT_TRUE(game.codes().empty());
}

TEST(FlowCommandsTest, IfRedoRetestsAndIfBreakLeaves) {
  ScriptGame game;
  game.integerVariable(1000);
  ScriptText& s = game.script();
  const int again = s.beginIf(Expression().read(1000).integer(3).op('<'));
  s.set(1000, Expression().read(1000).integer(1).op('+'));
  s.probe(Expression().read(1000));
  // Goes back to the condition, not just to the body: the variable climbs through 1, 2 and 3, then
  // 3 < 3 is false and the block closes.
  s.add(kIfRedo);
  s.endIf(again);
  const int outer = s.beginIf(Expression().integer(1));
  const int inner = s.beginIf(Expression().integer(1));
  s.add(kIfBreak, {s.value(0, 2)});
  s.probe(100);
  s.endIf(inner);
  s.probe(200);
  s.endIf(outer);
  s.probe(300);
  s.add(kEnd);
  run(game);
  EXPECT_EQ((std::vector<int64_t>{1, 2, 3, 300}), game.probeValues());
  EXPECT_EQ(0, mainTask(game).ifDepth);
}

TEST(FlowCommandsTest, BlocksThatAreNotOpen) {
  const struct {
    uint8_t id;
    uint32_t code;
  } cases[] = {{kCommandElse, 101300}, {kCommandIfEnd, 101300}, {kIfBreak, 101300},
               {kLoopBreak, 101300},  {kCommandLoopEnd, 108120}, {kReturn, 101300}};
  for (const auto& c : cases) {
    ScriptGame game;
    game.script().add(c.id);
    run(game);
    EXPECT_EQ(std::vector<uint32_t>{c.code}, game.codes()) << int(c.id);
  }
}

TEST(FlowCommandsTest, GosubFillsAndClearsItsSlotsAndReturnPassesValuesBack) {
  ScriptGame game;
  ScriptText& s = game.script();
  s.add(kCommandGosub, {s.text(0, "SUB"), s.value(1, 5), s.value(2, 6), s.value(4, 8)});
  // Argument 13 arrives in slot 3 of array 51 and argument 24 in slot 4 of array 52. Slots 2 and 4
  // of array 50 held 6 and 8 from the first call and must read 0 again.
  s.add(kCommandGosub, {s.text(0, "SUB"), s.value(1, 7), s.value(13, Expression().real(2.5), kValueReal),
                        s.text(24, "x")});
  // The second RETURN passed 7 + 100, so this reads 107 and not the 105 of the first call.
  s.probe(Expression().element(54, {1}));
  s.add(kEnd);
  game.label("SUB");
  for (int64_t slot = 1; slot <= 4; ++slot) {
    s.add(test::kProbeId, {s.value(0, Expression().element(50, {slot})),
                           s.value(1, Expression().element(52, {slot}), kValueString)});
  }
  s.probe(Expression().element(51, {3}).integer(10).op('*'), kValueReal);
  s.add(kReturn, {s.value(0, Expression().element(50, {1}).integer(100).op('+'))});
  run(game);
  std::vector<std::string> seen;
  for (const auto& p : game.probes()) seen.push_back(std::to_string(p.value) + p.text);
  EXPECT_EQ((std::vector<std::string>{"5", "6", "0", "8", "0", "7", "0", "0", "0x", "25", "107"}), seen);
  EXPECT_TRUE(game.codes().empty());
}

TEST(FlowCommandsTest, ReturnAtDepthZeroEndsATaskButNotSystem) {
  ScriptGame game;
  ScriptText& s = game.script();
  s.add(kTaskSet, {s.text(0, "t"), s.text(34, "T")});
  s.add(87, {s.value(0, 2)});
  s.add(79, {s.text(0, "t"), s.value(1, Expression().reference(1000)), s.value(2, 1)});
  // The variable starts at 5, so the 0 read here was written by command 79. The 1 probed before it
  // comes from the task, whose RETURN keeps its probe of 2 from running.
  s.probe(Expression().read(1000));
  s.add(kReturn);
  game.label("T");
  s.probe(1);
  s.add(kReturn);
  s.probe(2);
  game.integerVariable(1000, 5);
  run(game);
  EXPECT_EQ((std::vector<int64_t>{1, 0}), game.probeValues());
  EXPECT_EQ(std::vector<uint32_t>{101300}, game.codes());
}

TEST(FlowCommandsTest, GosubArgumentPastTheTenthSlotStops) {
  ScriptGame game;
  auto descriptors = game.commands.commands[kCommandGosub].arguments;
  // resize keeps the existing descriptors and adds numeric ones behind them, so that argument 35
  // has a descriptor when GOSUB meets it.
  descriptors.resize(40, {"extra", kArgumentNumeric, 0});
  game.define(kCommandGosub, "GOSUB", descriptors);
  ScriptText& s = game.script();
  s.add(kCommandGosub, {s.text(0, "SUB"), s.value(35, 1)});
  game.label("SUB");
  s.add(kEnd);
  run(game);
  EXPECT_EQ(std::vector<uint32_t>{900060}, game.codes());
}

TEST(FlowCommandsTest, LabelGetTellsWhetherALabelExists) {
  ScriptGame game;
  // A start value of 7 tells a written 0 from a variable left alone.
  game.integerVariable(1000, 7);
  game.integerVariable(1001, 7);
  game.integerVariable(1002, 7);
  ScriptText& s = game.script();
  const auto target = [&](uint16_t v) { return s.value(1, Expression().reference(v)); };
  s.add(kLabelGet, {s.text(0, "HERE"), target(1000), s.value(2, 1)});
  s.add(kLabelGet, {s.text(0, "NOWHERE"), target(1001), s.value(2, 1)});
  s.add(kLabelGet, {s.text(0, "HERE"), target(1002)});  // without the switch: nothing
  game.label("HERE");
  s.add(kEnd);
  run(game);
  EXPECT_EQ(1, game.integer(1000));
  EXPECT_EQ(0, game.integer(1001));
  EXPECT_EQ(7, game.integer(1002));
}

TEST(FlowCommandsTest, EndGivesItsCodeAsTheExitStatus) {
  ScriptGame game;
  // Placed while the script is still empty, so it marks the first command; run() is not used here.
  game.label("SYSTEM_START");
  ScriptText& s = game.script();
  s.add(87, {s.value(0, 2)});
  s.add(kEnd, {s.value(0, 3)});
  game.write();
  // An exit status belongs to a process, so the written folder is given to the program itself.
  const auto result = test::runProgram("tamsel", {"--headless", "--frames", "50", game.folder().path()});
  EXPECT_EQ(3, result.exitStatus) << result.standardError;
}

}  // namespace
}  // namespace tamsel
