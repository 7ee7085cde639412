// readArguments: kinds, range checks and their messages, on small games.
#include <gtest/gtest.h>

#include "commands/arguments.h"
#include "support/script_game.h"

namespace tamsel {
namespace {

using test::Expression;
using test::ScriptGame;
using test::ScriptText;

constexpr uint8_t N = kArgumentNumeric;
// A command number, unrelated to the check number 12 that the tests below use.
constexpr uint8_t kEnd = 12;

// ARGCHECK00 with one argument under `check`, given `value`; the codes reported.
std::vector<uint32_t> checkOne(uint8_t check, int64_t value, std::string* message = nullptr) {
  ScriptGame game;
  // The formats print just their substitutes separated by slashes, so a message shows which values
  // the reader passed and in what order. 101000 takes five, ending with the lower and the upper
  // bound.
  game.errors.entries = {{101000, "%s/%s/%d/%d/%d"}, {101010, "%s/%s/%d/%d"}, {101020, "%s/%s/%d"},
                         {101030, "%s/%s/%d"},       {101210, "%s/%s/%d/%d"}, {101220, "%s/%s/%d"}};
  game.define(0, "ARGCHECK00", {{"a", N, check}});
  game.label("SYSTEM_START");
  ScriptText& s = game.script();
  s.add(0, {s.value(0, value)});
  s.add(kEnd);
  // EXPECT and not ASSERT, because the ASSERT macros return without a value and this helper
  // returns one.
  EXPECT_TRUE(game.start());
  game.frames(1);
  if (message && !game.runtime().errors.reported.empty()) {
    // The formatted entry is the last line of the report. Without a newline rfind gives npos, and
    // npos + 1 wraps to 0, so the whole text is kept.
    const std::string& text = game.runtime().errors.reported[0].text;
    *message = text.substr(text.rfind('\n') + 1);
  }
  return game.codes();
}

TEST(ArgumentReaderTest, RangeChecks) {
  // Check 8 takes this value yet refuses 2^32 itself: the low 32 bits are 5 here and 0 there, and
  // they decide.
  const int64_t low32Five = (int64_t{1} << 32) + 5;
  const struct {
    uint8_t check;
    int64_t value;
    uint32_t code;  // 0: passes
  } cases[] = {
      {12, 0, 101000},         {12, 1, 0},          {12, 256, 0},          {12, 257, 101000},
      {8, low32Five, 0},       {8, int64_t{1} << 32, 101000},              {3, -1, 101000},
      {23, -1, 0},             {23, 16777215, 0},   {23, -2, 101020},      {23, 16777216, 101020},
      {24, 0, 0},              {24, -1, 101030},    {24, 16777216, 101030},
      {27, -1, 101220},        {27, 0, 0},          {27, 3, 0},            {27, 4, 101210},
      {1, -1, 101010},         {1, 0, 0},           {2, 0, 101010},        {2, 1, 0},
      {25, 639, 0},            {25, 640, 101000},   {26, 479, 0},          {26, -1, 101000},
      {0, -123456789, 0},
  };
  for (const auto& c : cases) {
    // Code 0 becomes an empty list, so a passing value must report nothing and a failing one
    // exactly its single code.
    const std::vector<uint32_t> expected = c.code ? std::vector<uint32_t>{c.code} : std::vector<uint32_t>{};
    EXPECT_EQ(expected, checkOne(c.check, c.value)) << "check " << int(c.check) << " value " << c.value;
  }
}

TEST(ArgumentReaderTest, RangeMessagesNameCommandArgumentValueAndBounds) {
  const struct {
    uint8_t check;
    int64_t value;
    const char* message;
  } cases[] = {
      {12, 257, "ARGCHECK00/a/257/1/256"}, {2, -5, "ARGCHECK00/a/-5/1"},  {25, 700, "ARGCHECK00/a/700/0/639"},
      {23, -2, "ARGCHECK00/a/-2"},        {27, 9, "ARGCHECK00/a/9/3"},
  };
  for (const auto& c : cases) {
    std::string message;
    // The message stays empty when nothing is reported, so a value that slips through its check
    // fails the comparison too.
    checkOne(c.check, c.value, &message);
    EXPECT_EQ(c.message, message);
  }
}

TEST(ArgumentReaderTest, AFailedCheckStopsBeforeLaterArguments) {
  ScriptGame game;
  // b gets 0 under check 12, whose range is 1 to 256, so reading ends there with 101000 and c is
  // not reached.
  game.define(0, "ARGCHECK00", {{"a", N, 0}, {"b", N, 12}, {"c", N, 0}});
  game.label("SYSTEM_START");
  ScriptText& s = game.script();
  // Reading variable 5000, which has no record, would report 108010.
  s.add(0, {s.value(0, 1), s.value(1, 0), s.value(2, Expression().read(5000))});
  ASSERT_TRUE(game.start());
  EXPECT_FALSE(game.frames(1));
  EXPECT_EQ(std::vector<uint32_t>{101000}, game.codes());
}

TEST(ArgumentReaderTest, NopNeverEvaluatesItsArguments) {
  ScriptGame game;
  // Either argument would report if it were read: a is 0 under check 12, and b reads a variable
  // without a record.
  game.define(9, "NOP09", {{"a", N, 12}, {"b", N, 0}});
  game.label("SYSTEM_START");
  ScriptText& s = game.script();
  s.add(9, {s.value(0, 0), s.value(1, Expression().read(5000))});
  // The probe shows that the script went on to the command after NOP09.
  s.probe(1);
  s.add(kEnd);
  ASSERT_TRUE(game.start());
  game.frames(1);
  EXPECT_TRUE(game.codes().empty());
  EXPECT_EQ(std::vector<int64_t>{1}, game.probeValues());
}

}  // namespace
}  // namespace tamsel
