// LET and IF get handlers chosen per command when their body loads, and most
// expressions a prepared form. Every script here runs the three ways of
// all_ways.h, which must agree.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "commands/all_ways.h"
#include "script/script_task.h"

namespace tamsel {
namespace {

using test::expectAllWaysAgree;
using test::GameRun;
using test::replaceAll;

// Feeds LET and IF scripts to expectAllWaysAgree, which runs them in the three ways and compares
// the outcomes. Some tests ask for agreement alone; others add a check with worked-out numbers,
// since three ways could also agree on a wrong result. The checks read variables by number and
// rest on the values a game starts with: x is 7, y is -3 and big is the largest 64-bit integer. v0
// and its followers sit from 1010 on, p1 and its followers from 1020.
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();

// Every assignment operator, each into its own target, with one value expression.
std::string everyOperator(const std::string& value) {
  // Separate targets keep one result out of the next statement, unless the value itself reads a
  // target, as v1 % 5 does. The letter E may stand in a line just where the value belongs, because
  // replaceAll would swap it elsewhere too.
  const char* const statements[] = {"v0 = E", "v1 += E", "v2 -= E", "v3 *= E", "v4 /= E",
                                    "v5 %= E", "v6 &= E", "v7 |= E", "v8 ^= E"};
  std::string script;
  for (const char* s : statements) script += replaceAll(s, "E", value) + "\n";
  return script;
}

TEST(InstanceHandlerTest, LetWithEveryOperatorAndValueShape) {
  // No results are written down, so this shows agreement and not correctness. The list includes
  // overflow, as in big * 3, and zero divisors, as in y / 0 and x / (0 + 0).
  const char* const values[] = {
      // A variable with a constant.
      "y + 5", "y - 5", "y * -4", "y / 2", "y % 2", "y / 0", "y % 0", "x == 7", "x != 7", "x < 8", "x >= 8",
      "y && 1", "y || 0", "y & 6", "y | 8", "y ^ 5", "big + 1", "big * 3", "1 + y", "2 * y", "8 < x",
      // A read alone, and chains.
      "x", "y", "7", "1000 - x", "3 - y - x", "x - y", "y * 3 % 7 + x", "-y * x", "-x + 1", "y * x / 2 - 1",
      "x % y", "v1 % 5", "v1 / y", "v1 % -5", "x / (0 + 0)", "big + x + x", "1 - big - 3", "x - 0 - y * 2",
      "x == y + 10", "x != y", "x < y", "x > y", "x <= 7 + 0", "x >= y * 2", "x && y - 1", "x || y",
      "x & y * 5", "x | y", "x ^ y", "5 - y * 2", "5 < y * 2", "5 <= x - 2", "-(x + y)", "y * 2 + 1 && 0",
      // Everything else: arrays, operands that are not leaves, system variables.
      "a[1] + y", "(y + 1) * (x - 2)", "x / (y + 3)", "x % (y * 2)", "x - (y * 2)", "a[y + 5] * x",
      "sys_lastkey + x", "sys_999 - 1000", "x + sys_999", "(x + (y * (x - (y + 1))))", "a[5] + 1", "a[-1] - 1",
  };
  for (const char* value : values) expectAllWaysAgree(value, everyOperator(value));
}

TEST(InstanceHandlerTest, LetComputesTheExpectedValues) {
  struct Case {
    const char* statement;
    uint32_t variable;
    // Worked by hand: y * 3 % 7 + x is -9 % 7 + 7 = -2 + 7 = 5, as the remainder takes the
    // dividend's sign. v1 starts at -17, and -17 / -3 truncates to 5. The largest integer plus 1
    // wraps to kMin, and times 2 it wraps to -2.
    int64_t expected;
  } cases[] = {
      {"v0 = big + 1", 1010, kMin},
      {"v0 = 1000 - x", 1010, 993},
      {"v0 = 3 - y - x", 1010, -1},
      {"v0 = x - (y * 2)", 1010, 13},
      {"v0 = -y * x", 1010, 21},
      {"v1 %= 5", 1011, -2},
      {"v1 %= -5", 1011, -2},
      {"v1 /= y", 1011, 5},
      {"v0 /= 0", 1010, 7},
      {"v0 %= x - 7", 1010, 7},
      {"v2 += 1", 1012, kMin},
      {"v2 *= x - 5", 1012, -2},
      {"v0 = 8 < x", 1010, 0},
      {"v0 = 5 <= x - 2", 1010, 1},
      {"v0 = y * 3 % 7 + x", 1010, 5},
      {"v0 = a[1] + y", 1010, 2},
  };
  for (const Case& c : cases) {
    expectAllWaysAgree(c.statement, std::string(c.statement) + "\n",
                        [&](GameRun& run) { EXPECT_EQ(run.integer(c.variable), c.expected) << c.statement; });
  }
}

TEST(InstanceHandlerTest, LetReadingTheLoopCounter) {
  expectAllWaysAgree("loop counter", R"(
v0 = sys_loopcounter + 1
LOOP 4
  v1 += sys_loopcounter * 10
  v2 = sys_loopcounter
  v3 = 100 - sys_loopcounter
  LOOP 2
    v4 += sys_loopcounter
  LOOPEND
  v5 = sys_loopcounter + x * 2
LOOPEND
v6 = sys_loopcounter
)",
                      [](GameRun& run) {
                        // v1 starts at -17. The 20, 30 and 40 are added after the inner loop has
                        // run, so the outer counter must survive it.
                        EXPECT_EQ(run.integer(1011), -17 + 10 + 20 + 30 + 40);
                        EXPECT_EQ(run.integer(1012), 4);
                        // v4 starts at 17 and gains 1 + 2 = 3 from the inner loop in each of 4
                        // outer passes, which makes 29.
                        EXPECT_EQ(run.integer(1014), 17 + 4 * 3);
                      });
}

TEST(InstanceHandlerTest, LetOnVariablesThatAreNotIntegerScalars) {
  // Handlers are chosen when the body loads, but REALDEF, STRDEF and INTDEF change a variable's
  // kind while the script runs, so a choice made for an integer must still cope afterwards. In the
  // scripts that stop at a text, the closing v7 = 1 is there to expose a way that ran on.
  struct Case {
    const char* name;
    const char* script;
  } cases[] = {
      {"real and text targets", "r = 7 / 2\nr -= x * 2\nLET target+=t value=x + 1\nLET target=t value=x\n"},
      {"text target with an arithmetic operator", "LET target-=t value=x + 1\n"},
      {"array element targets", "a[1] = y * 2\na[2] += x - 1\na[3] = 1\n"},
      {"system variable targets", "sys_lastkey = x + 6\nsys_os = 1\n"},
      // Integer arithmetic on r, on t and on $1500, which has no record.
      {"reads of a real and a text", "LET target=v0 value={1 480300 24EC03}\nLET target=v1 value={1 480300 24ED03}\n"},
      {"read of a variable without a record", "LET target=v0 value={1 480300 24DC05}\n"},
      {"a variable that became a real",
       "REALDEF variable=y value=2.5\nv0 = y + 1\nv1 = 1000 - y\nv2 = y * (x + 1)\nv3 = y\nv4 = x * 2 - y\n"},
      // Each of these stops at the text.
      {"a variable that became a text, read alone", "STRDEF variable=x value=\"5\"\nv6 = x\nv7 = 1\n"},
      {"a variable that became a text, in a pair", "STRDEF variable=x value=\"5\"\nv4 = x + 1\nv7 = 1\n"},
      {"a variable that became a text, in a chain", "STRDEF variable=x value=\"5\"\nv5 = 3 - x * 2\nv7 = 1\n"},
      {"a variable that became a text, as an operand", "STRDEF variable=x value=\"5\"\nv5 = y * 2 - x\nv7 = 1\n"},
      {"targets that change kind",
       "REALDEF variable=v0 value=1.5\nv0 += 2\nv0 *= x + 1\n"
       "STRDEF variable=v1 value=\"ab\"\nv1 += 3\nv1 = x * 2\nv1 -= 1\n"},
      {"a scalar that became an array", "INTDEF variable=y[3] value=4\nv0 = y + 1\nv1 = 1 - y\ny += 2\n"},
  };
  for (const Case& c : cases) expectAllWaysAgree(c.name, c.script, nullptr, false);
}

// Which comparisons of 7 with 6, 7 and 8 hold.
struct Comparison {
  const char* op;
  std::function<bool(int64_t, int64_t)> holds;
};

const Comparison kComparisons[] = {
    {"==", [](int64_t a, int64_t b) { return a == b; }}, {"!=", [](int64_t a, int64_t b) { return a != b; }},
    {"<", [](int64_t a, int64_t b) { return a < b; }},   {">", [](int64_t a, int64_t b) { return a > b; }},
    {"<=", [](int64_t a, int64_t b) { return a <= b; }}, {">=", [](int64_t a, int64_t b) { return a >= b; }},
};

TEST(InstanceHandlerTest, IfWithEveryComparisonAndBlockShape) {
  for (const Comparison& c : kComparisons) {
    // replaceAll swaps OP wherever it occurs, so this template must not contain words such as
    // LOOP.
    const std::string script = replaceAll(R"(
IF x OP 6
  p1 = 1
IFEND
IF x OP 7
  p2 = 1
ELSE
  p2 = 2
IFEND
IF x OP 8
  p3 = 1
ELSEIF y OP -3
  p3 = 2
ELSE
  p3 = 3
IFEND
IF 7 OP x
  p4 = 1
IFEND
IF y * 2 OP -6
  p5 = 1
ELSE
  p5 = 2
IFEND
IF 1000 - x OP 993
  p6 = 1
IFEND
IF a[1] OP (x - 2) * 1
  p7 = 1
IFEND
)",
                                          "OP", c.op);
    expectAllWaysAgree(c.op, script, [&](GameRun& run) {
      EXPECT_EQ(run.integer(1020), c.holds(7, 6) ? 1 : 0);
      EXPECT_EQ(run.integer(1021), c.holds(7, 7) ? 1 : 2);
      // The six operators reach all three branches. !=, < and <= hold for 7 and 8 and give 1; ==
      // and >= fail there but hold for -3 and -3 and give 2; > fails both times and gives 3.
      EXPECT_EQ(run.integer(1022), c.holds(7, 8) ? 1 : c.holds(-3, -3) ? 2 : 3);
      EXPECT_EQ(run.integer(1023), c.holds(7, 7) ? 1 : 0);
      EXPECT_EQ(run.integer(1024), c.holds(-6, -6) ? 1 : 2);
      EXPECT_EQ(run.integer(1025), c.holds(993, 993) ? 1 : 0);
      EXPECT_EQ(run.integer(1026), c.holds(5, 5) ? 1 : 0);
      ASSERT_NE(run.mainTask(), nullptr);
      EXPECT_EQ(run.mainTask()->ifDepth, 0);
    });
  }
}

