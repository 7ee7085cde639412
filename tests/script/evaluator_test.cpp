/*
 * Runs postfix expression code, built with Expression, through the evaluator's integer, real, text
 * and reference entries and compares the result along with the error codes left in the runtime.
 * The fixture defines the variables that the expressions address by number, and single tests then
 * change their contents. The requested value type decides which arithmetic applies, so the same
 * code can be expected to give different results. Reports accumulate between evaluations: groups
 * that expect none check once at the end, while those that expect a code clear the list before
 * each evaluation.
 */
#include "script/evaluator.h"

#include <algorithm>
#include <limits>

#include "app/runtime.h"
#include "script/script_fixture.h"

namespace tamsel::test {
namespace {

class EvaluatorTest : public ScriptFixture {
 protected:
  // The base fixture's setup runs first because the definitions need its runtime. The tests rely
  // on these values and sizes: 1004 has 2 * 3 * 4 = 24 integers, and 1005 and 1006 take one
  // subscript each.
  void SetUp() override {
    ScriptFixture::SetUp();
    defineInt(1000, 5);
    defineInt(1001, 4);
    defineDouble(1002, 2.5);
    defineText(1003, "ab");
    defineInt(1004, 0, {2, 3, 4});
    defineText(1005, "", {3});
    defineDouble(1006, 0.0, {4});
    defineDouble(10, 0.0);   // system variables: pi, a byte as text, the layer base path
    defineText(92, "", {256});
    defineText(93, "");
  }
};

// Operands are pushed left then right, so for '/' and '-' the first argument is the left operand.
Expression binary(int64_t a, char op, int64_t b) { return Expression().integer(a).integer(b).op(op); }
Expression binaryReal(double a, char op, double b) { return Expression().real(a).real(b).op(op); }

// Pins the results that plain C++ leaves undefined: division and remainder by zero give 0, and
// overflow wraps in two's complement, so kMax * 2 is -2 and negating kMin gives kMin again.
// Division truncates toward zero, and the remainder takes the sign of the left operand.
TEST_F(EvaluatorTest, IntegerArithmetic) {
  const int64_t kMin = std::numeric_limits<int64_t>::min();
  const int64_t kMax = std::numeric_limits<int64_t>::max();
  struct Case {
    Expression code;
    int64_t expected;
  } cases[] = {
      {binary(7, '/', 0), 0},
      {binary(7, '%', 0), 0},
      {binary(-7, '/', 2), -3},
      {binary(-7, '%', 2), -1},
      {binary(kMin, '/', -1), kMin},
      {binary(kMin, '%', -1), 0},
      {binary(kMax, '+', 1), kMin},
      {binary(kMax, '*', 2), -2},
      {Expression().integer(kMin).op('R'), kMin},
      {binary(6, 'A', 3), 2},
      {binary(6, 'O', 3), 7},
      {binary(6, '^', 3), 5},
      {binary(2, '<', 3), 1},
      {binary(-2, '>', 3), 0},
      {binary(3, 'S', 3), 1},
      {binary(2, 'Z', 3), 0},
      {binary(2, '&', 0), 0},
      {binary(2, '|', 0), 1},
      {binary(2, '!', 3), 1},
      {Expression().real(3.9), 3},
      {Expression().real(-3.9), -3},
      // a + b * 3 % 7 with a = 5, b = 4
      {Expression().read(1000).read(1001).integer(3).op('*').integer(7).op('%').op('+'), 10},
      {Expression().read(1002), 2},
  };
  for (const Case& c : cases) EXPECT_EQ(integerOf(c.code), c.expected) << testing::PrintToString(c.code.bytes);
  // Checked once after the loop, so this also proves that dividing by zero and overflowing are
  // silent.
  EXPECT_TRUE(rt->errors.reported.empty());
}

// Integer literals take part as reals here, which is why 7 / 2 is 3.5 although the integer test
// truncates. Comparisons and logical operators still yield 1.0 or 0.0.
TEST_F(EvaluatorTest, RealArithmetic) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    Expression code;
    double expected;
  } cases[] = {
      {binaryReal(7.5, '/', 0.0), 0.0},
      {binary(7, '%', 2), 7.0},  // remainder and bitwise operators leave the left operand
      {binary(6, 'A', 3), 6.0},
      {binary(6, '^', 3), 6.0},
      {binary(7, '/', 2), 3.5},
      {binaryReal(nan, '=', 1.0), 1.0},  // NaN compares equal
      {binaryReal(nan, '!', 1.0), 0.0},
      {binaryReal(1.5, '=', 1.5), 1.0},
      {binaryReal(0.5, '&', 2.0), 1.0},
      {Expression().read(1002).integer(2).op('*'), 5.0},
      {Expression().read(1000), 5.0},
      {Expression().op('L', Expression::le(1, 8)), 1.0},
  };
  // Exact comparison is intended: the expected values are all representable in binary, so no
  // tolerance is needed.
  for (const Case& c : cases) EXPECT_EQ(realOf(c.code), c.expected) << testing::PrintToString(c.code.bytes);
  // A real-typed argument read by the integer entry truncates toward zero.
  EXPECT_EQ(integerOf(binary(7, '/', 2), 2), 3);
  // Infinity has no integer value and a bare C++ cast of it would be undefined, so the result is
  // pinned to the smallest int64.
  EXPECT_EQ(integerOf(Expression().real(std::numeric_limits<double>::infinity()), 2),
            std::numeric_limits<int64_t>::min());
  EXPECT_EQ(realOf(binary(7, '/', 2), 1), 3.0);  // an integer-typed one converts after
  EXPECT_TRUE(rt->errors.reported.empty());
}

