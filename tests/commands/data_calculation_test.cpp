/*
 * Checks the splitting of comma-separated text and the projection formula directly, without
 * running a script. Two small helpers gather what the line and field visitors hand to their
 * callbacks, so that a whole result can be compared at once. The projection test keeps changing
 * one input structure, so its later expectations build on the values set before them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/csv_text.h"
#include "commands/projection.h"

namespace tamsel {
namespace {

std::vector<std::string> fields(std::string_view line) {
  std::vector<std::string> out;
  // Returning true asks for the next field; the helper wants them all.
  forEachCsvField(line, [&](std::string_view f) {
    out.emplace_back(f);
    return true;
  });
  return out;
}

// The views point into the caller's data. The tests pass string literals, which outlive them.
std::vector<std::string_view> lines(std::string_view data) {
  std::vector<std::string_view> out;
  forEachCsvLine(data, [&](std::string_view line) {
    out.push_back(line);
    return true;
  });
  return out;
}

TEST(CsvTextTest, QuotesKeepCommasAndStayInTheField) {
  EXPECT_EQ((std::vector<std::string>{"one", "\"a,b\"", "three"}), fields("one,\"a,b\",three"));
  // Each quote character toggles its own state, whatever the other's state is.
  EXPECT_EQ((std::vector<std::string>{"'a\"b',c\"", "d"}), fields("'a\"b',c\",d"));
  // The mirror of the case above: the single quote opens inside the double one and still guards
  // the comma after c.
  EXPECT_EQ((std::vector<std::string>{"\"a'b\",c'", "d"}), fields("\"a'b\",c',d"));
  EXPECT_EQ((std::vector<std::string>{"'x,\"y',z"}), fields("'x,\"y',z")) << "the double quote is still open";
  // Blanks and tabs go before a field but stay behind it, and a closing comma adds an empty field.
  EXPECT_EQ((std::vector<std::string>{"a ", "b", ""}), fields("  a ,\t b,"));
  EXPECT_EQ((std::vector<std::string>{"no comma"}), fields("no comma"));
  // Even an empty line has one field, just as empty data below has one line.
  EXPECT_EQ((std::vector<std::string>{""}), fields(""));
}

TEST(CsvTextTest, LineEndsOfEveryKindAndTheLastLine) {
  EXPECT_EQ(4u, lines("a\r\nb\rc\n").size()) << "three lines and the empty one after the last end";
  EXPECT_EQ(3u, lines("a\r\nb\rc").size());
  EXPECT_EQ((std::vector<std::string_view>{"a", "", "b"}), lines("a\n\nb"));
  EXPECT_EQ(1u, lines("").size());
  EXPECT_EQ(3u, csvFieldCount("a,'b,c',d"));
}

TEST(ProjectionTest, CentredDepthPlacementAndHalvingPerHundredUnits) {
  ProjectionInput in;
  in.I[5] = 640;
  in.I[6] = 480;
  in.R[20] = in.R[21] = 100;
  ProjectionResult out = computeProjection(in);
  EXPECT_DOUBLE_EQ(320.0, out.x);
  EXPECT_DOUBLE_EQ(240.0, out.y);
  EXPECT_DOUBLE_EQ(0.0, out.width);
  EXPECT_DOUBLE_EQ(0.0, out.height);

  in.R[16] = in.R[17] = 100;
  EXPECT_DOUBLE_EQ(100.0, computeProjection(in).width);
  in.R[15] = 100;
  // 100 units of depth bring the width from 100 to 50.
  EXPECT_DOUBLE_EQ(50.0, computeProjection(in).width) << "B halves";

  in.I[7] = 1;  // no depth scaling
  in.R[13] = 10;
  in.R[18] = 4;
  // Gives 6. R[15] is still 100, so this also shows that the switch turned depth off.
  EXPECT_DOUBLE_EQ(10.0 - 4.0 * 100 / 100, computeProjection(in).x);
}

}  // namespace
}  // namespace tamsel
