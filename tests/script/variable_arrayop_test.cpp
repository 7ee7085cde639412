/*
 * Runs arrayOperation on integers, reals, texts and arrays and checks what it leaves in the
 * variables. Each call is described by an ArrayOpArguments: present[0] marks the source,
 * present[1] the destination, and higher slots choose an operation or carry an operand in values.
 * Results are read back from the destination, or from the source when the operation works in
 * place. Refused calls return -1, some with a reported code and some without one, and the tests
 * keep the two apart.
 */
#include "script/variable_arrayop.h"

#include "app/runtime.h"
#include "script/script_fixture.h"

namespace tamsel::test {
namespace {

class ArrayOpTest : public ScriptFixture {
 protected:
  void SetUp() override {
    ScriptFixture::SetUp();
    defineText(1000, "");
    defineText(1001, "");
    defineInt(1002, 0);
    defineDouble(1003, 0.0);
    defineInt(1010, 0, {3});
    defineText(1011, "", {3});
    defineInt(1012, 0, {2, 2});
  }

  // A negative destination leaves slot 1 unset. The parameter is 64 bits wide so that -1 cannot be
  // mistaken for a 32-bit variable number.
  ArrayOpArguments args(uint32_t source, std::initializer_list<int> switches, int64_t destination = -1) {
    ArrayOpArguments a;
    a.source.number = source;
    a.present[0] = true;
    if (destination >= 0) {
      a.destination.number = static_cast<uint32_t>(destination);
      a.present[1] = true;
    }
    for (int s : switches) a.present[s] = true;
    return a;
  }
  // Takes the arguments by value and returns the changed copy, so calls nest: the inner one sets
  // slot 4, the outer one slot 5.
  ArrayOpArguments withValue(ArrayOpArguments a, int descriptor, int64_t value) {
    a.present[descriptor] = true;
    a.values[descriptor] = value;
    return a;
  }
  std::string text(uint32_t number, int64_t element = 0) { return readString(*rt, number, element); }
  // Hands out the record's own vector, so a test can set a whole array in one assignment. The
  // tests assign as many values as the record has elements.
  std::vector<int64_t>& integers(uint32_t number) { return findVariable(*rt, number)->integers; }
};

TEST_F(ArrayOpTest, ConvertsBetweenNumbersAndTexts) {
  storeInteger(*rt, 1002, 0, -42);
  EXPECT_EQ(arrayOperation(*rt, args(1002, {6}, 1000)), 0);
  EXPECT_EQ(text(1000), "-42");
  storeReal(*rt, 1003, 0, 2.5);
  EXPECT_EQ(arrayOperation(*rt, args(1003, {6}, 1000)), 0);
  EXPECT_EQ(text(1000), "2.500000");

  // Hexadecimal text is read up to the first character that is no digit, so "0x1Fzz" gives 0x1F =
  // 31, while the decimal "12abc" further down is refused. An integer destination drops the
  // fraction, 3.9 to 3; a real one keeps it.
  struct Case {
    const char* text;
    uint32_t destination;
    double expected;
  } cases[] = {{"0x1Fzz", 1002, 31}, {"123", 1003, 123}, {"3.9", 1002, 3}, {"-3.9", 1003, -3.9}};
  for (const Case& c : cases) {
    storeString(*rt, 1000, 0, c.text);
    EXPECT_EQ(arrayOperation(*rt, args(1000, {6}, c.destination)), 0);
    // readReal also reads the integer variable 1002, so one comparison serves both destinations.
    EXPECT_EQ(readReal(*rt, c.destination, 0), c.expected) << c.text;
  }
  EXPECT_TRUE(rt->errors.reported.empty());

  storeString(*rt, 1000, 0, "12abc");
  EXPECT_EQ(arrayOperation(*rt, args(1000, {6}, 1002)), -1);
  // A conversion needs a number on one side and a text on the other. Text to text and integer to
  // real both report 108200; a text that is no number reports 108210.
  EXPECT_EQ(arrayOperation(*rt, args(1000, {6}, 1001)), -1);
  EXPECT_EQ(arrayOperation(*rt, args(1002, {6}, 1003)), -1);
  EXPECT_EQ(codes(), (std::vector<uint32_t>{108210, 108200, 108200}));
}

TEST_F(ArrayOpTest, CutsAndDeletesByCharacters) {
  const std::string abc = sjis("漢ab字c");  // five characters, the first two bytes long
  storeString(*rt, 1000, 0, abc);
  // Operation 3 cuts out a part, with the start in slot 4 and the count in slot 5. Start 1 and
  // count 2 give "ab": the two bytes of the first character count as one position.
  EXPECT_EQ(arrayOperation(*rt, withValue(withValue(args(1000, {3}, 1001), 4, 1), 5, 2)), 0);
  EXPECT_EQ(text(1001), "ab");
  EXPECT_EQ(arrayOperation(*rt, withValue(withValue(args(1000, {3}, 1001), 4, 2), 5, 2)), 0);
  EXPECT_EQ(text(1001), sjis("b字"));
  // Operation 2 deletes instead: removing three characters from position 0 leaves the last two of
  // the five.
  EXPECT_EQ(arrayOperation(*rt, withValue(withValue(args(1000, {2}, 1001), 4, 0), 5, 3)), 0);
  EXPECT_EQ(text(1001), sjis("字c"));
  // Without a destination the source takes the result.
  EXPECT_EQ(arrayOperation(*rt, withValue(withValue(args(1000, {3}), 4, 3), 5, 2)), 0);
  EXPECT_EQ(text(1000), sjis("字c"));
  EXPECT_TRUE(rt->errors.reported.empty());

  // The source now holds two characters, at positions 0 and 1. Start 2 is past the end and reports
  // the start code even with a count of 0. Start 1 with count 2 would end at 3 and reports the
  // count code. Cutting and deleting have their own pair of codes.
  struct Case {
    int operation;
    int64_t start, count;
    uint32_t code;
  } cases[] = {{3, 2, 0, 120010}, {3, 0, 3, 120020}, {2, 5, 1, 120110}, {2, 1, 2, 120120}};
  for (const Case& c : cases) {
    clearReports();
    EXPECT_EQ(arrayOperation(*rt, withValue(withValue(args(1000, {c.operation}, 1001), 4, c.start), 5, c.count)), -1);
    EXPECT_EQ(codes(), std::vector<uint32_t>{c.code});
  }
  clearReports();
  // Both sides must be texts; an integer as source or as destination reports the same code.
  EXPECT_EQ(arrayOperation(*rt, args(1002, {3}, 1001)), -1);
  EXPECT_EQ(arrayOperation(*rt, args(1000, {2}, 1002)), -1);
  EXPECT_EQ(codes(), (std::vector<uint32_t>{108220, 108220}));
}

TEST_F(ArrayOpTest, WidthAndCaseConversionsRunInTurn) {
  storeString(*rt, 1000, 0, sjis("aＢc"));
  EXPECT_EQ(arrayOperation(*rt, args(1000, {11}, 1001)), 0);
  EXPECT_EQ(text(1001), sjis("ａＢｃ"));
  EXPECT_EQ(arrayOperation(*rt, args(1000, {12}, 1001)), 0);
  EXPECT_EQ(text(1001), "aBc");
  // Switch 7 raises the single-byte a and c but leaves the full-width letter alone; switch 10
  // lowers just that letter.
  EXPECT_EQ(arrayOperation(*rt, args(1000, {7}, 1001)), 0);
  EXPECT_EQ(text(1001), sjis("AＢC"));
  EXPECT_EQ(arrayOperation(*rt, args(1000, {10}, 1001)), 0);
  EXPECT_EQ(text(1001), sjis("aｂc"));
  // Several at once: each reads the source, the last one wins.
  EXPECT_EQ(arrayOperation(*rt, args(1000, {9, 8}, 1001)), 0);
  EXPECT_EQ(text(1001), sjis("aＢc"));
  EXPECT_TRUE(rt->errors.reported.empty());
  EXPECT_EQ(arrayOperation(*rt, args(1000, {7})), -1);  // no destination: variable 0 is no text
  EXPECT_EQ(codes(), std::vector<uint32_t>{108220});
}

TEST_F(ArrayOpTest, ArraysResizeInsertAndDelete) {
  integers(1010) = {1, 2, 3};
  // Slot 14 inserts at the given index and slot 15 deletes there. The length stays 3 in both:
  // inserting at 0 pushes the 3 out, deleting at 0 closes the gap and puts a 0 at the end.
  EXPECT_EQ(arrayOperation(*rt, withValue(args(1010, {}), 14, 0)), 0);
  EXPECT_EQ(integers(1010), (std::vector<int64_t>{0, 1, 2}));
  integers(1010) = {1, 2, 3};
  EXPECT_EQ(arrayOperation(*rt, withValue(args(1010, {}), 15, 0)), 0);
  EXPECT_EQ(integers(1010), (std::vector<int64_t>{2, 3, 0}));
  EXPECT_EQ(arrayOperation(*rt, withValue(args(1010, {}), 15, 3)), 0);  // outside: nothing
  EXPECT_EQ(integers(1010), (std::vector<int64_t>{2, 3, 0}));

  for (int i = 0; i < 3; ++i) storeString(*rt, 1011, i, std::string(1, static_cast<char>('a' + i)));
  EXPECT_EQ(arrayOperation(*rt, withValue(args(1011, {}), 14, 1)), 0);
  EXPECT_EQ(findVariable(*rt, 1011)->strings, (std::vector<std::string>{"a", "", "b"}));
  // A system array holds no elements to move.
  defineText(14, "", {8});
  // The first 14 is the variable's number, the second the insert slot.
  EXPECT_EQ(arrayOperation(*rt, withValue(args(14, {}), 14, 2)), 0);
  EXPECT_EQ(arrayOperation(*rt, withValue(args(14, {}), 15, 7)), 0);
  EXPECT_TRUE(findVariable(*rt, 14)->strings.empty());

  // Each step starts from the size the one before left: set 5, 5 + 2 = 7, 7 - 3 = 4, 4 * 3 = 12,
  // then dividing by 0 keeps 12, and 12 / 4 = 3. Changing the order changes every expected size.
  struct Resize {
    uint8_t op;
    int64_t operand, expected;
  } resizes[] = {{0, 5, 5}, {1, 2, 7}, {2, 3, 4}, {3, 3, 12}, {4, 0, 12}, {4, 4, 3}};
  for (const Resize& r : resizes) {
    ArrayOpArguments a = withValue(args(1010, {}), 13, r.operand);
    a.resizeOperator = r.op;
    EXPECT_EQ(arrayOperation(*rt, a), 0);
    EXPECT_EQ(findVariable(*rt, 1010)->elementCount, r.expected) << int(r.op);
    EXPECT_EQ(findVariable(*rt, 1010)->dimensions[0], r.expected);
  }
  // The size never fell below three on the way, so the first three values came through.
  EXPECT_EQ(integers(1010), (std::vector<int64_t>{2, 3, 0}));
  EXPECT_TRUE(rt->errors.reported.empty());

  // A size below 1 and arrays of other shapes end the command with a message box.
  ArrayOpArguments shrink = withValue(args(1010, {}), 13, 0);
  EXPECT_EQ(arrayOperation(*rt, shrink), -1);
  EXPECT_EQ(arrayOperation(*rt, withValue(args(1012, {}), 13, 9)), -1);
  EXPECT_EQ(arrayOperation(*rt, withValue(args(1012, {}), 14, 0)), -1);
  EXPECT_EQ(arrayOperation(*rt, withValue(args(1002, {}), 15, 0)), -1);
  // The refused calls left the size from the loop in place, added no entry to the reports and did
  // not stop the application.
  EXPECT_EQ(findVariable(*rt, 1010)->elementCount, 3);
  EXPECT_TRUE(rt->errors.reported.empty());
  EXPECT_FALSE(rt->app.stop);
}

}  // namespace
}  // namespace tamsel::test