TEST_F(EvaluatorTest, TextLiteralsAndConversions) {
  struct Case {
    Expression code;
    const char* expected;
    // Selects how numbers inside a text expression are handled: with 3 they are integers, with 4
    // reals, so -42 turned into text becomes "-42" or "-42.000000".
    uint8_t valueType;
  } cases[] = {
      {Expression().text("a\\qb"), "aqb", 3},
      {Expression().text("a\\\\b"), "a\\b", 3},
      {Expression().op('M', "\"a\\\"b\""), "a", 3},  // a backslash cannot escape the delimiter
      {Expression().text("a\\nb\\t"), "a\nb\t", 3},
      {Expression().text("x", '\''), "x", 3},
      {Expression().op('M', "\"\x81\"z\""), "\x81\"z", 3},  // the trail byte is not the delimiter
      {Expression().op('M', std::string("\"a\0b\"", 5)), "a", 3},
      {Expression().op('M', "\"abc"), "abc", 3},  // ends with the operand
      {Expression().text("ab").text("cd").op('+'), "abcd", 3},
      {Expression().read(1003).text("c").op('+'), "abc", 3},
      {Expression().integer(-42).op('s'), "-42", 3},
      {Expression().integer(-42).op('s'), "-42.000000", 4},
      {Expression().real(1.5).op('s'), "1.500000", 4},
      {Expression().integer(42), "", 3},  // a number at the bottom gives no text
      {Expression().read(93), "W0", 3},
      {Expression().element(92, {65}), "A", 3},
  };
  for (const Case& c : cases) EXPECT_EQ(textOf(c.code, c.valueType), c.expected) << c.expected;

  // Each text is converted once through the integer entry and once through the real one. Sixteen
  // hexadecimal digits fill all 64 bits and are read as signed, hence -1. Decimal overflow stops
  // at INT64_MAX, and the real result shows the same limit instead of 1e20. In "1-2" the number
  // ends at the inner minus sign.
  struct Number {
    const char* text;
    int64_t integer;
    double real;
  } numbers[] = {
      {"0x1F", 31, 31.0}, {"0x1Fzz", 31, 31.0}, {"0xFFFFFFFFFFFFFFFF", -1, -1.0},
      {"3.9", 3, 3.9},    {"-3.9", -3, -3.9},   {"-12", -12, -12.0},
      {"", 0, 0.0},       {"1-2", 1, 1.0},      {"99999999999999999999", INT64_MAX, 9.2233720368547758e18},
  };
  for (const Number& n : numbers) {
    EXPECT_EQ(integerOf(Expression().text(n.text).op('i')), n.integer) << n.text;
    EXPECT_EQ(realOf(Expression().text(n.text).op('i')), n.real) << n.text;
  }
  EXPECT_TRUE(rt->errors.reported.empty());

  // Hexadecimal without digits or with more than 16 fails without a message.
  for (const char* text : {"0x", "0xg", "0x11112222333344445"}) {
    // Converting back to text makes the failure visible: a conversion that merely gave 0 would
    // produce "0", whereas a failed evaluation produces an empty text.
    EXPECT_EQ(textOf(Expression().text(text).op('i').op('s')), "") << text;
    EXPECT_TRUE(rt->script.evaluator.failed);
  }
  EXPECT_TRUE(rt->errors.reported.empty());

  // Unlike the quiet failures above, these texts are reported and stop the program. The
  // hexadecimal prefix needs a lower-case x, so "0X1F" is rejected although "0x1F" gives 31.
  for (const char* text : {"12abc", "0X1F", "1 2", "\x82\x50"}) {
    clearReports();
    EXPECT_EQ(integerOf(Expression().text(text).op('i')), 0) << text;
    EXPECT_EQ(codes(), std::vector<uint32_t>{108210}) << text;
    EXPECT_TRUE(rt->app.stop);
  }
}

