// The message display as scripts drive it: typing on the virtual clock, click
// waits, advancing and skipping by scripted input, line breaking, a full page, and
// the text and font commands around it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/input.h"
#include "app/runtime.h"
#include "graphics/image_writer.h"
#include "graphics/layer.h"
#include "graphics/node_tree.h"
#include "platform/text_encoding.h"
#include "script/compiled_format.h"
#include "support/assembled_game.h"
#include "support/installed_fonts.h"

namespace tamsel::test {
namespace {

constexpr int kEnter = 13;
constexpr int kControl = 17;

// "blank.bmp": width x height transparent black pixels, for a layer to draw into.
void writeBlank(AssembledGame& game, int width, int height) {
  const std::vector<uint32_t> pixels(static_cast<size_t>(width * height), 0);
  game.folder().write("blank.bmp", encodeBmp(reinterpret_cast<const uint8_t*>(pixels.data()), width, height));
}

// A game whose message layer "msg" is `width` x `height`, glyphs 20 x 20, Enter
// advancing and Control skipping; `body` follows and the script then counts up
// `after` (variable 1000) once the message has been shown.
class MessageGame {
 public:
  MessageGame(const std::string& settings, const std::string& body, int width = 200, int height = 100)
      : game_("config screen 256 256\nglobal int after @1000\n*SYSTEM_START\n"
              "LAYERDEF path=\"msg\" image=\"blank\" priority=1\n"
              "FONTSET width=20 height=20 smooth=0\n"
              "MSGSET layer=\"msg\" mode=1 advance1=13 skip1=17 " + settings + "\n" + body +
              "\nafter = 1\nWAIT frames=10000\n") {
    writeBlank(game_, width, height);
  }

  bool start() {
    if (!addGameFonts(game_.folder())) return false;
    return game_.start();
  }
  // The main loop's input snapshot, then the frame.
  void frames(int count) {
    for (int i = 0; i < count; ++i) {
      sampleInput(game_.runtime());
      game_.frames(1);
    }
  }
  void press(uint64_t frame, int key, bool down) {
    ScriptedInput event;
    event.frame = frame;
    event.kind = ScriptedInputKind::Key;
    event.code = key;
    event.down = down;
    game_.runtime().app.scriptedInput.push_back(event);
  }
  const MessageState& message() { return game_.runtime().commands.message; }
  bool released() { return game_.integer(1000) == 1; }
  uint32_t now() { return platformNow(game_.runtime().platform); }
  const Layer& layer() {
    return *layerOf(findNode(game_.runtime(), game_.runtime().graphics.layerRoot, "W0/msg", kMatchNonGroup));
  }
  AssembledGame& game() { return game_; }