TEST(InstanceHandlerTest, IfNestingAndLeavingBlocks) {
  struct Case {
    const char* name;
    const char* script;
    // TASKGET ifdepth samples the depth within a block: in the first case p2 is 1 in the outer IF,
    // p3 is 3 two blocks further in, p4 is 2 in the ELSEIF branch and p5 is 0 at the end. In the
    // loop case LOOPNEXT cuts pass 2 short and LOOPBREAK pass 5, so p3 is 8, while p4 sums depths
    // that must be 0. In the IFREDO case five passes take a[0] from 5 to 10.
    std::vector<int64_t> expected;  // p1.. afterwards
  } cases[] = {
      {"nested", R"(
IF x > 0
  IF y > 0
    p1 = 1
  IFEND
  TASKGET ifdepth result=p2
  IF y < 0
    IF x == 7
      TASKGET ifdepth result=p3
    IFEND
  ELSE
    p4 = 1
  IFEND
  IF x == 6
  ELSEIF x == 7
    TASKGET ifdepth result=p4
  IFEND
IFEND
TASKGET ifdepth result=p5
)",
       {0, 1, 3, 2, 0}},
      {"false IFs inside loops", R"(
LOOP 6
  IF sys_loopcounter == 2
    LOOPNEXT
  IFEND
  IF x > 100
    p1 = 99
  IFEND
  IF sys_loopcounter == 4
    IF y < 0
      IF x < 0
      IFEND
      IFBREAK levels=2
      p2 = 99
    IFEND
    p2 = 98
  IFEND
  IF sys_loopcounter == 5
    IF y > 0
    IFEND
    LOOPBREAK
  IFEND
  p3 += sys_loopcounter
  TASKGET ifdepth result=p6
  p4 += p6
LOOPEND
TASKGET ifdepth result=p5
TASKGET loopdepth result=p6
)",
       {0, 0, 1 + 3 + 4, 0, 0, 0}},
      {"false IF ends the script's turn where it waits", R"(
LOOP 3
  IF x > 100
  IFEND
  p1 += 1
  WAIT frames=1
LOOPEND
)",
       {3}},
      // The array element, assigned the general way, bounds the passes whatever
      // the handlers do.
      {"IFREDO until the condition is false", R"(
IF p1 < 5
  a[0] += 1
  p1 += 1
  IF a[0] < 20
    IFREDO levels=2
  IFEND
IFEND
TASKGET ifdepth result=p2
p3 = a[0]
)",
       {5, 0, 10}},
      {"END inside IFs", R"(
IF x == 7
  IF y == 5
    p1 = 1
  ELSE
    END code=3
  IFEND
IFEND
)",
       {0}},
  };
  for (const Case& c : cases) {
    expectAllWaysAgree(c.name, c.script, [&](GameRun& run) {
      // Entry i belongs to variable 1020 + i, and variables past the end of the list are not
      // checked here.
      for (size_t i = 0; i < c.expected.size(); ++i) {
        EXPECT_EQ(run.integer(static_cast<uint32_t>(1020 + i)), c.expected[i]) << "p" << i + 1;
      }
    });
  }
}

