// GOSUB and RETURN get handlers of their own when their body loads, LET of texts
// too, and conditions comparing a text with a literal a prepared form. Each script
// runs the three ways of all_ways.h, which must agree, also when the game declares
// the call's integer arguments raw instead of numeric.
#include <gtest/gtest.h>

#include <string>

#include "commands/all_ways.h"
#include "shared/command_ids.h"
#include "shared/message_codes.h"

namespace tamsel {
namespace {

using test::expectAllWaysAgree;
using test::GameRun;

// The message codes of a run.
std::vector<uint32_t> codesOf(GameRun& run) {
  std::vector<uint32_t> codes;
  for (const auto& m : run.runtime().errors.reported) codes.push_back(m.code);
  return codes;
}

// Declares the integer arguments of GOSUB and RETURN raw, as a game may.
void integersRaw(CommandDefinitionFile& definitions) {
  // GOSUB's argument 0 is the label and keeps its kind, so the integers start at 1. RETURN has no
  // label, and its integers start at 0.
  for (int d = 1; d <= 10; ++d) definitions.commands[kCommandGosub].arguments[d].kind = kArgumentRaw;
  for (int d = 0; d < 10; ++d) definitions.commands[kCommandReturn].arguments[d].kind = kArgumentRaw;
}

// Declares GOSUB's texts numeric: the shorter handler is not chosen for them.
void textsNumeric(CommandDefinitionFile& definitions) {
  for (int d = 21; d <= 30; ++d) definitions.commands[kCommandGosub].arguments[d].kind = kArgumentNumeric;
}

// Covers what a call must keep apart: several results, mixed kinds, a quoted label, and parameters
// that have to survive a nested call. SLOTS calls ONE with 7 and 8 and must still see its own 1
// and an empty second slot. DEEP does the same recursively.
const char* const kCalls = R"(
LOOP 5
  GOSUB *ADD sys_loopcounter (x * 2) (sys_loopcounter % 2)
  p1 += sys_result[1]
  p2 = sys_result[2] + sys_result[3]
LOOPEND
GOSUB *MIX 3 2.5 "ab"
p3 = sys_result[1]
r = sys_realresult[2]
GOSUB *SLOTS 1
p4 = sys_result[1] + sys_result[2] * 10
GOSUB *DEEP 6
p5 = sys_result[1]
GOSUB *"ONE"
GOSUB *MIX (0 - y) -1.5 (t + u)
GOTO *CALLS_DONE
*ADD
RETURN (sys_param[1] + sys_param[2]) sys_param[3]
*MIX
u = sys_strparam[3]
RETURN (sys_param[1] * 10) sys_realparam[2] (u + "c")
*SLOTS
GOSUB *ONE 7 8
RETURN sys_param[1] sys_param[2]
*ONE
RETURN
*DEEP
p6 = 100
IF sys_param[1] > 0
  GOSUB *DEEP (sys_param[1] - 1)
  p6 = sys_result[1] + sys_param[1]
IFEND
RETURN p6
*CALLS_DONE
)";

TEST(CallTextArrayTest, CallsPassParametersAndResults) {
  auto check = [](GameRun& run) {
    // x is 7, so the five passes add 1 to 5 plus 14 each, 85 in all.
    EXPECT_EQ(run.integer(1020), 1 + 2 + 3 + 4 + 5 + 5 * 14);
    // From the last pass: 5 % 2 is 1, and the third result, which ADD does not give, counts as 0.
    EXPECT_EQ(run.integer(1021), 1);
    EXPECT_EQ(run.integer(1022), 30);
    // 1 + 0 * 10. If the parameters of the inner call leaked out, this would be 7 + 8 * 10.
    EXPECT_EQ(run.integer(1023), 1);
    // The innermost call returns 100 and the six outer ones add their own parameter: 100 + 1 + 2 +
    // 3 + 4 + 5 + 6.
    EXPECT_EQ(run.integer(1024), 121);
    EXPECT_TRUE(run.runtime().errors.reported.empty());
  };
  expectAllWaysAgree("numeric integers", kCalls, check);
  expectAllWaysAgree("raw integers", kCalls, check, true, integersRaw);
  expectAllWaysAgree("numeric texts", kCalls, check, true, textsNumeric);
}

TEST(CallTextArrayTest, CallsThatFail) {
  struct Case {
    const char* name;
    const char* script;
    // Empty when the script must run without a report, as with a variable that names an existing
    // label.
    std::vector<uint32_t> codes;
  } cases[] = {
      {"recursion past the depth limit", "p1 = 0\n*R\np1 += 1\nGOSUB *R p1\n", {kNestingTooDeepCode}},
      {"a label named by a variable", "t = \"NOWHERE\"\nGOSUB t 1\n", {kUnknownLabelCode}},
      {"a label named by a variable that exists", "t = \"L\"\nGOSUB t 4\nEND\n*L\np1 = sys_param[1]\nRETURN\n", {}},
      {"a parameter outside its array", "GOSUB *L (a[3])\nEND\n*L\nRETURN\n", {kSubscriptRangeCode}},
      {"a result outside its array", "GOSUB *L\nEND\n*L\nRETURN 1 (a[-1])\n", {kSubscriptRangeCode}},
      {"a parameter slot outside its variable", "GOSUB *L 5\nEND\n*L\np1 = sys_param[11]\nRETURN\n",
       {kSubscriptRangeCode}},
      {"RETURN without a call", "RETURN 5\n", {kBlockNotOpenCode}},
  };
  for (const Case& c : cases) {
    auto check = [&](GameRun& run) { EXPECT_EQ(codesOf(run), c.codes) << c.name; };
    expectAllWaysAgree(c.name, c.script, check, false);
    // Runs again with raw integers, because the bad subscripts stand in exactly those arguments
    // and must give the same codes when they are evaluated another way.
    expectAllWaysAgree(c.name, c.script, check, false, integersRaw);
  }
}

TEST(CallTextArrayTest, TextsAssignedAppendedAndCompared) {
  expectAllWaysAgree("texts", R"(
t = ""
LOOP 10
  t += "ab"
  IF t == "abababab"
    p1 += 1
    t = ""
  IFEND
LOOPEND
IF "ab" + "ab" != t
  p2 = 1
IFEND
u += u
t = u
t += t
IF t != "xxxx"
  p3 = 1
IFEND
IF u == "xx"
  p4 = 1
IFEND
t = "a\\b\nc"
IF t == "a\\b\nc"
  p5 = 1
IFEND
t = ""
IF t == ""
  p6 = 1
IFEND
)",
                     [](GameRun& run) {
                       // Four appends make "abababab", so the text matches and is emptied in
                       // passes 4 and 8. The last two passes leave "abab", which is why the next
                       // comparison finds no difference.
                       EXPECT_EQ(run.integer(1020), 2);
                       // p2 and p3 stay 0 because their texts are equal. Appending u to itself
                       // turns "x" into "xx", and t, a copy of it appended to itself, becomes
                       // "xxxx"; both operands are the target, so the old text must be read before
                       // it is overwritten.
                       for (uint32_t p = 1021; p <= 1025; ++p) EXPECT_EQ(run.integer(p), p <= 1022 ? 0 : 1);
                       EXPECT_TRUE(run.runtime().errors.reported.empty());
                     });
}

