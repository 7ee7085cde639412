/*
 * Checks how variables are defined, converted, assigned, resized and initialised, and how system
 * variables are answered from the runtime. Ordinary records hold their elements themselves;
 * initialiseVariables fills them from a byte image of definitions, which the tests build with
 * DefinitionsImage. Definitions, stores and resizes return 0 or -1, and a refusal reports a code
 * unless the element lies outside the array. Loops clear the reports before each case, since the
 * codes are compared as a whole list.
 */
#include "script/variable_store.h"

#include "app/runtime.h"
#include "script/script_fixture.h"
#include "script/system_variables.h"
#include "shared/byte_writer.h"

namespace tamsel::test {
namespace {

using VariableStoreTest = ScriptFixture;

TEST_F(VariableStoreTest, ElementCountLimits) {
  defineInt(1000, 7, {2, 3});
  // The count is the product of the dimensions, 2 * 3 = 6, and each element starts with the
  // defined value.
  EXPECT_EQ(findVariable(*rt, 1000)->elementCount, 6);
  EXPECT_EQ(findVariable(*rt, 1000)->integers, std::vector<int64_t>(6, 7));

  // The limit is 4,000,000 elements: 2000 * 2000 just fits, 2000 * 2001 = 4,002,000 does not.
  // Sizes below 1 have their own code, even when another dimension is over the limit by itself.
  // The eight sizes of 65536 multiply to 2 to the power of 128, which is 0 in 64 bits, so the
  // check must catch the excess before the product wraps.
  struct Case {
    std::initializer_list<int32_t> dimensions;
    uint32_t code;
  } cases[] = {
      {{2000, 2001}, 101100},
      {{2000, 2000}, 0},
      {{0}, 101110},
      {{-2, -3}, 101110},  // a positive product of negative sizes is still wrong
      {{5000000, 0}, 101110},
      {{65536, 65536, 65536, 65536, 65536, 65536, 65536, 65536}, 101100},
  };
  for (const Case& c : cases) {
    clearReports();
    setShape(1001, c.dimensions);
    // A code of 0 in the table stands for a definition that succeeds and reports nothing.
    EXPECT_EQ(defineReal(*rt, 1001, 1.0), c.code ? -1 : 0);
    EXPECT_EQ(codes(), c.code ? std::vector<uint32_t>{c.code} : std::vector<uint32_t>{});
  }
  // Four million copies of a 300-byte text would pass a gigabyte: out of memory.
  clearReports();
  // This shape passed in the cases above, so it is the text that is refused here: 4,000,000 * 300
  // bytes are 1.2 billion.
  setShape(1002, {2000, 2000});
  EXPECT_EQ(defineString(*rt, 1002, std::string(300, 'x')), -1);
  EXPECT_EQ(codes(), std::vector<uint32_t>{100010});
}

TEST_F(VariableStoreTest, StoresConvertOrRefuse) {
  defineInt(1000, 0);
  defineDouble(1001, 0.0);
  defineText(1002, "long initial text", {2});
  // Storing a real in an integer cuts toward zero: 3.9 becomes 3 and -3.9 becomes -3, not -4.
  EXPECT_EQ(storeReal(*rt, 1000, 0, 3.9), 0);
  EXPECT_EQ(readInteger(*rt, 1000, 0), 3);
  EXPECT_EQ(storeReal(*rt, 1000, 0, -3.9), 0);
  EXPECT_EQ(readInteger(*rt, 1000, 0), -3);
  EXPECT_EQ(storeInteger(*rt, 1001, 0, 7), 0);
  EXPECT_EQ(readReal(*rt, 1001, 0), 7.0);
  // The view is five bytes long with a zero in the middle; the stored text ends at that zero. Its
  // neighbour, element 0, keeps the initial text.
  EXPECT_EQ(storeString(*rt, 1002, 1, std::string_view("ab\0cd", 5)), 0);
  EXPECT_EQ(readString(*rt, 1002, 1), "ab");
  EXPECT_EQ(readString(*rt, 1002, 0), "long initial text");
  EXPECT_EQ(storeInteger(*rt, 1000, 1, 5), -1);  // outside: ignored silently
  EXPECT_EQ(storeString(*rt, 1002, -1, "x"), -1);
  EXPECT_EQ(readString(*rt, 1002, 2), "");
  EXPECT_TRUE(rt->errors.reported.empty());

  // A number for a text variable or a text for a number is reported, unlike the outside elements
  // above.
  EXPECT_EQ(storeInteger(*rt, 1002, 0, 1), -1);
  EXPECT_EQ(storeReal(*rt, 1002, 0, 1.0), -1);
  EXPECT_EQ(storeString(*rt, 1000, 0, "1"), -1);
  EXPECT_EQ(codes(), (std::vector<uint32_t>{101140, 101140, 101140}));
}

TEST_F(VariableStoreTest, AssignmentOperators) {
  const int64_t kMax = INT64_MAX;
  // Operators 0 to 8 are set, add, subtract, multiply, divide, remainder, and, or, exclusive or.
  // Addition wraps, so the largest value plus 1 is the smallest. Division cuts toward zero, -7 / 2
  // = -3 with remainder -1. Dividing by 0, or taking the remainder by 0, keeps the old value.
  // INT64_MIN / -1 has no 64-bit result and must give INT64_MIN instead of trapping.
  struct IntegerCase {
    uint8_t op;
    int64_t start, operand, expected;
  } integers[] = {
      {0, 5, 9, 9},   {1, kMax, 1, INT64_MIN}, {2, 5, 9, -4},   {3, 5, -3, -15}, {4, -7, 2, -3},
      {4, 7, 0, 7},   {4, INT64_MIN, -1, INT64_MIN}, {5, -7, 2, -1}, {5, 7, 0, 7}, {6, 6, 3, 2},
      {7, 6, 3, 7},   {8, 6, 3, 5},
  };
  defineInt(1000, 0);
  for (const IntegerCase& c : integers) {
    storeInteger(*rt, 1000, 0, c.start);
    applyAssignment(*rt, c.op, 1000, 0, {.integer = c.operand});
    EXPECT_EQ(readInteger(*rt, 1000, 0), c.expected) << int(c.op) << " " << c.start << " " << c.operand;
  }
  // Operators 9 to 17 repeat the same order for reals. The remainder and the bit operators first
  // cut both sides to integers: 7.5 and 2.0 give 7 % 2 = 1, and 7.9 and 3.2 give 7 & 3 = 3. An
  // operand of 0.9 is cut to 0 and so keeps 7.5, as a division by 0.0 does.
  struct RealCase {
    uint8_t op;
    double start, operand, expected;
  } reals[] = {
      {9, 1.5, 2.25, 2.25}, {10, 1.5, 2.25, 3.75}, {11, 1.5, 2.25, -0.75}, {12, 1.5, 2.0, 3.0},
      {13, 7.5, 2.0, 3.75}, {13, 7.5, 0.0, 7.5},   {14, 7.5, 2.0, 1.0},    {14, 7.5, 0.9, 7.5},
      {15, 7.9, 3.2, 3.0},  {16, 4.5, 3.9, 7.0},   {17, 6.1, 3.9, 5.0},
  };
  defineDouble(1001, 0.0);
  for (const RealCase& c : reals) {
    storeReal(*rt, 1001, 0, c.start);
    applyAssignment(*rt, c.op, 1001, 0, {.real = c.operand});
    EXPECT_EQ(readReal(*rt, 1001, 0), c.expected) << int(c.op) << " " << c.start << " " << c.operand;
  }
  // The wrong table, an unknown operator and an outside element change nothing.
  applyAssignment(*rt, 1, 1001, 0, {.integer = 5, .real = 5.0});
  applyAssignment(*rt, 18, 1001, 0, {.integer = 5, .real = 5.0});
  applyAssignment(*rt, 10, 1001, 1, {.real = 5.0});
  // The last case of the loop left 5.0 here, so an addition that did act would show as 10.0.
  EXPECT_EQ(readReal(*rt, 1001, 0), 5.0);
  EXPECT_TRUE(rt->errors.reported.empty());
}

TEST_F(VariableStoreTest, ResizeKeepsLeadingElements) {
  defineText(1000, "s", {3});
  storeString(*rt, 1000, 2, "last");
  ASSERT_EQ(resizeArray(*rt, 1000, 5), 0);
  EXPECT_EQ(findVariable(*rt, 1000)->strings, (std::vector<std::string>{"s", "s", "last", "", ""}));
  EXPECT_EQ(findVariable(*rt, 1000)->dimensions[0], 5);
  defineInt(1001, 9, {3});
  ASSERT_EQ(resizeArray(*rt, 1001, 2), 0);
  // Shrinking to 2 drops the third 9 for good. Growing again adds zeros, not the value the array
  // was defined with.
  ASSERT_EQ(resizeArray(*rt, 1001, 4), 0);
  EXPECT_EQ(findVariable(*rt, 1001)->integers, (std::vector<int64_t>{9, 9, 0, 0}));
  // One element more than the limit, with the same code as a definition that is too large.
  EXPECT_EQ(resizeArray(*rt, 1001, 4000001), -1);
  EXPECT_EQ(codes(), std::vector<uint32_t>{101100});
}

// A definitions image: header, count, definitions.
struct DefinitionsImage {
  ByteWriter out;
  uint16_t count = 0;
  DefinitionsImage() {
    // Four bytes, so the zero that ends the literal goes into the image as well.
    out.raw("TMV", 4);
    out.u32(466);
    // Room for the count at offset 8, after two fields of four bytes; image() fills it in.
    out.u16(0);
  }
  // Writes the part that all definitions share and counts the definition. The value must follow
  // directly: integer() and text() append it, and whoever calls head() alone has to do so too.
  void head(uint8_t scope, uint16_t script, uint16_t number, uint8_t type, std::initializer_list<uint32_t> dims) {
    ++count;
    out.u8(scope);
    out.u16(script);
    out.u16(number);
    out.u8(type);
    out.u8(static_cast<uint8_t>(dims.size()));
    for (uint32_t d : dims) out.u32(d);
  }
  void integer(uint8_t scope, uint16_t script, uint16_t number, int64_t value, std::initializer_list<uint32_t> dims = {}) {
    head(scope, script, number, 1, dims);
    // One value of eight bytes whatever the dimensions are; it is given to all the elements.
    out.u64(static_cast<uint64_t>(value));
  }
  void text(uint8_t scope, uint16_t script, uint16_t number, const Expression& e) {
    head(scope, script, number, 3, {});
    // A text's value is an expression, stored as its length in bytes and its code, and evaluated
    // when the variable is initialised.
    out.u16(static_cast<uint16_t>(e.size()));
    out.raw(e.data(), e.size());
  }
  std::vector<uint8_t> image() {
    // Works on a copy, so out stays as it was. The count goes in with its low byte first.
    std::vector<uint8_t> bytes = out.bytes;
    bytes[8] = static_cast<uint8_t>(count);
    bytes[9] = static_cast<uint8_t>(count >> 8);
    return bytes;
  }
};

TEST_F(VariableStoreTest, InitialisesGlobalsAtStartAndLocalsOncePerRun) {
  DefinitionsImage d;
  // Scope 1 is initialised at the start, scope 2 only for the script named in its definition.
  d.integer(1, 0, 1000, 11, {2});
  d.integer(2, 3, 1001, 22);
  d.integer(2, 4, 1002, 33);
  d.head(7, 0, 1003, 1, {});  // unknown scope: skipped by its size
  d.out.u64(44);
  // The 5 is turned into text by 's' and joined by '+', giving "g5". The definition after it reads
  // this variable, so the globals must be initialised before the locals of script 3.
  d.text(1, 0, 1004, Expression().text("g").integer(5).op('s').op('+'));
  d.text(2, 3, 1005, Expression().read(1004).text("!").op('+'));
  rt->script.variables.definitions = d.image();

  ASSERT_EQ(initialiseVariables(*rt, 1, 0), 0);
  EXPECT_EQ(readInteger(*rt, 1000, 1), 11);
  EXPECT_EQ(readString(*rt, 1004, 0), "g5");
  EXPECT_EQ(findVariable(*rt, 1001)->type, kVariableUndefined);
  EXPECT_EQ(findVariable(*rt, 1003)->type, kVariableUndefined);

  ASSERT_EQ(initialiseVariables(*rt, 2, 3), 0);
  EXPECT_EQ(readInteger(*rt, 1001, 0), 22);
  EXPECT_EQ(readString(*rt, 1005, 0), "g5!");
  EXPECT_EQ(findVariable(*rt, 1002)->type, kVariableUndefined);

  storeInteger(*rt, 1001, 0, 99);
  // The second call for script 3 finds its locals already initialised and leaves the stored 99
  // alone.
  ASSERT_EQ(initialiseVariables(*rt, 2, 3), 0);
  EXPECT_EQ(readInteger(*rt, 1001, 0), 99);
  EXPECT_TRUE(rt->errors.reported.empty());
}

TEST_F(VariableStoreTest, DamagedDefinitionsStopWith900070) {
  DefinitionsImage outside;
  outside.integer(1, 0, 1100, 1);  // the table has 1100 records
  DefinitionsImage nineDimensions;
  // Each dimension is 1, so the element count is fine and only the number of dimensions can be
  // refused.
  nineDimensions.integer(1, 0, 1000, 1, {1, 1, 1, 1, 1, 1, 1, 1, 1});
  DefinitionsImage cut;
  cut.integer(1, 0, 1000, 1);
  std::vector<uint8_t> cutImage = cut.image();
  // Takes three of the eight value bytes away: the head is complete, but the image ends inside the
  // value.
  cutImage.resize(cutImage.size() - 3);
  for (const std::vector<uint8_t>& image : {outside.image(), nineDimensions.image(), cutImage}) {
    clearReports();
    rt->script.variables.definitions = image;
    EXPECT_EQ(initialiseVariables(*rt, 1, 0), -1);
    EXPECT_EQ(codes(), std::vector<uint32_t>{900070});
  }
  DefinitionsImage tooBig;
  tooBig.integer(1, 0, 1000, 1, {2000, 2001});
  // This image is well formed, so the failure keeps the code of the element limit instead of
  // 900070.
  rt->script.variables.definitions = tooBig.image();
  clearReports();
  EXPECT_EQ(initialiseVariables(*rt, 1, 0), -1);
  EXPECT_EQ(codes(), std::vector<uint32_t>{101100});
}

// Made without the fixture, whose SetUp would already have created a table. Asking for 2 to the
// power of 32 records succeeds, but the table is held to kMaxVariableRecords.
TEST(VariableTable, KeepsAtMostTheAddressableRecords) {
  TempFolder folder;
  auto rt = headlessRuntime(folder.path());
  ASSERT_EQ(createVariableTable(*rt, 0xFFFFFFFFull + 1), 0);
  EXPECT_EQ(rt->script.variables.table.size(), kMaxVariableRecords);
}

// The runtime answers system variables, so their records keep only the shape:
// stores change nothing, reads still come from the runtime, wrong kinds still report.
TEST_F(VariableStoreTest, SystemVariablesHoldNoElements) {
  rt->app.argumentCount = 2;
  defineText(14, "", {65536});
  defineInt(13, 0);
  // The reference is kept over the stores and the resize below, so it also shows that the resize
  // changes this record's count in place.
  const ScriptVariable& dropped = *findVariable(*rt, 14);
  EXPECT_EQ(dropped.elementCount, 65536);
  EXPECT_TRUE(dropped.strings.empty());

  EXPECT_EQ(storeString(*rt, 14, 65535, "x"), 0);
  EXPECT_EQ(readString(*rt, 14, 65535), "");
  EXPECT_EQ(storeInteger(*rt, 13, 0, 9), 0);
  EXPECT_EQ(storeReal(*rt, 13, 0, 9.5), 0);
  applyAssignment(*rt, 1, 13, 0, {.integer = 5});
  // Still the argument count set at the top, although 9, 9.5 and an addition of 5 were accepted
  // before.
  EXPECT_EQ(readInteger(*rt, 13, 0), 2);
  EXPECT_TRUE(findVariable(*rt, 13)->integers.empty());
  EXPECT_TRUE(rt->errors.reported.empty());

  EXPECT_EQ(resizeArray(*rt, 14, 10), 0);
  EXPECT_EQ(dropped.elementCount, 10);
  EXPECT_TRUE(dropped.strings.empty());

  EXPECT_EQ(storeInteger(*rt, 14, 0, 1), -1);
  EXPECT_EQ(storeString(*rt, 13, 0, "1"), -1);
  EXPECT_EQ(codes(), (std::vector<uint32_t>{101140, 101140}));
}

TEST_F(VariableStoreTest, SystemVariableTable) {
  rt->app.argumentCount = 2;
  rt->app.arguments[2] = "second";
  rt->display.windows[2].mouseX = 17;
  rt->display.windows[0].mouseY = 23;
  EXPECT_EQ(readSystemInteger(*rt, 13, 0), 2);
  EXPECT_EQ(readSystemInteger(*rt, 49, 0), 999);
  EXPECT_EQ(readSystemInteger(*rt, 76, 0), 466);
  EXPECT_EQ(readSystemInteger(*rt, 101, 0), 17);
  EXPECT_EQ(readSystemInteger(*rt, 104, 0), 23);
  EXPECT_EQ(readSystemInteger(*rt, 509, 2), 384 + 72 + 1);
  EXPECT_EQ(readSystemInteger(*rt, 512, 70), 388 + 72 + 6);
  EXPECT_EQ(readSystemInteger(*rt, 600, 0), 0);
  rt->script.compiled.publishedCount = 77;
  EXPECT_EQ(readSystemInteger(*rt, 89, 0), 77);
  // Date and time: 0..7 now, 8..15 the start; months and week days in range.
  rt->app.startTime.year = 2001;
  rt->app.startTime.millisecond = 5;
  EXPECT_GE(readSystemInteger(*rt, 0, 0), 2020);
  EXPECT_GE(readSystemInteger(*rt, 0, 1), 1);
  EXPECT_LE(readSystemInteger(*rt, 0, 1), 12);
  EXPECT_LE(readSystemInteger(*rt, 0, 3), 6);
  // The start time was set by hand, so its first and last elements can be compared exactly; the
  // current time can only be checked against bounds.
  EXPECT_EQ(readSystemInteger(*rt, 0, 8), 2001);
  EXPECT_EQ(readSystemInteger(*rt, 0, 15), 5);
  EXPECT_EQ(readSystemInteger(*rt, 0, 16), 0);
  EXPECT_EQ(readSystemInteger(*rt, 0, -1), 0);
  // Memory: a total, an available part of it and the share in use.
  EXPECT_GT(readSystemInteger(*rt, 5, 0), 0);
  EXPECT_LE(readSystemInteger(*rt, 7, 0), readSystemInteger(*rt, 5, 0));
  EXPECT_LE(readSystemInteger(*rt, 6, 0), 100);
  char text[kTextBufferSize];
  // The result is the length without the closing zero, 6 for "second".
  EXPECT_EQ(readSystemText(*rt, 12, 2, text, sizeof text), 6u);
  EXPECT_STREQ(text, "second");
  EXPECT_EQ(readSystemText(*rt, 12, 9, text, sizeof text), 0u);
  EXPECT_EQ(readSystemText(*rt, 73, 0, text, sizeof text), 5u);
  EXPECT_STREQ(text, "save\\");

  // The store reaches the runtime: the base path of the menus changes with it.
  EXPECT_EQ(storeSystemText(*rt, 96, 0, "M1"), 0);
  EXPECT_EQ(treeBasePath(*rt, TreeBase::Menus), "M1");
  EXPECT_EQ(storeSystemText(*rt, 94, 0, "S1"), -1);  // the sound base is read-only
  EXPECT_EQ(storeSystemInteger(*rt, 110, 0, 1), 0);
  EXPECT_EQ(storeSystemInteger(*rt, 2, 0, 1), -1);
}

}  // namespace
}  // namespace tamsel::test
