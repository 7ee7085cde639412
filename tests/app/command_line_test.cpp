/*
 * Checks the command line parser and the input script parser. Both return false on bad input and
 * explain it in an error string, so the tests look at the parsed values on success and at the
 * message on failure. The local parse helper supplies the program name, which lets each command
 * line test list only the arguments it is about.
 */
#include <gtest/gtest.h>

#include "app/command_line.h"
#include "app/input_script.h"

namespace tamsel {
namespace {

// Takes the list by value, so putting the program name in front leaves the caller's list
// unchanged.
bool parse(std::vector<const char*> args, CommandLine& out, std::string& error) {
  args.insert(args.begin(), "tamsel");
  return parseCommandLine(static_cast<int>(args.size()), args.data(), out, error);
}

// The bare "--" ends the options: "--two" after it must reach the game as an argument and not be
// refused as an unknown option.
TEST(CommandLineTest, OptionsFolderAndGameArguments) {
  CommandLine cl;
  std::string error;
  ASSERT_TRUE(parse({"--headless", "--frames", "5", "--snapshot", "end.png", "--snapshot-at", "3:a.png",
                     "--snapshot-at", "7:b.png", "--audio-out", "run.wav", "game", "--", "one", "--two"},
                    cl, error))
      << error;
  EXPECT_TRUE(cl.settings.headless);
  EXPECT_EQ(5, cl.settings.frameLimit);
  EXPECT_EQ("end.png", cl.settings.snapshotPath);
  // ASSERT rather than EXPECT, because the next lines index the second element.
  ASSERT_EQ(2u, cl.settings.snapshotsAt.size());
  EXPECT_EQ(7u, cl.settings.snapshotsAt[1].frame);
  EXPECT_EQ("b.png", cl.settings.snapshotsAt[1].path);
  EXPECT_EQ("run.wav", cl.settings.audioOutPath);
  EXPECT_EQ("game", cl.gameFolder);
  EXPECT_EQ((std::vector<std::string>{"one", "--two"}), cl.settings.gameArguments);
}

TEST(CommandLineTest, BadCommandLinesAreRefusedWithAReason) {
  // Covers unknown options, missing or empty values, zero and negative counts, trailing text as in
  // "12x", half of a frame and path pair, and a second folder. The seed 4294967296 is 2 to the
  // power 32, one more than 32 unsigned bits hold.
  const std::vector<std::vector<const char*>> bad = {
      {"--bogus"}, {"--frames"}, {"--frames", "0"}, {"--frames", "-3"}, {"--frames", "12x"},
      {"--snapshot-at", "5"}, {"--snapshot-at", "0:x.png"}, {"--snapshot-at", "5:"}, {"a", "b"}, {"--audio-out"}, {"--audio-out", ""},
      {"--scale"}, {"--filter", "smooth"}, {"--save-dir", ""}, {"--seed", "-1"}, {"--seed", "4294967296"},
      {"--record-input", ""},
  };
  for (const auto& args : bad) {
    // Fresh objects for each case, so a message left by the case before cannot satisfy the check
    // for a non-empty error.
    CommandLine cl;
    std::string error;
    EXPECT_FALSE(parse(args, cl, error)) << args[0];
    EXPECT_FALSE(error.empty());
  }
}

TEST(CommandLineTest, PlayerChoices) {
  CommandLine cl;
  std::string error;
  ASSERT_TRUE(parse({"--fullscreen", "--window", "--scale", "integer", "--filter", "nearest", "--save-dir", "s"}, cl,
                    error))
      << error;
  const PlayerChoices& c = cl.settings.commandLineChoices;
  EXPECT_EQ(false, c.fullScreen);  // the last of the two wins
  EXPECT_EQ(ScaleMode::Integer, c.scaleMode);
  EXPECT_EQ(DrawingMethod::CpuNearest, c.drawingMethod);
  EXPECT_EQ("s", c.saveFolder);
  // An unknown scale or filter names the ones there are.
  EXPECT_FALSE(parse({"--scale", "huge"}, cl, error));
  // The whole list must appear in this order and spelling, so adding or renaming a mode means
  // changing this text too.
  EXPECT_NE(std::string::npos, error.find("fit, fill, stretch, unscaled, integer")) << error;
  EXPECT_FALSE(parse({"--filter", "card"}, cl, error));
  EXPECT_NE(std::string::npos, error.find("bilinear, nearest, gpu, gpu-fast")) << error;
  // The filter chooses the drawing method: the card's two, or software.
  for (const auto& [word, method] : {std::pair{"bilinear", DrawingMethod::CpuBilinear},
                                     std::pair{"nearest", DrawingMethod::CpuNearest},
                                     std::pair{"gpu", DrawingMethod::GpuSharp},
                                     std::pair{"gpu-fast", DrawingMethod::GpuSmooth}}) {
    // A new CommandLine for each word keeps the method set by the previous word from passing the
    // check.
    CommandLine one;
    ASSERT_TRUE(parse({"--filter", word}, one, error)) << error;
    EXPECT_EQ(method, one.settings.commandLineChoices.drawingMethod) << word;
  }
}

// Each number is one above the limit its message must name: 2 to the power 63 for the two options,
// and 2 to the power 31 for a frame in an input script.
TEST(CommandLineTest, FrameNumbersAboveTheirLimitAreRefusedNamingIt) {
  const struct {
    std::vector<const char*> args;
    const char* limit;
  } cases[] = {
      {{"--frames", "9223372036854775808"}, "9223372036854775807"},
      {{"--snapshot-at", "9223372036854775808:a.png"}, "9223372036854775807"},
  };
  for (const auto& c : cases) {
    CommandLine cl;
    std::string error;
    EXPECT_FALSE(parse(c.args, cl, error)) << c.args[1];
    EXPECT_NE(std::string::npos, error.find(c.limit)) << error;
  }
  std::vector<ScriptedInput> events;
  std::string error;
  EXPECT_FALSE(parseInputScript("2147483648 close\n", events, error));
  EXPECT_NE(std::string::npos, error.find("2147483647")) << error;
}

// The mouse line for frame 20 is written before the two lines for frame 10, so the events must
// come out sorted. The two of frame 10 keep their written order, key before button. The comment
// line, the blank line and the CR LF ending must produce no event and no error.
TEST(InputScriptTest, EventsAreParsedAndOrderedByFrame) {
  std::vector<ScriptedInput> events;
  std::string error;
  ASSERT_TRUE(parseInputScript("# comment\n\n20 mouse 320 -4\n10 key 0x0D down\n10 button right up\r\n"
                               "30 wheel backward\n40 close\n",
                               events, error))
      << error;
  ASSERT_EQ(5u, events.size());
  EXPECT_EQ(ScriptedInputKind::Key, events[0].kind);
  // The script gives the key as hexadecimal 0x0D.
  EXPECT_EQ(13, events[0].code);
  EXPECT_TRUE(events[0].down);
  EXPECT_EQ(ScriptedInputKind::Button, events[1].kind);
  EXPECT_EQ(static_cast<int32_t>(MouseButton::Right), events[1].code);
  // Index 2 is the mouse event that came first in the text.
  EXPECT_EQ(-4, events[2].y);
  EXPECT_FALSE(events[3].forward);
  EXPECT_EQ(40u, events[4].frame);
}

// Every bad line is placed second, after a valid one, so the reported number has to be counted and
// cannot be a constant 1. Frame 0 and key code 256 are out of range; the other lines have a wrong
// word, a missing part or an extra one.
TEST(InputScriptTest, MalformedLinesNameTheirLine) {
  const char* bad[] = {"0 close", "x close", "5 key 256 down", "5 key 13 sideways", "5 button top down",
                       "5 mouse 1", "5 wheel left", "5 jump", "5", "5 close now"};
  for (const char* line : bad) {
    std::vector<ScriptedInput> events;
    std::string error;
    EXPECT_FALSE(parseInputScript(std::string("1 close\n") + line + "\n", events, error)) << line;
    // Position 0 means the message must begin with the line number, not merely contain it.
    EXPECT_EQ(0u, error.find("line 2: ")) << error;
  }
}

}  // namespace
}  // namespace tamsel
