// Prepared expressions against the general evaluator: the same code, the same
// runtime state, the same results and side results.
#include "script/prepared_expression.h"

#include <cmath>
#include <limits>
#include <random>

#include "app/runtime.h"
#include "script/script_fixture.h"
#include "script/script_task.h"
#include "shared/message_codes.h"

namespace tamsel::test {
namespace {

constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();

// What an integer evaluation leaves behind.
struct Outcome {
  int64_t result = 0;
  VariableRef reference;
  uint16_t top = 0;
  bool failed = false;
  uint8_t mode = 0;
  uint8_t depth = 0;
};

bool operator==(const Outcome& a, const Outcome& b) {
  return a.result == b.result && a.reference.number == b.reference.number &&
         a.reference.element == b.reference.element && a.reference.sigil == b.reference.sigil &&
         a.reference.isReference == b.reference.isReference && a.top == b.top && a.failed == b.failed &&
         a.mode == b.mode && a.depth == b.depth;
}

void PrintTo(const Outcome& o, std::ostream* os) {
  *os << "{result " << o.result << ", ref " << o.reference.number << "[" << o.reference.element << "] sigil "
      << int(o.reference.sigil) << " isRef " << int(o.reference.isReference) << ", top " << o.top << ", failed "
      << o.failed << ", mode " << int(o.mode) << ", depth " << int(o.depth) << "}";
}

bool sameSteps(const std::vector<PreparedStep>& a, const std::vector<PreparedStep>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].op != b[i].op || a[i].number != b[i].number || a[i].value != b[i].value ||
        a[i].readSystem != b[i].readSystem) {  // the literal's address, for a CompareText step
      return false;
    }
  }
  return true;
}

class PreparedExpressionTest : public ScriptFixture {
 protected:
  void SetUp() override {
    ScriptFixture::SetUp();
    defineInt(1000, 5);
    defineInt(1001, -3);
    defineInt(1002, kMin);
    defineInt(1003, kMax);
    defineInt(1004, 0, {3});
    findVariable(*rt, 1004)->integers = {11, 22, 33};
    defineDouble(1010, 2.75);
    defineDouble(1011, -1e30);
    defineDouble(1012, std::nan(""));
    defineDouble(1013, -2.5);
    defineText(1020, "12");
    defineInt(1005, 0, {2, 3});
    for (int e = 0; e < 6; ++e) findVariable(*rt, 1005)->integers[e] = 100 + e;
    defineDouble(1014, -7.75, {2});
    defineText(1021, "x", {2});
    // Typed records without elements.
    findVariable(*rt, 1030)->type = kVariableInteger;
    findVariable(*rt, 1031)->type = kVariableReal;
    // 1040: a record of no type. 1100: beyond the table.
    defineInt(48, 0);      // the innermost loop counter
    defineInt(49, 0);      // 999
    defineInt(81, 0);      // desktop height
    defineDouble(10, 0);   // pi
    defineInt(500, 0);     // an integer record nothing answers
    defineDouble(80, 0);   // desktop width, answered as an integer only: a real record reads 0
    defineText(12, "", {9});
    defineInt(kIntegerParameterVariable, 0, {11});
    defineInt(kIntegerResultVariable, 0, {11});
    defineText(1022, std::string(kTextBufferSize, 'a'));  // longer than the evaluator pushes
    // A running task two calls deep, for the parameters and results.
    task = std::make_unique<ScriptTask>();
    task->callDepth = 2;
    for (int slot = 0; slot < kParameterSlots; ++slot) {
      task->parameters[2][slot].integer = 100 + slot;
      task->results[3][slot].integer = -200 - slot;
    }
    rt->script.executor.currentTask = task.get();
    // Steps of an earlier expression, so that prepared ones do not start at 0.
    steps.resize(3);
    steps[1].op = PreparedOp::Multiply;
  }

  // Leaves the evaluator in a state that a run must overwrite.
  void dirtyEvaluator() {
    const Expression junk = Expression().reference(1033, '#').integer(77).integer(78);
    evaluateInteger(*rt, junk.data(), junk.size(), 1);
  }