// A GOTO into an IF block takes the task's IF depth from the label and the
// level from what the last IF at that depth left: a false IF that skipped its
// block closed its level as IFEND does.
TEST(InstanceHandlerTest, FalseIfLeavesItsLevelClosed) {
  // LOOPBREAK leaves the first IF without reaching its IFEND, so the false IF after the loop is
  // the last to use level 1 before the GOTO. The jump passes over IF x < 0 and lands inside its
  // block, where the long WAIT holds the script while depth and level are read.
  expectAllWaysAgree("goto into a block", R"(
LOOP 1
  IF x == 7
    LOOPBREAK
  IFEND
LOOPEND
IF x > 100
IFEND
GOTO *INSIDE
IF x < 0
*INSIDE
  p1 = 1
  WAIT frames=1000
IFEND
)",
                      [](GameRun& run) {
                        const ScriptTask* task = run.mainTask();
                        ASSERT_NE(task, nullptr);
                        EXPECT_EQ(run.integer(1020), 1);
                        EXPECT_EQ(task->ifDepth, 1);
                        // The jump sets the depth to 1 without running an IF, so this 0 is what
                        // the false IF left behind.
                        EXPECT_EQ(task->ifLevels[1].end, 0);
                      });
}

TEST(InstanceHandlerTest, IfOnVariablesThatAreNotIntegerScalars) {
  // y turns from -3 into 2.5, a text or an array after the handlers were chosen. p1 to p3 record
  // the branches taken, and the three ways have to take the same ones.
  struct Case {
    const char* name;
    const char* script;
  } cases[] = {
      {"real and text", "IF r > 2\n  p1 = 1\nIFEND\nIF i(t) == 12\n  p2 = 1\nIFEND\n"},
      {"a variable that became a real",
       "REALDEF variable=y value=2.5\nIF y > 2\n  p1 = 1\nIFEND\nIF y * 2 == 5\n  p2 = 1\nIFEND\n"
       "IF y + (x * 0) == 2\n  p3 = 1\nIFEND\n"},
      {"a variable that became a text",
       "STRDEF variable=y value=\"9\"\nIF y > 2\n  p1 = 1\nIFEND\nIF 10 - y < 5\n  p2 = 1\nELSE\n  p2 = 2\nIFEND\n"},
      {"a variable that became an array", "INTDEF variable=y[2] value=4\nIF y == 4\n  p1 = 1\nIFEND\n"},
      {"an element outside its array", "IF a[3] == 5\n  p1 = 1\nELSE\n  p1 = 2\nIFEND\n"},
  };
  for (const Case& c : cases) expectAllWaysAgree(c.name, c.script, nullptr, false);
}

