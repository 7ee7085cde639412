// Assignments: a scalar integer target takes a shorter way than an array element
// or a target of another kind; both must give the same values and messages.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "script/compiled_state.h"
#include "script/system_variables.h"
#include "script/variable_store.h"
#include "support/assembled_game.h"

namespace tamsel {
namespace {

using test::AssembledGame;

// Runs one assignment per game and compares the stored value and the reported codes with a table.
// The first test writes its statements with X as a placeholder and runs them against both the
// scalar x and the element a[0]; the second covers real, text and system targets, with a check
// function per row. Both build on these declarations, where x and a[0] start with the same 7 so
// that one expected value serves for both. Values are read back by the number after the @.
const char* const kDeclarations = R"(
global int x @1000 = 7
global int a[1] @1001 = 7
global int y @1002 = -3
global real r @1003 = 2.75
global str t @1004 = "12"
global int big @1005 = 0x7FFFFFFFFFFFFFFF
*SYSTEM_START
)";

// The search resumes behind the inserted text, so a replacement that itself contains from is not
// replaced again. from must not be empty, since an empty string would match without end.
std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

TEST(LetAssignmentTest, ScalarIntegerTargetsAgreeWithArrayElements) {
  const int64_t kMin = std::numeric_limits<int64_t>::min();
  // Integers wrap: big * X is 7 * (2^63 - 1), which modulo 2^64 is 2^63 - 7, the maximum less 6. A
  // compound division by zero leaves the 7 in place, while 1 / 0 inside an expression counts as 0,
  // so 1 / 0 + 3 gives 3.
  struct Case {
    const char* statement;  // X stands for the target
    int64_t expected;
    std::vector<uint32_t> codes;
  } cases[] = {
      {"X = 5", 5, {}},
      {"X += y * 2", 1, {}},
      {"X -= 10", -3, {}},
      {"X *= -2", -14, {}},
      {"X /= 2", 3, {}},
      {"X /= 0", 7, {}},
      {"X /= y + 3", 7, {}},
      {"X %= 4", 3, {}},
      {"X %= y", 1, {}},
      {"X %= 0", 7, {}},
      {"X &= 6", 6, {}},
      {"X |= 8", 15, {}},
      {"X ^= 5", 2, {}},
      {"X = big + 1", kMin, {}},
      {"X = big * X", std::numeric_limits<int64_t>::max() - 6, {}},
      {"X = -X * X", -49, {}},
      {"X = 7 / 2 + X % 4", 6, {}},
      {"X = 1 / 0 + 3", 3, {}},
      {"X = 3 > 2 && y < 0", 1, {}},
      {"X = sys_999 - 1000", -1, {}},
      {"LET target+=X value={3 42010005}", 12, {}},  // 5, written as text-typed integer arithmetic
      {"X = r * 2", 5, {}},  // real arithmetic
      {"X += r", 9, {}},
      {"X = i(t) + 1", 13, {}},  // reads a text
      {"LET target=X value={1 480300 24DC05}", 7, {108010}},  // reads $1500, which has no record
  };
  for (const Case& c : cases) {
    for (const char* target : {"x", "a[0]"}) {
      const std::string statement = replaceAll(c.statement, "X", target);
      AssembledGame game(kDeclarations + statement + "\nWAIT frames=100\n");
      EXPECT_EQ(game.run(2), c.codes.empty()) << statement;
      EXPECT_EQ(game.codes(), c.codes) << statement;
      EXPECT_EQ(target[0] == 'x' ? game.integer(1000) : game.integer(1001, 0), c.expected) << statement;
      EXPECT_EQ(game.integer(1002), -3) << statement;

      // Every value written for the scalar has a prepared form, so the scalar
      // target always tries the short way first.
      const ScriptBody& body = game.runtime().script.compiled.bodies.at(0)->body;
      // Guards the indices used below: unless the assignment is the body's first command, the
      // prepared form looked up would belong to another one.
      ASSERT_EQ(body.commandIds[0], 39) << statement;
      if (target[0] == 'x') {
        EXPECT_NE(preparedExpressionOf(body, 0, 2), nullptr) << statement;
      }
    }
  }
}

TEST(LetAssignmentTest, OtherTargetsKeepTheirOwnRules) {
  // The expression is worked out in its own kind before it reaches a real target, so 7 / 2 stores
  // 3.0. On r, %= and &= work with whole numbers: 2.75 becomes 2, giving 0.0 for %= 2 and 2.0 for
  // &= 6.
  struct Case {
    const char* statement;
    std::vector<uint32_t> codes;
    std::function<void(AssembledGame&)> check;
  } cases[] = {
      {"r = 7 / 2", {}, [](AssembledGame& g) { EXPECT_EQ(g.real(1003), 3.0); }},
      {"r += 1", {}, [](AssembledGame& g) { EXPECT_EQ(g.real(1003), 3.75); }},
      {"r *= y", {}, [](AssembledGame& g) { EXPECT_EQ(g.real(1003), -8.25); }},
      {"r /= 0", {}, [](AssembledGame& g) { EXPECT_EQ(g.real(1003), 2.75); }},
      {"r %= 2", {}, [](AssembledGame& g) { EXPECT_EQ(g.real(1003), 0.0); }},
      {"r &= 6", {}, [](AssembledGame& g) { EXPECT_EQ(g.real(1003), 2.0); }},
      {"t += \"3\"", {}, [](AssembledGame& g) { EXPECT_EQ(g.text(1004), "123"); }},
      {"t = s(y * 2)", {}, [](AssembledGame& g) { EXPECT_EQ(g.text(1004), "-6"); }},
      {"LET target-=t value=\"a\"", {101140}, [](AssembledGame& g) { EXPECT_EQ(g.text(1004), "12"); }},
      {"sys_lastkey = 13", {}, [](AssembledGame& g) { EXPECT_EQ(readInteger(g.runtime(), 110, 0), 13); }},
      {"sys_os = 1", {101150}, [](AssembledGame&) {}},
  };
  for (const Case& c : cases) {
    AssembledGame game(kDeclarations + std::string(c.statement) + "\nWAIT frames=100\n");
    EXPECT_EQ(game.run(2), c.codes.empty()) << c.statement;
    EXPECT_EQ(game.codes(), c.codes) << c.statement;
    c.check(game);
    // x is not a target in this table, so a changed value would mean the assignment wrote to the
    // wrong place.
    EXPECT_EQ(game.integer(1000), 7) << c.statement;
  }
}

}  // namespace
}  // namespace tamsel