  Outcome outcome(int64_t result) const {
    const EvaluatorState& ev = rt->script.evaluator;
    return {result, ev.lastReference, ev.top, ev.failed, ev.mode, ev.depth};
  }

  Outcome general(const Expression& e) {
    dirtyEvaluator();
    return outcome(evaluateInteger(*rt, e.data(), e.size(), 1));
  }

  // Prepares `e` into `steps`; false when it is refused.
  bool prepare(const Expression& e, PreparedExpression& prepared) {
    if (!prepareExpression(e.data(), e.size(), steps, texts, prepared)) return false;
    prepared.steps = steps.data() + prepared.firstStep;
    return true;
  }

  // Runs the prepared form; false when it gave up.
  bool runPrepared(const PreparedExpression& prepared, Outcome& out) {
    dirtyEvaluator();
    int64_t result = 12345;
    if (!runPreparedExpression(*rt, prepared, result)) return false;
    out = outcome(result);
    EXPECT_EQ(rt->script.evaluator.integers[0], result);
    return true;
  }

  std::vector<PreparedStep> steps;
  PreparedTexts texts;
  std::unique_ptr<ScriptTask> task;
};

Expression binary(int64_t a, char op, int64_t b) { return Expression().integer(a).integer(b).op(op); }
// The same operation with a variable right operand (1000 holds 5, 1001 holds -3).
Expression withVariable(int64_t a, char op, uint16_t variable) { return Expression().integer(a).read(variable).op(op); }

