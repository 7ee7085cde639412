// --record-input writes what the run's input did in the --input format; replaying
// the recording with the same --seed gives the same screen.
#include <gtest/gtest.h>

#include "graphics/image_writer.h"
#include "support/test_support.h"

namespace tamsel::test {
namespace {

// Each click, space bar or wheel turn leaves a dot at the pointer, moved by a random
// number of pixels.
const char kDotGame[] = R"(config screen 128 64
global int r
global int n
*SYSTEM_START
LAYERDEF path="bg" image="black" priority=1
LOOP
  WAIT frames=1
  IF sys_input[1] == 1 || sys_input[32] == 1 || sys_input[5] == 1
    MATH result=r x=12 y=0 random
    n += 1
    LAYERDEF path="dot" + s(n) image="dot" priority=2 x=sys_mousex + r y=sys_mousey + r
  IFEND
LOOPEND
)";

TEST(InputRecording, ReplayWithTheSameSeedGivesTheSameScreen) {
  TempFolder game;
  game.write("main.tms", kDotGame);
  std::vector<uint32_t> black(128 * 64, 0xFF000000u), dot(4 * 4, 0xFFFFFFFFu);
  game.write("black.bmp", encodeBmp(reinterpret_cast<const uint8_t*>(black.data()), 128, 64));
  game.write("dot.bmp", encodeBmp(reinterpret_cast<const uint8_t*>(dot.data()), 4, 4));
  const auto assembled = runProgram("tmasm", {"-o", game.path(), game.path() + "/main.tms"});
  ASSERT_EQ(0, assembled.exitStatus) << assembled.standardError;
  // A tap inside one frame, a held button, a key, the wheel.
  game.write("played.txt",
             "2 mouse 10 10\n3 button left down\n3 button left up\n5 mouse 30 20\n6 button left down\n"
             "8 button left up\n9 key 32 down\n10 key 32 up\n11 mouse 40 5\n12 wheel forward\n");
  auto run = [&](const std::string& seed, const std::string& input, const std::string& snapshot,
                 const std::string& record) {
    std::vector<std::string> args = {"--headless", "--frames", "16", "--seed", seed, "--input", game.path() + "/" + input,
                                     "--snapshot", game.path() + "/" + snapshot};
    if (!record.empty()) args.insert(args.end(), {"--record-input", game.path() + "/" + record});
    args.push_back(game.path());
    const auto result = runProgram("tamsel", args);
    EXPECT_EQ(0, result.exitStatus) << result.standardError;
    return readWholeFile(game.path() + "/" + snapshot);
  };
  const std::string played = run("7", "played.txt", "played.png", "recorded.txt");
  const std::string recorded = readWholeFile(game.path() + "/recorded.txt");
  EXPECT_NE(std::string::npos, recorded.find("--seed 7")) << recorded;
  EXPECT_NE(std::string::npos, recorded.find("3 button left down\n4 button left up\n")) << recorded;
  EXPECT_NE(std::string::npos, recorded.find("12 wheel forward\n")) << recorded;
  ASSERT_FALSE(played.empty());
  EXPECT_EQ(played, run("7", "recorded.txt", "replayed.png", ""));
  EXPECT_NE(played, run("8", "recorded.txt", "other-seed.png", ""));
}

}  // namespace
}  // namespace tamsel::test