// Two texts may be compared or joined, but an operator given one text and one number reports
// 160010, whichever side the text is on. A text used as a subscript is refused with the same code.
TEST_F(EvaluatorTest, TextsAndNumbersDoNotMix) {
  EXPECT_EQ(integerOf(Expression().text("ab").text("ab").op('=')), 1);
  EXPECT_EQ(integerOf(Expression().text("ab").text("abc").op('=')), 0);
  EXPECT_EQ(integerOf(Expression().text("ab").text("ac").op('!')), 1);
  EXPECT_TRUE(rt->errors.reported.empty());
  const Expression mixed[] = {
      Expression().text("a").integer(1).op('+'),
      Expression().integer(1).text("a").op('='),
      Expression().text("a").integer(1).op('!'),
      Expression().op('V', Expression::variable(1005, '$')).text("0").op(')'),
  };
  for (const Expression& e : mixed) {
    clearReports();
    // The returned value is ignored on purpose; the test makes a promise about the report alone.
    integerOf(e);
    EXPECT_EQ(codes(), std::vector<uint32_t>{160010});
  }
}

TEST_F(EvaluatorTest, ArrayElementsAndReferences) {
  ScriptVariable& array = *findVariable(*rt, 1004);
  // Storing ten times the flat index lets a value reveal which element was read. The last
  // subscript varies fastest: {1, 2, 3} in sizes {2, 3, 4} is 1 * 12 + 2 * 4 + 3 = 23, so 230 is
  // expected.
  for (int64_t i = 0; i < 24; ++i) array.integers[i] = i * 10;
  EXPECT_EQ(integerOf(Expression().element(1004, {1, 2, 3})), 230);
  EXPECT_EQ(lastReference(*rt).number, 1004u);
  EXPECT_EQ(lastReference(*rt).element, 23);
  EXPECT_EQ(lastReference(*rt).isReference, 0);

  // Subscripts are integers even in real arithmetic; the element converts.
  findVariable(*rt, 1006)->reals[1] = 0.25;
  // The subscript 1.9 is cut to 1 and selects the 0.25 stored above; rounding would have picked
  // element 2.
  EXPECT_EQ(realOf(Expression().op('V', Expression::variable(1006, '$')).real(1.9).op(')')), 0.25);
  // Nested: array[a - 4][b - 2][array[0][0][1] / 10 + 2] = array[1][2][3]
  findVariable(*rt, 1004)->integers[1] = 10;
  // The subscripts work out as 5 - 4 = 1, 4 - 2 = 2 and 10 / 10 + 2 = 3. The inner access to the
  // same array must not disturb the outer subscripts already collected, and the outer access
  // closes last, so it is the one left in lastReference.
  Expression nested;
  nested.op('V', Expression::variable(1004, '$'))
      .read(1000).integer(4).op('-').op(',')
      .read(1001).integer(2).op('-').op(',')
      .element(1004, {0, 0, 1}).integer(10).op('/').integer(2).op('+')
      .op(')');
  EXPECT_EQ(integerOf(nested), 230);
  EXPECT_EQ(lastReference(*rt).element, 23);

  EXPECT_EQ(integerOf(Expression().read(1000, '`')), 5);
  EXPECT_EQ(lastReference(*rt).sigil, 1);
  // A reference yields 0 as its number; what matters is the variable recorded in lastReference,
  // together with the sigil and the isReference flag.
  EXPECT_EQ(integerOf(Expression().reference(1003, '#')), 0);
  EXPECT_EQ(lastReference(*rt).sigil, 2);
  EXPECT_EQ(lastReference(*rt).isReference, 1);
  EXPECT_EQ(lastReference(*rt).number, 1003u);
  EXPECT_TRUE(rt->errors.reported.empty());

  // Each list breaks one dimension. {0, 3, 0} would be flat index 12, still inside the 24
  // elements, so the check has to be made per subscript and not on the final index.
  for (const auto& subscripts : {std::initializer_list<int64_t>{2, 0, 0}, {0, 3, 0}, {0, 0, -1}}) {
    clearReports();
    integerOf(Expression().element(1004, subscripts));
    EXPECT_EQ(codes(), std::vector<uint32_t>{107010});
  }
  clearReports();
  integerOf(Expression().read(1099 + 1));  // beyond the table
  EXPECT_EQ(codes(), std::vector<uint32_t>{108010});
}