TEST_F(PreparedExpressionTest, GivesWhatTheGeneralEvaluatorGives) {
  Expression deepest;
  for (int i = 0; i < kPreparedStackSize; ++i) deepest.integer(i + 1);
  for (int i = 1; i < kPreparedStackSize; ++i) deepest.op('-');
  const Expression cases[] = {
      Expression(),
      Expression().op(','),
      // Every binary operation with a constant and with a variable right operand.
      binary(17, '+', 5), withVariable(17, '+', 1000),
      binary(17, '-', 5), withVariable(17, '-', 1001),
      binary(17, '*', -3), withVariable(17, '*', 1001),
      binary(-17, '/', 5), withVariable(-17, '/', 1000),
      binary(-17, '%', 5), withVariable(-17, '%', 1000),
      binary(5, '=', 5), withVariable(5, '=', 1000),
      binary(5, '!', 5), withVariable(4, '!', 1000),
      binary(4, '<', 5), withVariable(5, '<', 1000),
      binary(4, '>', 5), withVariable(6, '>', 1000),
      binary(5, 'S', 5), withVariable(6, 'S', 1000),
      binary(4, 'Z', 5), withVariable(5, 'Z', 1000),
      binary(2, '&', 0), withVariable(0, '&', 1000),
      binary(0, '|', 0), withVariable(0, '|', 1001),
      binary(6, 'A', 3), withVariable(6, 'A', 1001),
      binary(6, 'O', 3), withVariable(6, 'O', 1001),
      binary(6, '^', 3), withVariable(6, '^', 1001),
      // Division by zero, the one overflowing division, wrap-around.
      binary(7, '/', 0), binary(7, '%', 0), withVariable(7, '/', 1040), withVariable(7, '%', 1030),
      binary(kMin, '/', -1), binary(kMin, '%', -1),
      // Constant divisors, which divide without a divide instruction.
      binary(17, '/', 1), binary(-17, '%', 1), binary(kMin, '/', 7), binary(kMin, '%', 7), binary(kMax, '/', -7),
      binary(kMax, '%', 100), binary(-99, '/', 100), binary(kMin, '/', kMin), binary(kMin + 1, '%', kMin),
      binary(kMin, '/', 2), binary(kMax, '%', kMax), binary(-7, '/', -2), binary(kMax, '/', 3),
      Expression().read(1002).integer(3).op('%'), Expression().read(1003).integer(-10).op('/'),
      Expression().read(1002).integer(-1).op('/'), Expression().read(1002).read(1001).integer(-2).op('/').op('%'),
      binary(kMax, '+', 1), binary(kMax, '*', 2), binary(kMin, '-', 1), Expression().read(1003).read(1003).op('*'),
      Expression().integer(kMin).op('R'), Expression().read(1001).op('R').op('R').op('R'),
      Expression().integer(5).op('i'), Expression().read(1000).op('i').integer(2).op('*'),
      // Pushes of every width; reals truncate toward zero, NaN and huge ones give the minimum.
      Expression().op('B', "\x80"), Expression().op('W', std::string("\x00\x80", 2)),
      Expression().op('I', std::string("\xff\xff\xff\x7f", 4)), Expression().op('L', Expression::le(kMin, 8)),
      Expression().op('B', "\x05\x77"),  // extra operand bytes are ignored
      Expression().real(3.99), Expression().real(-3.99), Expression().real(-0.0),
      Expression().real(std::nan("")), Expression().real(1e19), Expression().real(-1e19),
      Expression().real(9223372036854775808.0), Expression().real(-9223372036854775808.0),
      Expression().real(2.5).real(2.5).op('+'),
      // User variables of every type, with and without elements.
      Expression().read(1000), Expression().read(1004), Expression().read(1010), Expression().read(1011),
      Expression().read(1012), Expression().read(1013), Expression().read(1030), Expression().read(1031),
      Expression().read(1040), Expression().read(1010).read(1013).op('*'),
      // System variables.
      Expression().read(48), Expression().read(49).integer(1).op('+'), Expression().read(81), Expression().read(10),
      Expression().read(500), Expression().read(80), Expression().read(700),
      // Sigils and references: the last variable instruction names the element.
      Expression().read(1000, '`'), Expression().read(1000, '#').read(1001),
      Expression().reference(1020, '#'), Expression().reference(1100).integer(3).op('+'),
      Expression().reference(1000).read(1001, '`'), Expression().read(1001).reference(1000).op('+'),
      // Array elements: the element computed at run time is the last reference.
      Expression().element(1004, {2}), Expression().element(1004, {0}).integer(1).op('+'),
      Expression().element(1005, {1, 2}), Expression().read(1000).element(1005, {0, 1}).op('*'),
      Expression().element(1014, {1}), Expression().element(1004, {1}).read(1001).op('-'),
      Expression().read(1001).element(1004, {1}).op('-'),
      Expression().op('V', Expression::variable(1004, '#')).read(1001).integer(4).op('+').op(')'),
      Expression().op('V', Expression::variable(1005, '$')).integer(1).op(',').read(1001).integer(5).op('+').op(')'),
      // An element as a subscript; no subscripts at all; more subscripts than sizes.
      Expression().op('V', Expression::variable(1004, '$')).element(1004, {0}).integer(11).op('-').op(')'),
      Expression().op('V', Expression::variable(1004, '$')).op(')'),
      Expression().element(1004, {0, 5}), Expression().element(1000, {0}),
      // A subscript that consumed the placeholder, and reads after an element.
      Expression().op('V', Expression::variable(1004, '$')).integer(2).op('+').op(')'),
      Expression().op('V', Expression::variable(1004, '$')).op('R').op(')'),
      Expression().element(1004, {2}).read(1000).op('+'), Expression().element(1004, {2}).reference(1000).op('+'),
      // One subscript computed by a chain: the element continues the chain.
      Expression().op('V', Expression::variable(1004, '$')).read(1000).integer(3).op('%').op(')'),
      Expression().read(1000).op('V', Expression::variable(1004, '#')).read(1000).integer(2).op('/').op(')').op('+'),
      Expression().op('V', Expression::variable(1004, '$')).element(1004, {0}).integer(10).op('/').op(')').integer(3)
          .op('*'),
      Expression().op('V', Expression::variable(48, '$')).read(1000).integer(1).op('-').op(')'),
      // Elements of system variables and of records without elements.
      Expression().element(48, {3}), Expression().element(700, {2}), Expression().element(1031, {0}),
      Expression().element(1040, {0}),
      // Parameters and results by constant slot numbers, 0 and 10 included.
      Expression().element(50, {1}), Expression().element(54, {3}).integer(7).op('%'), Expression().element(50, {10}),
      Expression().element(54, {0}), Expression().read(1000).element(50, {2}, '#').op('+'),
      Expression().op('V', Expression::variable(50, '$')).integer(1).integer(1).op('+').op(')'),
      // A text variable against a literal, either way round, alone and inside numbers.
      Expression().read(1020).text("12").op('='), Expression().text("12").read(1020, '#').op('!'),
      Expression().read(1020).text("1").op('='), Expression().text("1\\2").read(1020).op('!'),
      Expression().read(1020).text("").op('='), Expression().read(1000).read(1020).text("12").op('=').op('+'),
      Expression().op('V', Expression::variable(1004, '$')).read(1020).text("x").op('!').op(')'),
      // Several entries left: the bottom one is the result.
      Expression().integer(4).integer(9), Expression().read(1000).read(1001).read(1003),
      Expression().integer(1).integer(2).op(',').integer(3).op('*').integer(8),
      deepest,
  };
  for (const Expression& e : cases) {
    const auto where = testing::PrintToString(e.bytes);
    const Outcome expected = general(e);
    PreparedExpression prepared;
    ASSERT_TRUE(prepare(e, prepared)) << where;
    Outcome got;
    ASSERT_TRUE(runPrepared(prepared, got)) << where;
    EXPECT_EQ(got, expected) << where;
  }
  EXPECT_TRUE(rt->errors.reported.empty());
}