// The task's IF depth passes 63 inside a subroutine called 40 levels deep, so
// that no block of the source nests deeper than the assembler allows.
TEST(InstanceHandlerTest, IfNestedTooDeep) {
  auto nested = [](int levels, const std::string& inside) {
    std::string text;
    for (int i = 0; i < levels; ++i) text += "IF x > 0\n";
    text += inside;
    for (int i = 0; i < levels; ++i) text += "IFEND\n";
    return text;
  };
  // 40 IFs are open at the GOSUB and the subroutine adds 23, which makes 63. The WAIT keeps the
  // script from running on into *SUB once the call has returned.
  const std::string caller = nested(40, "GOSUB *SUB\n") + "p2 = 1\nWAIT frames=1000\n*SUB\n";
  struct Case {
    const char* name;
    std::string innermost;
    // The condition makes no difference: a false 64th IF fails just like a true one.
    bool tooDeep;
  } cases[] = {
      {"63 levels", "p1 = 1\n", false},
      {"a true 64th level", "IF x == 7\np1 = 1\nIFEND\n", true},
      {"a false 64th level", "IF x < 0\nIFEND\np1 = 1\n", true},
      {"a chain at the 64th level", "IF x * 2 - 1 > 0\nIFEND\np1 = 1\n", true},
      {"a general condition at the 64th level", "IF a[x - 6] > 0\nIFEND\np1 = 1\n", true},
  };
  for (const Case& c : cases) {
    expectAllWaysAgree(c.name, caller + nested(23, c.innermost) + "RETURN\n", [&](GameRun& run) {
      EXPECT_EQ(run.integer(1020), c.tooDeep ? 0 : 1);
      // Set after the return and the caller's 40 IFENDs, so a 1 shows that the whole nest was left
      // in order.
      EXPECT_EQ(run.integer(1021), c.tooDeep ? 0 : 1);
      EXPECT_EQ(run.runtime().app.stop, c.tooDeep);
    });
  }
}

}  // namespace
}  // namespace tamsel
