// Starting, changing, ending and inspecting script tasks, and the task state text.
#include <gtest/gtest.h>

#include "commands/task_state_text.h"
#include "graphics/node_tree.h"
#include "script/executor.h"
#include "support/script_game.h"

namespace tamsel {
namespace {

using test::Expression;
using test::ScriptGame;
using test::ScriptText;

// Assembles small scripts command by command, runs them for a fixed number of frames and compares
// what they leave: probe values in the order they were recorded, error codes, and fields of the
// live tasks. Variables, labels and commands have to be in place before start(), and frames() then
// gives the tasks their turns. SYSTEM_START acts as the controlling task, with waits that let the
// others reach a known point before it inspects or changes them. State texts travel from TASKGET
// through a string variable into TASKSET.
constexpr uint8_t kTaskSet = kCommandTaskSet;
constexpr uint8_t kTaskEnd = 78;
constexpr uint8_t kTaskGet = 79;
constexpr uint8_t kWait = 87;
constexpr uint8_t kEnd = 12;
// A string variable, which a test declares with textVariable before a script uses it. Besides
// state texts it receives the script names in TaskGetSelectors.
constexpr uint16_t kState = 1001;

// Null when no node matches, so callers assert the result before reading fields. The pointer leads
// to the task in the runtime, not to a snapshot.
ScriptTask* task(ScriptGame& game, const std::string& name) {
  TreeNode* node = findNode(game.runtime(), game.runtime().script.executor.taskRoot, name, kMatchNonGroup);
  return node ? node->payloadAs<ScriptTask>() : nullptr;
}

// TASKGET of `path` (empty: the running task) with `selector` into variable `into`.
void taskGet(ScriptText& s, const std::string& path, uint8_t selector, uint16_t into) {
  std::vector<ArgumentRecordData> records;
  if (!path.empty()) records.push_back(s.text(0, path));
  records.push_back(s.value(1, Expression().reference(into)));
  // What is asked for is chosen by the descriptor number itself; the 1 is merely the value given
  // to it.
  records.push_back(s.value(selector, 1));
  s.add(kTaskGet, records);
}

TEST(TaskCommandsTest, AStateTextMovesATasksControlStateIntoANewTask) {
  ScriptGame game;
  game.textVariable(kState);
  ScriptText& s = game.script();
  game.label("SYSTEM_START");
  s.add(kTaskSet, {s.text(0, "a"), s.text(34, "A")});
  s.add(kWait, {s.value(0, 3)});
  taskGet(s, "a", 19, kState);
  s.add(kTaskSet, {s.text(0, "b"), s.text(34, "B"), s.value(35, Expression().read(kState), kValueString)});
  s.add(kWait, {s.value(0, 1000)});
  // "a": a call, an IF and a loop open, waiting inside the loop.
  game.label("A");
  s.add(kCommandGosub, {s.text(0, "SUB")});
  game.label("SUB");
  s.beginIf(Expression().integer(1));
  // Ten turns outlast the four frames run, so the loop is still open in both tasks when they are
  // compared.
  const int loop = s.beginLoop(Expression().integer(10));
  s.probe(Expression().read(48));
  s.add(kWait, {s.value(0, 1)});
  s.endLoop(loop);
  // Nothing but END stands here, so "b" can record a probe only if the state text takes it away
  // from its entry label and into the loop.
  game.label("B");
  s.add(kEnd);
  ASSERT_TRUE(game.start());
  game.frames(4);
  EXPECT_TRUE(game.codes().empty());

  std::vector<std::string> seen;
  for (const auto& p : game.probes()) seen.push_back(p.task + std::to_string(p.value));
  // "a" counts 1, 2, 3 in the first three frames. SYSTEM wakes in the fourth and copies it at 3,
  // so "b" carries on to 4, and "a" reaches its own 4 in the same frame.
  EXPECT_EQ((std::vector<std::string>{"a1", "a2", "a3", "b4", "a4"}), seen);
  const ScriptTask* a = task(game, "a");
  const ScriptTask* b = task(game, "b");
  ASSERT_TRUE(a && b);
  // Equal because "a" has also moved on by one turn since the copy: both now stand at count 4 in
  // the same wait.
  EXPECT_EQ(encodeTaskState(game.runtime(), *a), encodeTaskState(game.runtime(), *b));
  EXPECT_EQ(a->pc, b->pc);
  EXPECT_EQ(1, b->ifDepth);
  EXPECT_EQ(1, b->callDepth);
  EXPECT_EQ(1, b->loopDepth);
  // Levels are counted from 1, so with a depth of 1 the open level is at index 1.
  EXPECT_EQ(4, b->loopLevels[1].counter);
  EXPECT_EQ(10, b->loopLevels[1].limit);
  EXPECT_EQ(a->callLevels[1].returnIndex, b->callLevels[1].returnIndex);
  EXPECT_EQ(a->ifLevels[1].end, b->ifLevels[1].end);
}

TEST(TaskCommandsTest, DamagedStateTextsStopCleanly) {
  ScriptGame names;  // for encoding a sound text to cut up
  // Kept apart from the digits that follow: in a single literal, "\x08aa" would take both a's as
  // further hex digits of the escape.
  const std::string head = "\x01\x02\x03\x04\x05\x06\x07\x08";
  // IF depth 0, reserved, call depth 0, loop depth 0, reserved, mark, pc, name length 8, name.
  const std::string sound = head + "aa" + "aa" + "aa" + "aa" + "aa" + "aaaaaaaa" + "aaaaaaaa" + "aaaaaaai" + "main.tms";
  // Numbers use the letters a to p for 0 to 15, high digit first: "ea" is 4 * 16 = 64, "eb" is 65,
  // and q lies just past the digits. The cuts rely on fixed offsets: head at 0 to 7, IF depth at
  // 8, loop depth at 14, mark at 18, and the name in the last 8 characters.
  const struct {
    std::string text;
    // 0 means the text is accepted, and the loop turns it into an empty list of codes. A
    // well-formed text naming an unknown script has a code of its own, 102130 instead of 900000.
    uint32_t code;
  } cases[] = {
      {sound, 0},
      {sound.substr(0, sound.size() - 1), 900000},             // cut off in the name
      {sound.substr(0, 20), 900000},                            // cut off in the numbers
      {"x" + sound.substr(1), 900000},                          // wrong head
      {head + "ea" + sound.substr(10), 900000},                 // IF depth 64
      {head + "aa" + "aa" + "aa" + "eb" + sound.substr(16), 900000},  // LOOP depth 65
      {head + "aq" + sound.substr(10), 900000},                 // not a digit letter
      {head + "aa" + "aa" + "ab" + "aa" + "aa" + "aaaaaaaa" + "aaaaaaab" + sound.substr(18), 900000},  // return script 1
      {sound.substr(0, sound.size() - 8) + "MAIN.TMS", 0},      // names compare without case
      {sound.substr(0, sound.size() - 8) + "mein.tms", 102130},
  };
  for (const auto& c : cases) {
    ScriptGame game;
    game.textVariable(kState, c.text);
    ScriptText& s = game.script();
    game.label("SYSTEM_START");
    s.add(kTaskSet, {s.text(0, "t"), s.text(34, "T"), s.value(35, Expression().read(kState), kValueString)});
    s.add(kEnd);
    game.label("T");
    s.add(kEnd);
    ASSERT_TRUE(game.start());
    game.frames(1);
    const std::vector<uint32_t> expected = c.code ? std::vector<uint32_t>{c.code} : std::vector<uint32_t>{};
    EXPECT_EQ(expected, game.codes()) << c.text;
  }
}

TEST(TaskCommandsTest, PriorityOperatorsEnabledAndRunning) {
  ScriptGame game;
  game.integerVariable(1000);
  ScriptText& s = game.script();
  game.label("SYSTEM_START");
  // Applies one operator and probes the result, so each call starts from the priority the one
  // before left. Operators 0 to 4 set, add, subtract, multiply and divide.
  const auto priority = [&](int64_t value, uint8_t op) {
    ArgumentRecordData record = s.value(3, value);
    record.assignOperator = op;
    s.add(kTaskSet, {s.text(0, "t"), record});
    taskGet(s, "t", 5, 1000);
    s.probe(Expression().read(1000));
  };
  s.add(kTaskSet, {s.text(0, "t"), s.value(3, 5), s.text(34, "T"), s.value(1, 0)});
  taskGet(s, "t", 5, 1000);
  s.probe(Expression().read(1000));
  priority(10, 2);  // 5 - 10 -> 1
  priority(3, 3);   // 1 * 3
  priority(0, 4);   // / 0: unchanged
  priority(4, 1);   // + 4
  // Integer division: 7 / 2 gives 3.
  priority(2, 4);   // / 2
  // A plain set keeps the negative value, whereas the subtraction above was brought up to 1.
  priority(-9, 0);  // set
  s.add(kWait, {s.value(0, 3)});
  // Argument 1 is now on but argument 2 is off, so "t" must stay idle. If it ran during the
  // following wait, its probe would carry an earlier frame than the 7 expected below.
  s.add(kTaskSet, {s.text(0, "t"), s.value(1, 1), s.value(2, 0)});
  s.add(kWait, {s.value(0, 3)});
  s.add(kTaskSet, {s.text(0, "t"), s.value(2, 1)});
  s.add(kWait, {s.value(0, 1)});
  s.add(kEnd);
  game.label("T");
  s.probe(100);
  s.add(kEnd);
  ASSERT_TRUE(game.start());
  game.frames(12);
  EXPECT_EQ((std::vector<int64_t>{5, 1, 3, 3, 7, 3, -9, 100}), game.probeValues());
  EXPECT_EQ(7u, game.probes().back().frame);  // the turn after SYSTEM set it running
}

TEST(TaskCommandsTest, TaskErrors) {
  const struct {
    uint8_t id;
    const char* path;
    // Whether argument 34 is passed. Without it TASKSET can only change an existing task, which is
    // why "nobody" gives 101400 while the new "t" with a label succeeds.
    bool label;
    uint32_t code;
  } cases[] = {
      {kTaskSet, "g/", true, 101293}, {kTaskSet, "nobody", false, 101400}, {kTaskSet, "x/y", true, 100230},
      {kTaskSet, "t", true, 0},       {kTaskEnd, "SYSTEM", false, 101420}, {kTaskEnd, "", false, 101420},
      {kTaskEnd, "nobody", false, 101400}, {kTaskEnd, "g/", false, 100230},
      {kTaskSet, "", true, 0},        {kTaskGet, "nobody", false, 0},
  };
  for (const auto& c : cases) {
    ScriptGame game;
    game.integerVariable(1000);
    ScriptText& s = game.script();
    game.label("SYSTEM_START");
    std::vector<ArgumentRecordData> records;
    // An empty path leaves the argument out, so the command applies to the running task. That is
    // SYSTEM here, hence TASKEND gives the same 101420 as when SYSTEM is named.
    if (*c.path) records.push_back(s.text(0, c.path));
    if (c.label) records.push_back(s.text(34, "T"));
    if (c.id == kTaskGet) records.push_back(s.value(1, Expression().reference(1000)));
    s.add(c.id, records);
    s.add(kEnd);
    game.label("T");
    s.add(kEnd);
    ASSERT_TRUE(game.start());
    game.frames(1);
    const std::vector<uint32_t> expected = c.code ? std::vector<uint32_t>{c.code} : std::vector<uint32_t>{};
    EXPECT_EQ(expected, game.codes()) << int(c.id) << " " << c.path;
  }
}

TEST(TaskCommandsTest, EndingTasks) {
  ScriptGame game;
  // Starts at 9 so that the 0 probed later must have been written by TASKGET for the ended task.
  game.integerVariable(1000, 9);
  ScriptText& s = game.script();
  game.label("SYSTEM_START");
  s.add(kTaskSet, {s.text(0, "other"), s.text(34, "LOOP")});
  s.add(kTaskSet, {s.text(0, "self"), s.text(34, "SELF")});
  s.add(kWait, {s.value(0, 2)});
  s.add(kTaskEnd, {s.text(0, "other")});
  s.probe(1);  // ending another task goes on
  taskGet(s, "self", 2, 1000);
  s.probe(Expression().read(1000));
  s.add(kEnd);
  game.label("LOOP");
  const int loop = s.beginLoop(Expression().integer(-1));
  s.probe(50);
  s.add(kWait, {s.value(0, 1)});
  s.endLoop(loop);
  game.label("SELF");
  s.add(kTaskEnd);
  // Must not be recorded: TASKEND without a path stops the calling task on the spot.
  s.probe(99);
  ASSERT_TRUE(game.start());
  game.frames(5);
  // "other" gets two turns during SYSTEM's two-frame wait, hence two 50s, and is ended before its
  // third.
  EXPECT_EQ((std::vector<int64_t>{50, 50, 1, 0}), game.probeValues());
  EXPECT_TRUE(game.codes().empty());
}

TEST(TaskCommandsTest, TaskGetSelectors) {
  ScriptGame game;
  game.integerVariable(1000);
  game.textVariable(kState);
  // Becomes script 1, after main.tms at index 0, and has to be registered before script(1) and its
  // label are used below.
  game.scriptNames.push_back("sub.tms");
  ScriptText& s = game.script();
  game.label("SYSTEM_START");
  s.add(kTaskSet, {s.text(0, "t"), s.text(34, "T")});
  s.add(kWait, {s.value(0, 2)});
  // The expected list below follows this order. Selectors 6 and 9 are left out because they answer
  // with text and need the string variable.
  for (uint8_t selector : {2, 3, 4, 5, 7, 8, 10, 11, 16, 17, 18}) {
    taskGet(s, "t", selector, 1000);
    s.probe(Expression().read(1000));
  }
  for (uint8_t selector : {6, 9}) {
    taskGet(s, "t", selector, kState);
    s.add(test::kProbeId, {s.value(0, 0), s.value(1, Expression().read(kState), kValueString)});
  }
  taskGet(s, "", 8, 1000);  // the running task: the line of this very command
  // Reads the line of the command added last, so nothing may be added between taskGet and this.
  const uint32_t ownLine = s.body.commands.back().line;
  s.probe(Expression().read(1000));
  s.add(kEnd);
  game.label("T");
  s.add(kCommandGosub, {s.text(0, "SUB")});
  const uint32_t callLine = s.body.commands.back().line;
  ScriptText& sub = game.script(1);
  game.label("SUB", 1);
  sub.beginIf(Expression().integer(1));
  // Holds "t" inside the call and the open IF well past SYSTEM's questions in the third frame.
  sub.add(kWait, {sub.value(0, 100)});
  ASSERT_TRUE(game.start());
  game.frames(3);
  std::vector<std::string> seen;
  // A probe without text is shown by its number, so a text selector that answered nothing would
  // appear as "0".
  for (const auto& p : game.probes()) seen.push_back(p.text.empty() ? std::to_string(p.value) : p.text);
  // t waits in script 1 at its second command (line 2), called from script 0.
  EXPECT_EQ((std::vector<std::string>{"1", "1", "1", "1", "1", "2", "0", std::to_string(callLine), "1", "1", "0",
                                      "sub.tms", "main.tms", std::to_string(ownLine)}),
            seen);
  EXPECT_TRUE(game.codes().empty());
}

}  // namespace
}  // namespace tamsel