TEST_F(PreparedExpressionTest, RefusesWhatItDoesNotRun) {
  Expression tooDeep;
  for (int i = 0; i <= kPreparedStackSize; ++i) tooDeep.integer(i);
  const Expression whole = Expression().integer(7).op('I', Expression::le(300000, 4));
  const Expression cases[] = {
      Expression().text("1").text("1").op('='),
      Expression().read(12).text("1").op('='),  // a system variable's text
      Expression().read(1020).text("12").op('+'),
      Expression().text(std::string(kTextBufferSize, 'b')).read(1020).op('='),
      Expression().integer(1).op('s'),
      Expression().text("1").op('i'),
      Expression().op('V', Expression::variable(1004, '$')),
      Expression().op(')'),
      Expression().integer(1).op(')'),
      Expression().op('V', "$\x01"),
      Expression().op('V', Expression::variable(1004, '$')).text("1").op(')'),
      Expression().op('V', Expression::variable(1004, '$')).op('+').op(')'),
      Expression().integer(1).op('V', Expression::variable(1004, '$')).op('+').op(')'),
      Expression().op('?'),
      Expression().op(0),
      Expression().op('I', "\x01\x02"),
      Expression().op('L', "1234567"),
      Expression().op('F', "1234567"),
      Expression().op('B'),
      Expression().op('H', "$\x01"),
      Expression().op('v', "$\x01"),
      Expression().integer(1).op('+'),
      Expression().op('R'),
      Expression().op('i'),
      Expression().integer(1).op('R').op('*'),
      Expression().read(1000).integer(2).op('+').op('-'),
      tooDeep,
      // Cut short: in the header, in the operand.
      Expression{std::vector<uint8_t>(whole.bytes.begin(), whole.bytes.begin() + 5)},
      Expression{std::vector<uint8_t>(whole.bytes.begin(), whole.bytes.begin() + 9)},
  };
  for (const Expression& e : cases) {
    const std::vector<PreparedStep> before = steps;
    PreparedExpression prepared;
    prepared.stepCount = 99;
    EXPECT_FALSE(prepare(e, prepared)) << testing::PrintToString(e.bytes);
    EXPECT_TRUE(sameSteps(steps, before));
    EXPECT_EQ(prepared.stepCount, 99);
  }
  // The general evaluator says something about each of the malformed ones; the
  // depth limit is the prepared form's alone.
  clearReports();
  EXPECT_EQ(integerOf(tooDeep), 0);
  EXPECT_TRUE(rt->errors.reported.empty());
}