TEST_F(EvaluatorTest, ReferenceOnlyAndLoadModes) {
  int64_t subscripts[8] = {};
  // A definition names a variable and its sizes; neither is checked.
  const Expression definition = Expression().element(1090 + 20, {3, 4});
  // The return value is the number of subscripts written to the buffer, whose capacity is the last
  // argument. Number 1110 passes without a report here, while an ordinary read of 1100 is refused
  // with 108010.
  EXPECT_EQ(evaluateReference(*rt, definition.data(), definition.size(), subscripts, 8), 2);
  EXPECT_EQ(subscripts[0], 3);
  EXPECT_EQ(subscripts[1], 4);
  EXPECT_EQ(lastReference(*rt).number, 1110u);
  const Expression plain = Expression().read(1000);
  EXPECT_EQ(evaluateReference(*rt, plain.data(), plain.size(), subscripts, 8), 0);
  EXPECT_EQ(lastReference(*rt).number, 1000u);
  EXPECT_TRUE(rt->errors.reported.empty());
  // Reference-only evaluation must not outlast the call, or later expressions would stop reading
  // values.
  EXPECT_FALSE(rt->script.evaluator.referenceOnly);

  // With the mode off, literals still evaluate but reading a variable fails quietly: the text is
  // empty and loadModeFailed is set without a report. Switching it back on makes the same
  // expression give "L" + "ab".
  setEvaluatorMode(*rt, false);
  EXPECT_EQ(textOf(Expression().text("LABEL")), "LABEL");
  EXPECT_FALSE(rt->script.evaluator.loadModeFailed);
  EXPECT_EQ(textOf(Expression().text("L").read(1003).op('+')), "");
  EXPECT_TRUE(rt->script.evaluator.loadModeFailed);
  EXPECT_TRUE(rt->errors.reported.empty());
  setEvaluatorMode(*rt, true);
  EXPECT_EQ(textOf(Expression().text("L").read(1003).op('+')), "Lab");
  EXPECT_FALSE(rt->script.evaluator.loadModeFailed);
}

TEST_F(EvaluatorTest, SystemVariablesReadByTheirRecord) {
  // The fixture stored 0.0 in variable 10, so getting pi shows that the value does not come from
  // that storage.
  EXPECT_EQ(realOf(Expression().read(10)), 3.141592653589793);
  EXPECT_EQ(integerOf(Expression().read(10)), 3);
  EXPECT_EQ(integerOf(Expression().read(500)), 0);  // no record, no function: 0
  treeBasePath(*rt, TreeBase::Layers) = "W1/x";
  EXPECT_EQ(textOf(Expression().read(93)), "W1/x");
}

