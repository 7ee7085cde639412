// Data files and calculations run from scripts.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "shared/checksum.h"
#include "support/assembled_game.h"

namespace tamsel {
namespace {

using test::AssembledGame;

TEST(DataFileCommandsTest, FieldsLinesAndCounts) {
  // The result arrays are longer than most of the lines read, so that the elements behind the last
  // field can be checked as well. The paths use both kinds of separator.
  AssembledGame game(R"(
global str all[10] @1000
global str second[4] @1001
global int lines @1002
global int linesWithoutEnd @1003
global int fieldsOfFirst @1004
global int fieldsOfAll @1005
*SYSTEM_START
CSVREAD file="data/quoted.csv" result=&all
CSVREAD file="data\\three.csv" line=2 result=&second
CSVCOUNT file="data/three.csv" lines result=lines
CSVCOUNT file="data/three_open.csv" lines result=linesWithoutEnd
CSVCOUNT file="data/three.csv" lines=1 fields result=fieldsOfFirst
CSVCOUNT file="data/quoted.csv" fields result=fieldsOfAll
WAIT frames=100
)");
  // The blank and the tab before a field are dropped, the quotes stay in it, and commas inside
  // either kind of quote do not split. The CR LF counts as one line end.
  game.folder().write("data/quoted.csv", std::string("one, \"a,b\",\t'c,d'\r\n"));
  // Ends its three lines with LF, CR and CR LF. The end after "f" opens a fourth, empty line; the
  // next file lacks that end and so counts 3.
  game.folder().write("data/three.csv", std::string("a,b\nc,d,e\rf\r\n"));
  game.folder().write("data/three_open.csv", std::string("a,b\nc,d,e\rf"));
  ASSERT_TRUE(game.run(2));
  EXPECT_TRUE(game.codes().empty());
  // The fields of the line, the empty line after its line end, and the empty
  // element that ends what was read.
  const std::vector<std::string> all = {"one", "\"a,b\"", "'c,d'", "", "", "", "", "", "", ""};
  for (int e = 0; e < 10; ++e) EXPECT_EQ(all[e], game.text(1000, e)) << e;
  EXPECT_EQ("c", game.text(1001, 0));
  EXPECT_EQ("e", game.text(1001, 2));
  EXPECT_EQ("", game.text(1001, 3));
  EXPECT_EQ(4, game.integer(1002));
  EXPECT_EQ(3, game.integer(1003));
  EXPECT_EQ(2, game.integer(1004));
  EXPECT_EQ(4, game.integer(1005)) << "three fields and the empty last line";
}

// The inputs are far larger than the array of three, and reading must stop at its last element
// without a report.
TEST(DataFileCommandsTest, HostileFilesAreReadWithinTheArray) {
  AssembledGame game(R"(
global str few[3] @1000
global int count @1001
*SYSTEM_START
CSVREAD file="long.csv" result=&few
CSVCOUNT file="long.csv" fields result=count
CSVREAD file="quote.csv" result=&few
WAIT frames=100
)");
  std::string longLine;
  // Even passes add "field" and odd ones a comma, which makes 100000 commas. The text ends in a
  // comma, so the count is 100001 with an empty last field.
  for (int i = 0; i < 200000; ++i) longLine += i % 2 ? "," : "field";
  game.folder().write("long.csv", longLine);
  // The quote stays open, so the comma after "closed" does not split and the whole file is one
  // field.
  game.folder().write("quote.csv", std::string("\"never closed, ") + std::string(100000, 'x'));
  ASSERT_TRUE(game.run(2));
  EXPECT_TRUE(game.codes().empty());
  EXPECT_EQ(100001, game.integer(1001));
  EXPECT_EQ("\"never closed, " + std::string(100000, 'x'), game.text(1000, 0));
  // The first CSVREAD left "field" here. It is empty now because the second one wrote its closing
  // empty element after its single field.
  EXPECT_EQ("", game.text(1000, 1));
}

// The run stops in the first frames and must leave at least one code; which one is not fixed here.
TEST(DataFileCommandsTest, AMissingFileStopsWithTheLoadersMessage) {
  AssembledGame game("global str a[2]\n*SYSTEM_START\nCSVREAD file=\"none.csv\" result=&a\nWAIT frames=9\n");
  EXPECT_FALSE(game.run(2));
  EXPECT_FALSE(game.codes().empty());
}

TEST(CalculationCommandsTest, MathSelectors) {
  AssembledGame game(R"(
global real r[9] @1000
global int absolute @1001
global int crc @1002
*SYSTEM_START
MATH result=r[0] x=0.5 sin
MATH result=r[1] x=1 y=0 atan2
MATH result=r[2] x=9 sqrt
MATH result=r[3] x=-2.5 abs
MATH result=absolute x=-7 abs
MATH result=r[4] x=2 y=10 pow
MATH result=r[5] x=1000 log10
MATH result=r[6] x=1 cos tan
MATH result=crc text="SYSTEM_START" crc
WAIT frames=100
)");
  ASSERT_TRUE(game.run(2));
  EXPECT_TRUE(game.codes().empty());
  EXPECT_DOUBLE_EQ(std::sin(0.5), game.real(1000, 0));
  // x is the first operand: atan2(1, 0) is pi / 2, while the swapped order would give 0. In the
  // same way pow below gives 2^10 and not 10^2.
  EXPECT_DOUBLE_EQ(std::numbers::pi / 2, game.real(1000, 1));
  EXPECT_DOUBLE_EQ(3.0, game.real(1000, 2));
  EXPECT_DOUBLE_EQ(2.5, game.real(1000, 3));
  // The same selector as r[3], this time into an integer variable.
  EXPECT_EQ(7, game.integer(1001));
  EXPECT_DOUBLE_EQ(1024.0, game.real(1000, 4));
  EXPECT_DOUBLE_EQ(3.0, game.real(1000, 5));
  EXPECT_DOUBLE_EQ(std::cos(1.0), game.real(1000, 6)) << "cos is tested before tan";
  EXPECT_EQ(static_cast<int64_t>(crc32(std::string_view("SYSTEM_START"))), game.integer(1002));
}

// The bounds are given with the larger first. Valid draws are 1 to 10, so elements 0 and 11 catch
// a draw that is off by one at either end.
const char kDraws[] = R"(
global int hits[12] @1000
global int v @1001
*SYSTEM_START
LOOP 300
  MATH result=v x=10 y=1 random
  hits[v] += 1
LOOPEND
WAIT frames=100
)";

TEST(CalculationCommandsTest, RandomIntegersCoverTheRangeAndRepeatInHeadlessRuns) {
  AssembledGame first(kDraws);
  AssembledGame second(kDraws);
  ASSERT_TRUE(first.run(2));
  ASSERT_TRUE(second.run(2));
  EXPECT_TRUE(first.codes().empty());
  int64_t total = 0;
  for (int value = 0; value < 12; ++value) {
    const int64_t hits = first.integer(1000, value);
    if (value >= 1 && value <= 10) {
      EXPECT_GT(hits, 0) << value;
    } else {
      EXPECT_EQ(0, hits) << value;
    }
    EXPECT_EQ(hits, second.integer(1000, value)) << "the virtual clock seeds the same numbers";
    total += hits;
  }
  // The total shows that no pass of the loop went uncounted.
  EXPECT_EQ(300, total);
}

// The command reads its inputs from two arrays and writes x, y, width and height back into
// elements 31 to 34 of the second one.
TEST(CalculationCommandsTest, ProjectionIntoRealIntegerShortAndTextArrays) {
  AssembledGame game(R"(
global int ints[8] @1000
global real reals[35] @1001
global real halved[35] @1002
global int truncated[35] @1003
global real short[33] @1004
*SYSTEM_START
ints[5] = 640
ints[6] = 480
reals[20] = 100.0
reals[21] = 100.0
PROJECT integers=&ints reals=&reals
halved[20] = 100.0
halved[21] = 100.0
halved[16] = 100.0
halved[15] = 100.0
PROJECT integers=&ints reals=&halved
truncated[16] = 33
truncated[15] = 100
truncated[20] = 100
truncated[21] = 100
PROJECT integers=&ints reals=&truncated
short[20] = 100.0
short[21] = 100.0
PROJECT integers=&ints reals=&short
WAIT frames=100
)");
  ASSERT_TRUE(game.run(2));
  EXPECT_TRUE(game.codes().empty());
  // The centre of the 640 by 480 given in the integer array. Width and height are 0 because
  // elements 16 and 17 were not set.
  EXPECT_DOUBLE_EQ(320.0, game.real(1001, 31));
  EXPECT_DOUBLE_EQ(240.0, game.real(1001, 32));
  EXPECT_DOUBLE_EQ(0.0, game.real(1001, 33));
  EXPECT_DOUBLE_EQ(0.0, game.real(1001, 34));
  EXPECT_DOUBLE_EQ(50.0, game.real(1002, 33)) << "100 units deeper halve the scale";
  // 33 at half scale is 16.5, and the integer array keeps the whole part.
  EXPECT_EQ(16, game.integer(1003, 33)) << "16.5 truncated";
  // This array ends at element 32, so x and y fit and width and height have no place. That must
  // pass without a report.
  EXPECT_DOUBLE_EQ(320.0, game.real(1004, 31));
  EXPECT_DOUBLE_EQ(240.0, game.real(1004, 32));

  // The text array has all 35 elements, so it is refused for its kind and not for its length.
  AssembledGame text("global int i[8]\nglobal str t[35]\n*SYSTEM_START\nPROJECT integers=&i reals=&t\nWAIT frames=9\n");
  EXPECT_FALSE(text.run(2));
  EXPECT_FALSE(text.codes().empty());
  EXPECT_EQ(101140u, text.codes()[0]);
}

}  // namespace
}  // namespace tamsel