TEST_F(PreparedExpressionTest, ALoneLiteralIsKeptAsItsTextForHandlers) {
  const Expression cases[][2] = {
      {Expression().text("abc"), Expression().text("abc")},
      {Expression().text("a\\qb"), Expression().text("aqb")},
      {Expression().text("a\\nb", '\''), Expression().text("a\nb")},
  };
  for (const auto& c : cases) {
    PreparedExpression prepared;
    ASSERT_TRUE(prepare(c[0], prepared));
    ASSERT_NE(prepared.onlyText, nullptr);
    char buffer[kTextBufferSize];
    const int32_t length = evaluateString(*rt, buffer, c[1].data(), c[1].size(), 3);
    EXPECT_EQ(*prepared.onlyText, std::string(buffer, static_cast<size_t>(length)));
    EXPECT_EQ(prepared.stepCount, 0);
    int64_t result = 12345;
    EXPECT_FALSE(runPreparedExpression(*rt, prepared, result));
    EXPECT_EQ(result, 12345);
  }
}

TEST_F(PreparedExpressionTest, VariablesItCannotReadGoToTheGeneralEvaluator) {
  struct Case {
    Expression code;
    int64_t expected;
    std::vector<uint32_t> codes;
  } cases[] = {
      {Expression().read(1020).op('i').integer(1).op('+'), 13, {}},
      {Expression().integer(1).read(1020).op('i').op('+'), 13, {}},
      {Expression().read(12), 0, {}},  // a text system variable
      {Expression().read(1000).read(1100).op('+'), 5, {108010}},
      {Expression().read(1020).integer(1).op('+'), 0, {160010}},
      // Elements: a text one, a subscript outside its size, a missing record.
      {Expression().element(1021, {1}).op('i'), 0, {108210}},
      {Expression().read(1000).element(1004, {3}).op('+'), 5, {107010}},
      {Expression().element(1005, {0, -1}), 0, {107010}},
      {Expression().element(1100, {0}), 0, {108010}},
      // Parameters outside the slot variable's dimension.
      {Expression().element(50, {11}), 0, {107010}},
      {Expression().element(54, {-1}), 0, {107010}},
      // Texts compared with a number, missing, or longer than the evaluator takes.
      {Expression().read(1000).text("5").op('='), 5, {160010}},
      {Expression().text("5").read(1100).op('!'), 0, {108010}},
      {Expression().read(1022).text("a").op('='), 0, {kMalformedCode}},
  };
  for (const Case& c : cases) {
    const auto where = testing::PrintToString(c.code.bytes);
    PreparedExpression prepared;
    ASSERT_TRUE(prepare(c.code, prepared)) << where;
    // Giving up changes nothing.
    dirtyEvaluator();
    const Outcome before = outcome(0);
    int64_t result = 12345;
    EXPECT_FALSE(runPreparedExpression(*rt, prepared, result)) << where;
    EXPECT_EQ(result, 12345);
    EXPECT_EQ(outcome(0), before) << where;
    EXPECT_TRUE(rt->errors.reported.empty());

    // Through the entries the general evaluator answers and reports.
    const Outcome expected = general(c.code);
    clearReports();
    dirtyEvaluator();
    EXPECT_EQ(outcome(evaluateInteger(*rt, &prepared, c.code.data(), c.code.size(), 1)), expected) << where;
    EXPECT_EQ(expected.result, c.expected) << where;
    EXPECT_EQ(codes(), c.codes) << where;
    clearReports();
    EXPECT_EQ(evaluateReal(*rt, &prepared, c.code.data(), c.code.size(), 3), static_cast<double>(c.expected));
    EXPECT_EQ(codes(), c.codes) << where;
    clearReports();
  }

  // Only integer arithmetic takes the prepared form.
  const Expression half = binary(7, '/', 2);
  PreparedExpression prepared;
  ASSERT_TRUE(prepare(half, prepared));
  EXPECT_EQ(evaluateInteger(*rt, &prepared, half.data(), half.size(), 3), 3);
  EXPECT_EQ(evaluateReal(*rt, &prepared, half.data(), half.size(), 1), 3.0);
  EXPECT_EQ(evaluateReal(*rt, &prepared, half.data(), half.size(), 2), 3.5);
  EXPECT_EQ(evaluateReal(*rt, &prepared, half.data(), half.size(), 4), 3.5);
  EXPECT_EQ(evaluateInteger(*rt, &prepared, half.data(), half.size(), 2), 3);
  EXPECT_EQ(rt->script.evaluator.mode, 2);
  EXPECT_EQ(evaluateInteger(*rt, nullptr, half.data(), half.size(), 1), 3);
  // Load mode: variable instructions fail quietly, prepared or not.
  const Expression read = Expression().read(1000);
  ASSERT_TRUE(prepare(read, prepared));
  setEvaluatorMode(*rt, false);
  EXPECT_EQ(evaluateInteger(*rt, &prepared, read.data(), read.size(), 1), 0);
  EXPECT_TRUE(rt->script.evaluator.loadModeFailed);
  setEvaluatorMode(*rt, true);
  EXPECT_TRUE(rt->errors.reported.empty());
}