// Texts up to 4095 bytes pass through the evaluator; a longer one is stored by an
// append, and the next use of it reports.
TEST(CallTextArrayTest, TextsAtTheirLimit) {
  // 2047 * 2 + 1 = 4095 bytes, the longest text that still passes. One more "d" gives 4096, so the
  // cases differ just in what touches the text next.
  const std::string build = "t = \"\"\nLOOP 2047\n  t += \"ab\"\nLOOPEND\nt += \"c\"\n";
  struct Case {
    const char* name;
    std::string script;
    std::vector<uint32_t> codes;
  } cases[] = {
      {"4095 bytes", build + "IF t != \"\"\n  p1 = 1\nIFEND\nt += \"\"\nu = t\n", {}},
      {"an append past the limit", build + "t += \"d\"\np1 = 1\n", {}},
      {"an append to a text past the limit", build + "t += \"d\"\nt += \"e\"\np1 = 1\n", {kMalformedCode}},
      {"a comparison past the limit", build + "t += \"d\"\nIF t == \"x\"\n  p1 = 1\nIFEND\n", {kMalformedCode}},
      {"a copy past the limit", build + "t += \"d\"\nu = t\np1 = 1\n", {kMalformedCode}},
      {"an arithmetic operator on a text", "LET target-=t value=\"a\"\n", {kWrongKindCode}},
  };
  for (const Case& c : cases) {
    expectAllWaysAgree(c.name, c.script, [&](GameRun& run) { EXPECT_EQ(codesOf(run), c.codes) << c.name; }, false);
  }
}

TEST(CallTextArrayTest, ArrayElementsReadAndWritten) {
  expectAllWaysAgree("arrays", R"(
LOOP 3
  a[sys_loopcounter - 1] = sys_loopcounter * 7
LOOPEND
LOOP 10
  p1 = p1 + a[sys_loopcounter % 3]
  p2 += a[(sys_loopcounter + x) % 3] * a[1]
LOOPEND
IF a[2] == 21
  p3 = 1
IFEND
p4 = a[x - 5]
)",
                     [](GameRun& run) {
                       // The array holds 7, 14 and 21. The counter starts at 1, so the ten reads
                       // go 14, 21, 7 three times and then 14 once more, 140 in all.
                       EXPECT_EQ(run.integer(1020), 14 + 21 + 7 + 14 + 21 + 7 + 14 + 21 + 7 + 14);
                       EXPECT_EQ(run.integer(1022), 1);
                       // x - 5 is 2, the last element.
                       EXPECT_EQ(run.integer(1023), 21);
                     });
  // Subscripts one past the end, below zero and far outside, in reads and in a write. No result is
  // given to check: the three ways just have to agree on what happens.
  for (const char* bad : {"p1 = a[3]\np2 = 1\n", "p1 = x + a[0 - 1]\np2 = 1\n", "a[5] = 1\np2 = 1\n"}) {
    expectAllWaysAgree(bad, bad, nullptr, false);
  }
}

}  // namespace
}  // namespace tamsel