std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// Every malformed expression must yield an empty text, the failed flag and exactly one 900030, so
// a single fault may not set off follow-up reports.
TEST_F(EvaluatorTest, MalformedCodeStopsWith900030) {
  Expression overflow;
  for (int i = 0; i < kEvaluatorStackSize + 1; ++i) overflow.integer(1);
  Expression manyTexts;
  // As many texts as there are string slots is already too many, whereas the number stack fails
  // one entry beyond its size.
  for (int i = 0; i < kStringSlotCount; ++i) manyTexts.text("a");
  // 4000 + 96 = 4096 characters, one more than the longest text accepted; the 95-character variant
  // further down reaches 4095 and passes.
  Expression tooLong = Expression().text(std::string(4000, 'a')).text(std::string(96, 'b')).op('+');
  Expression deep;
  for (int i = 0; i < kMaxSubscriptLevels + 1; ++i) deep.op('V', Expression::variable(1005, '$'));
  const Expression cases[] = {
      Expression().op('?'),
      Expression().op(0),
      Expression().integer(1).op('+'),
      Expression().op('R'),
      Expression().op('s'),
      Expression().op(')'),
      Expression().integer(1).op('V', Expression::variable(1005, '$')).op('+').op(')'),
      Expression().op('V', Expression::variable(1005, '$')).integer(0),  // left open
      Expression().op('I', "\x01\x02"),  // operand too short
      Expression().op('H', "$\x01"),
      Expression().op('M'),
      overflow,
      manyTexts,
      tooLong,
      Expression().text(std::string(4096, 'a')),
      deep,
  };
  for (const Expression& e : cases) {
    clearReports();
    EXPECT_EQ(textOf(e), "");
    // Prints at most eight bytes of the code, since some of the cases are thousands of bytes long.
    EXPECT_EQ(codes(), std::vector<uint32_t>{900030}) << testing::PrintToString(std::vector<uint8_t>(
                                                          e.bytes.begin(), e.bytes.begin() + std::min<size_t>(8, e.size())));
    EXPECT_TRUE(rt->script.evaluator.failed);
  }

  // Instructions cut short: the header or the operand runs past the code.
  const Expression whole = Expression().integer(7).op('I', Expression::le(300000, 4));
  // Cuts 1 and 2 end inside the first header, 5 inside the second header, and 9 halfway through
  // the second instruction's four-byte operand.
  for (uint32_t cut : {1u, 2u, 5u, 9u}) {
    clearReports();
    evaluateInteger(*rt, whole.data(), cut, 1);
    EXPECT_EQ(codes(), std::vector<uint32_t>{900030}) << cut;
  }
  clearReports();
  // Three header bytes and one operand byte complete the 7; the two bytes after them are an
  // unfinished header. The error is reported, yet the value already on the stack is returned.
  EXPECT_EQ(evaluateInteger(*rt, whole.data(), 3 + 1 + 2, 1), 7);  // the bottom entry survives
  EXPECT_EQ(codes(), std::vector<uint32_t>{900030});

  // The integer entry refuses these value types even though the code itself is well formed,
  // returning 0 instead of the 1 it pushes.
  for (uint8_t valueType : {0, 5, 200}) {
    clearReports();
    const Expression one = Expression().integer(1);
    EXPECT_EQ(evaluateInteger(*rt, one.data(), one.size(), valueType), 0);
    EXPECT_EQ(codes(), std::vector<uint32_t>{900030});
  }
  EXPECT_EQ(realOf(Expression().integer(1), 7), 1.0);  // value types 6..9 have a real entry

  // The limits themselves are fine.
  clearReports();
  Expression full;
  for (int i = 0; i < kEvaluatorStackSize; ++i) full.integer(1);
  EXPECT_EQ(integerOf(full), 1);
  EXPECT_EQ(textOf(Expression().text(std::string(4000, 'a')).text(std::string(95, 'b')).op('+')).size(), 4095u);
  // The limit applies to the text after escapes are resolved: 4095 pairs take 8190 characters in
  // the literal but leave 4095 line feeds.
  EXPECT_EQ(textOf(Expression().text(repeat("\\n", 4095))).size(), 4095u);
  EXPECT_TRUE(rt->errors.reported.empty());
}

}  // namespace
}  // namespace tamsel::test