// Random programs of the prepared-able instructions, on random variable values.
class RandomProgram {
 public:
  explicit RandomProgram(std::mt19937_64& random) : random_(random) {}

  int64_t pick(std::initializer_list<int64_t> values) {
    return *(values.begin() + below(static_cast<uint32_t>(values.size())));
  }
  uint32_t below(uint32_t n) { return static_cast<uint32_t>(random_() % n); }

  int64_t number() {
    switch (below(4)) {
      case 0: return pick({0, 1, -1, 2, -2, 3, 7, 64, 255, -256});
      case 1: return pick({kMin, kMax, kMin + 1, kMax - 1, INT32_MIN, INT32_MAX, INT16_MIN, INT8_MAX});
      case 2: return static_cast<int64_t>(random_());
      default: return static_cast<int64_t>(random_() % 2001) - 1000;
    }
  }
  double real() {
    const double values[] = {2.5,   -2.5, 0.999, -0.999, 1e19, -1e19, 9223372036854775808.0, -9223372036854775808.0,
                             1e300, -0.0, std::nan(""), INFINITY, -INFINITY, 4.0e18};
    if (below(3) == 0) return static_cast<double>(number()) / 3.0;
    return values[below(sizeof values / sizeof values[0])];
  }

  // One program; `depth` limits aside, it underflows only now and then.
  Expression make() {
    Expression e;
    valid = true;
    readsNonNumber = false;
    maxDepth = 0;
    int depth = 0;
    const int length = 1 + static_cast<int>(below(14));
    for (int i = 0; i < length; ++i) {
      const bool mayPop = depth >= 2 || below(40) == 0;
      const uint32_t kind = below(10);
      if (kind < 4 || (!mayPop && kind < 8)) {
        const int above = push(e);
        ++depth;
        if (depth + above > maxDepth) maxDepth = depth + above;
      } else if (kind < 8) {
        static const char ops[] = "+-*/%=!<>SZ&|AO^";
        e.op(ops[below(16)]);
        if (depth < 2) valid = false;
        --depth;
      } else if (kind == 8) {
        e.op("Ri,"[below(3)]);
        if (e.bytes[e.bytes.size() - 3] != ',' && depth < 1) valid = false;
      } else {
        e.op(',');
      }
      if (depth > maxDepth) maxDepth = depth;
      if (!valid) return e;
    }
    return e;
  }

  bool valid = true;
  bool readsNonNumber = false;  // a text variable or a missing record
  int maxDepth = 0;

