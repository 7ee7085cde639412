// ARRAYOP bound to its operation: source and destination elements come from the
// references of its raw arguments.
#include <gtest/gtest.h>

#include "support/script_game.h"

namespace tamsel {
namespace {

using test::Expression;
using test::ScriptGame;
using test::ScriptText;

constexpr uint8_t kArrayOp = 84;

TEST(ArrayCommandTest, OperatesOnTheElementsItsArgumentsName) {
  ScriptGame game;
  game.textVariable(1000, "123");
  game.integerVariable(1001);
  game.textVariable(1002, "abcdef", {3});
  game.textVariable(1003);
  game.integerVariable(1004, 0, {3});
  ScriptText& s = game.script();
  game.label("SYSTEM_START");
  // Argument 0 is the source and argument 1 the destination. The text "123" arrives in the integer
  // variable as 123.
  s.add(kArrayOp, {s.value(0, Expression().reference(1000)), s.value(1, Expression().reference(1001)), s.value(6, 1)});
  // Takes two characters from offset 1 of "abcdef", which gives "bc". The source is a single
  // element, not the whole array.
  s.add(kArrayOp, {s.value(0, Expression().element(1002, {2})), s.value(1, Expression().reference(1003)),
                   s.value(3, 1), s.value(4, 1), s.value(5, 2)});
  ArgumentRecordData grow = s.value(13, 2);
  // With this operator the 2 is added to the element count instead of replacing it: 3 + 2 gives
  // the 5 checked below.
  grow.assignOperator = 1;
  s.add(kArrayOp, {s.value(0, Expression().reference(1004)), grow});
  s.add(12);
  ASSERT_TRUE(game.start());
  game.frames(1);
  EXPECT_TRUE(game.codes().empty());
  EXPECT_EQ(123, game.integer(1001));
  EXPECT_EQ("bc", game.text(1003));
  EXPECT_EQ(5, findVariable(game.runtime(), 1004)->elementCount);
}

}  // namespace
}  // namespace tamsel