 private:
  AssembledGame game_;
};

#define START_OR_SKIP(g) \
  if (!(g).start()) GTEST_SKIP() << "the IPA fonts are not installed (scripts/setup.sh)"

TEST(MessageCommands, ModeZeroReleasesTheTaskAtOnceAndDrawsNothing) {
  MessageGame g("mode=0", "TEXT \"あいう\"\nMSGEND");
  START_OR_SKIP(g);
  g.frames(2);
  EXPECT_TRUE(g.released());
  EXPECT_EQ(0, g.message().penX);
  EXPECT_EQ(0, g.message().textLength);
}

// Each character is due its delay after the previous one (100 ms two-byte, 50 ms
// one-byte); the clock advances by the delay, so frames of 16 or 17 ms never drift.
TEST(MessageCommands, CharactersAppearAtTheTypingSpeed) {
  MessageGame g("speed=100", "TEXT \"あいaう\"\nMSGEND");
  START_OR_SKIP(g);
  std::vector<uint32_t> shown;
  int32_t position = 0;
  for (int frame = 0; frame < 40; ++frame) {
    g.frames(1);
    if (g.message().textPosition != position) {
      position = g.message().textPosition;
      shown.push_back(g.now());
    }
  }
  ASSERT_EQ(4u, shown.size());
  EXPECT_GE(shown[1] - shown[0], 100u);
  EXPECT_LT(shown[1] - shown[0], 117u);
  EXPECT_GE(shown[2] - shown[1], 50u - 16u);  // 50 ms due; a frame may be late by up to one period
  EXPECT_LT(shown[2] - shown[1], 67u);
  EXPECT_GE(shown[3] - shown[0], 250u);
  EXPECT_LT(shown[3] - shown[0], 267u);
  EXPECT_TRUE(g.released());  // no click wait at the end
}

TEST(MessageCommands, AClickWaitHoldsTheTaskUntilAnAdvancePress) {
  MessageGame g("speed=0 endclick=1", "TEXT \"あいう\"\nMSGEND");
  START_OR_SKIP(g);
  g.press(10, kEnter, true);
  g.frames(9);
  EXPECT_EQ(6, g.message().textPosition);
  EXPECT_EQ(1, g.message().clickWaiting);
  EXPECT_FALSE(g.released());
  g.frames(1);  // the press passes the wait; the end step follows in the next frame
  EXPECT_EQ(0, g.message().clickWaiting);
  g.frames(1);
  EXPECT_TRUE(g.released());
}

TEST(MessageCommands, AnAdvanceWhileTypingShowsTheRestUpToTheClickWait) {
  MessageGame g("speed=1000", "TEXT \"あいう\"\nMSGSET clickwait\nTEXT \"えお\"\nMSGEND");
  START_OR_SKIP(g);
  g.press(4, kEnter, true);
  g.press(5, kEnter, false);
  g.frames(4);
  EXPECT_EQ(2, g.message().textPosition);
  g.frames(1);
  EXPECT_EQ(6, g.message().textPosition);
  EXPECT_EQ(1, g.message().clickWaiting);
  g.frames(5);
  EXPECT_FALSE(g.released());
}

TEST(MessageCommands, HoldingSkipPassesClickWaits) {
  MessageGame g("speed=1000 endclick=1", "TEXT \"あい\"\nMSGSET clickwait\nTEXT \"うえ\"\nMSGEND");
  START_OR_SKIP(g);
  g.press(3, kControl, true);
  g.frames(6);
  EXPECT_TRUE(g.released());
}

TEST(MessageCommands, LinesBreakByTheJapaneseRules) {
  // A layer 100 wide holds cells at 0, 20, 40 and 60; 60 is the last cell.
  struct Case {
    const char* text;
    int32_t penX, penY;
  };
  const Case cases[] = {
      {"あああ。", 80, 0},    // "。" stays in the last cell
      {"ああああ", 20, 20},   // "あ" moves on
      {"ああ「", 20, 20},     // "「" within the last three cells moves on
      {"「", 20, 0},          // ... but not before them
      {"ああ！？", 80, 0},    // "！？" stay together
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    MessageGame g("speed=0", std::string("TEXT \"") + c.text + "\"\nMSGEND", 100, 100);
    START_OR_SKIP(g);
    g.frames(3);
    EXPECT_TRUE(g.released());
    EXPECT_EQ(c.penX, g.message().penX);
    EXPECT_EQ(c.penY, g.message().penY);
  }
}

TEST(MessageCommands, AFullPageDrawsNothingBeyond) {
  MessageGame g("speed=0", "TEXT \"ああああいいいいうううう\"\nMSGEND", 100, 50);
  START_OR_SKIP(g);
  g.frames(1);
  const Layer& layer = g.layer();
  const std::vector<uint32_t> before(reinterpret_cast<const uint32_t*>(layer.pixels),
                                     reinterpret_cast<const uint32_t*>(layer.pixels) + 100 * 50);
  g.frames(2);
  EXPECT_TRUE(g.released());
  EXPECT_EQ(40, g.message().penY);
  auto changed = [&](int top, int bottom) {
    int count = 0;
    for (int i = top * 100; i < bottom * 100; ++i) count += reinterpret_cast<const uint32_t*>(layer.pixels)[i] != before[static_cast<size_t>(i)];
    return count;
  };
  EXPECT_GT(changed(0, 40), 0);
  EXPECT_EQ(0, changed(40, 50));
}

TEST(MessageCommands, TextValuesAndTheMessageVariables) {
  AssembledGame game("global str text @1001\nglobal str steps @1002\n*SYSTEM_START\n"
                     "TEXTVALUE value=1.5\nTEXTVALUE value=-12\nTEXTVALUE value=\"x\\ty\"\nTEXT \"あ\"\n"
                     "text = sys_messagetext\nsteps = sys_messagesteps\nMSGEND\nWAIT frames=10\n");
  ASSERT_TRUE(game.run(1));
  EXPECT_EQ("1.500000-12x y" + utf8ToCp932("あ"), game.text(1001));
  EXPECT_EQ("111111111111112", game.text(1002));
}

TEST(MessageCommands, TextBeyondTheBufferStopsTheScript) {
  std::string body;
  for (int i = 0; i < 9; ++i) body += "TEXT \"" + std::string(1000, 'a') + "\"\n";
  MessageGame g("mode=0", body + "MSGEND");
  START_OR_SKIP(g);
  testing::internal::CaptureStderr();
  g.frames(1);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::vector<uint32_t>{102000}, g.game().codes());
  EXPECT_EQ(8000, g.message().textLength);
}

// Font numbers and the result variable work whether the game's definitions make
// them numeric or raw.
TEST(MessageCommands, FontNumbersAndAnswersWithEitherKind) {
  for (const uint8_t kind : {kArgumentNumeric, kArgumentRaw}) {
    SCOPED_TRACE(kind == kArgumentRaw ? "raw" : "numeric");
    AssembledGame game("global int count @1000\nglobal str face @1001\nglobal int width @1002\n*SYSTEM_START\n"
                       "FONTSET font=1\nFONTSET face=\"No Such Face\"\nFONTGET fontcount result=count\nFONTGET face font=1 result=face\n"
                       "FONTSET slot=3 width=40 colour=0xFF0000\nFONTGET width result=width\n"
                       "FONTSET font=0\nWAIT frames=10\n");
    for (int descriptor : {0, 1, 7}) game.setArgumentKind(21, descriptor, kind);
    for (int descriptor : {0, 16}) game.setArgumentKind(22, descriptor, kind);
    if (!addGameFonts(game.folder())) GTEST_SKIP() << "the IPA fonts are not installed";
    testing::internal::CaptureStderr();
    ASSERT_TRUE(game.start());
    game.frames(1);
    testing::internal::GetCapturedStderr();
    const Runtime& rt = game.runtime();
    EXPECT_EQ(static_cast<int64_t>(rt.graphics.glyphs.fonts.size()), game.integer(1000));
    EXPECT_EQ(rt.graphics.glyphs.fonts[0].faceName, game.text(1001));
    EXPECT_EQ(0, rt.graphics.glyphs.styles[0].font);  // a face that is not there changes nothing
    // Slot 3 changed; the message text's style did not.
    EXPECT_EQ(40, rt.graphics.glyphs.styles[3].glyphWidth);
    EXPECT_EQ(0xFF0000, rt.graphics.glyphs.styles[3].colour);
    EXPECT_EQ(20, game.integer(1002));
    EXPECT_EQ(20, rt.commands.message.glyphWidth);
    EXPECT_EQ(0xFFFFFF, rt.commands.message.colour);
    EXPECT_EQ(std::vector<uint32_t>{101010}, game.codes());
  }
}

TEST(MessageCommands, OperatorsClampTheStyleValues) {
  AssembledGame game("*SYSTEM_START\nFONTSET width+=250\nFONTSET height-=50\nFONTSET colour*=0\nFONTSET bold/=0\n"
                     "WAIT frames=10\n");
  ASSERT_TRUE(game.run(1));
  const TextStyle& style = game.runtime().graphics.glyphs.styles[0];
  EXPECT_EQ(256, style.glyphWidth);
  EXPECT_EQ(0, style.glyphHeight);
  EXPECT_EQ(0, style.colour);
  EXPECT_EQ(0, style.bold);
  EXPECT_EQ(256, game.runtime().commands.message.glyphWidth);
}

TEST(MessageCommands, WithoutAMessageLayerTheMessageCountsAsShown) {
  AssembledGame game("global int after @1000\n*SYSTEM_START\nMSGSET mode=1\nTEXT \"あ\"\nMSGEND\nafter = 1\n"
                     "WAIT frames=10\n");
  ASSERT_TRUE(game.run(2));
  EXPECT_EQ(1, game.integer(1000));
}

TEST(MessageCommands, DeletingTheMessageLayerForgetsIt) {
  AssembledGame game("*SYSTEM_START\nLAYERDEF path=\"msg\" image=\"blank\" priority=1\nMSGSET layer=\"msg\"\n"
                     "LAYERDEL path=\"msg\"\nWAIT frames=10\n");
  writeBlank(game, 50, 50);
  ASSERT_TRUE(game.run(1));
  EXPECT_EQ(nullptr, game.runtime().commands.message.messageLayer);
}

TEST(MessageCommands, LayerDrawWritesTextInTheChosenStyle) {
  AssembledGame game("*SYSTEM_START\nLAYERDEF path=\"t\" image=\"blank\" priority=1\n"
                     "FONTSET slot=2 width=16 height=16 colour=0x00FF00 colour2=-1 fillmode=1 smooth=0\n"
                     "LAYERDRAW source=\"t\" style=2 drawtext=1 text=\"ab\" left=4 top=2\nWAIT frames=10\n");
  if (!addGameFonts(game.folder())) GTEST_SKIP() << "the IPA fonts are not installed";
  writeBlank(game, 64, 32);
  ASSERT_TRUE(game.run(1));
  EXPECT_TRUE(game.codes().empty());
  const Layer* layer = layerOf(findNode(game.runtime(), game.runtime().graphics.layerRoot, "W0/t", kMatchNonGroup));
  ASSERT_NE(nullptr, layer);
  int green = 0, leftOfText = 0;
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 64; ++x) {
      const uint32_t p = reinterpret_cast<const uint32_t*>(layer->pixels)[y * 64 + x];
      green += p == 0xFF00FF00u;
      if (x < 4 && p == 0xFF00FF00u) ++leftOfText;
    }
  }
  EXPECT_GT(green, 20);
  EXPECT_EQ(0, leftOfText);
  EXPECT_EQ(0, game.runtime().graphics.drawTextStyleSlot);
}

}  // namespace
}  // namespace tamsel::test