 private:
  // Pushes one value; returns how many entries stood above it while it was built
  // (the subscripts of an element).
  int push(Expression& e) {
    switch (below(11)) {
      case 0: e.op('B', Expression::le(number(), 1)); break;
      case 1: e.op('W', Expression::le(number(), 2)); break;
      case 2: e.op('I', Expression::le(number(), 4)); break;
      case 3: e.op('L', Expression::le(number(), 8)); break;
      case 4: e.real(real()); break;
      case 5: e.op('v', Expression::variable(static_cast<uint16_t>(pick({1000, 1020, 1100, 49})), sigil())); break;
      case 6: {
        // An element with subscripts inside its sizes; now and then a text one.
        const uint16_t variable = static_cast<uint16_t>(pick({1004, 1005, 1014, 1004, 1005, 1021}));
        if (variable == 1021) {
          if (below(4) != 0) return push(e);
          readsNonNumber = true;
        }
        e.op('V', Expression::variable(variable, sigil()));
        if (variable == 1005) {
          e.integer(below(2)).op(',').integer(below(3));
        } else if (below(3) == 0) {
          // A subscript computed from a variable, inside the sizes (0 or 1).
          e.read(static_cast<uint16_t>(pick({1000, 1001, 1002, 1003})), sigil()).integer(1).op('A');
        } else {
          e.integer(below(variable == 1004 ? 3 : 2));
        }
        e.op(')');
        return variable == 1005 ? 2 : 1;
      }
      case 7: {
        // A parameter or result by a constant slot number, rarely outside the dimension.
        const int64_t slot = below(12);
        if (slot == 11) {
          if (below(4) != 0) return push(e);
          readsNonNumber = true;
        }
        e.op('V', Expression::variable(static_cast<uint16_t>(pick({50, 54})), sigil())).integer(slot).op(')');
        return 1;
      }
      case 8: {
        // A text variable against a literal; rarely a number instead of the text.
        uint16_t variable = 1020;
        if (below(8) == 0) {
          variable = 1000;
          readsNonNumber = true;
        }
        static const char* const literals[] = {"12", "1", "", "x", "1\\2"};
        const char* literal = literals[below(5)];
        if (below(2) == 0) {
          e.read(variable, sigil()).text(literal);
        } else {
          e.text(literal).read(variable, sigil());
        }
        e.op(below(2) == 0 ? '=' : '!');
        return 0;
      }
      default: {
        const uint16_t variable =
            static_cast<uint16_t>(pick({1000, 1001, 1002, 1003, 1004, 1010, 1011, 1012, 1030, 1031, 1040, 48, 49,
                                        10, 80, 81, 500, 700, 1020, 12, 1100}));
        if (variable == 1020 || variable == 12 || variable == 1100) {
          // Rarely, so that most programs run to the end.
          if (below(4) != 0) return push(e);
          readsNonNumber = true;
        }
        e.read(variable, sigil());
      }
    }
    return 0;
  }
  char sigil() { return "$`#"[below(3)]; }

  std::mt19937_64& random_;
};

TEST_F(PreparedExpressionTest, RandomProgramsAgreeWithTheGeneralEvaluator) {
  std::mt19937_64 random(0x5eed);
  RandomProgram generator(random);
  int prepared = 0;
  int gaveUp = 0;
  for (int n = 0; n < 10000; ++n) {
    for (uint32_t v : {1000u, 1001u, 1002u, 1003u}) findVariable(*rt, v)->integers[0] = generator.number();
    for (uint32_t v : {1010u, 1011u, 1012u}) findVariable(*rt, v)->reals[0] = generator.real();
    for (int64_t& element : findVariable(*rt, 1004)->integers) element = generator.number();
    const Expression e = generator.make();
    const auto where = testing::PrintToString(e.bytes) + " #" + std::to_string(n);

    PreparedExpression expression;
    const size_t stepsBefore = steps.size();
    const bool accepted = prepare(e, expression);
    ASSERT_EQ(accepted, generator.valid && generator.maxDepth <= kPreparedStackSize) << where;
    if (!accepted) {
      ASSERT_EQ(steps.size(), stepsBefore);
      continue;
    }
    ++prepared;
    clearReports();
    const Outcome expected = general(e);
    const bool generalReported = !rt->errors.reported.empty();
    Outcome got;
    const bool ran = runPrepared(expression, got);
    ASSERT_EQ(ran, !generator.readsNonNumber) << where;
    if (ran) {
      ASSERT_FALSE(generalReported) << where;
      ASSERT_EQ(got, expected) << where;
    } else {
      ++gaveUp;
    }
    steps.resize(3);
  }
  // The generator reaches every outcome often enough to mean something.
  EXPECT_GT(prepared, 8000);
  EXPECT_GT(gaveUp, 200);
}

}  // namespace
}  // namespace tamsel::test
