// Snapshots of the game screen, written directly and by the program's options.

#include "graphics/compositor.h"
#include "layer_fixture.h"
#include "png_file.h"
#include "support/script_game.h"

namespace tamsel::test {
namespace {

using SnapshotTest = LayerFixture;

TEST_F(SnapshotTest, WritesTheDisplayLayerAsRgbWithOpaqueAlpha) {
  // Red is in bits 16 to 23 of the colour, so the file must hold 33 22 11 in that order; three
  // different bytes make a swapped channel visible.
  image("W0/a", 1, 2, 3, 3, 0x00332211);  // alpha 0 in the layer, 255 in the file
  ASSERT_EQ(composeLayer(*rt, w0, false), 0);
  const std::string path = folder.path() + "/shot.png";
  std::string problem;
  ASSERT_TRUE(writeSnapshot(*rt, path, problem)) << problem;
  DecodedPng png;
  ASSERT_TRUE(readPng(path, png));
  EXPECT_EQ(png.width, static_cast<uint32_t>(kScreenWidth));
  EXPECT_EQ(png.height, static_cast<uint32_t>(kScreenHeight));
  // Column 1 of row 2 is the corner where the image was placed, while pixel 0 lies outside it and
  // must be opaque black.
  const uint8_t* inside = &png.rgba[(2 * kScreenWidth + 1) * 4];
  EXPECT_EQ(std::vector<uint8_t>(inside, inside + 4), (std::vector<uint8_t>{0x33, 0x22, 0x11, 0xFF}));
  const uint8_t* outside = &png.rgba[0];
  EXPECT_EQ(std::vector<uint8_t>(outside, outside + 4), (std::vector<uint8_t>{0, 0, 0, 0xFF}));

  // The problem text is the system's reason alone, without the path.
  EXPECT_FALSE(writeSnapshot(*rt, folder.path() + "/no/such/folder/shot.png", problem));
  EXPECT_EQ("No such file or directory", problem);
  // Done last because the steps above need the screen. The path is the one that was written
  // successfully before, so the failure can only come from the missing screen.
  releaseGraphics(*rt);
  EXPECT_FALSE(writeSnapshot(*rt, path, problem));
  EXPECT_EQ("there is no game screen yet", problem);
}

// Asks for both kinds of snapshot in a single run of 4 frames, one at frame 2 and one at the end.
// The files are checked for being readable and for holding four bytes per pixel, not for what they
// show.
TEST(SnapshotProgram, TheOptionsWriteTheScreenOfAFrameAndOfTheEnd) {
  TempFolder game;
  writeIdleGame(game);
  const std::string early = game.path() + "/frame2.png";
  const std::string last = game.path() + "/end.png";
  const auto result =
      runProgram("tamsel", {"--headless", "--frames", "4", "--snapshot-at", "2:" + early, "--snapshot", last, game.path()});
  ASSERT_EQ(result.exitStatus, 0) << result.standardError;
  for (const std::string& path : {early, last}) {
    DecodedPng png;
    ASSERT_TRUE(readPng(path, png)) << path;
    EXPECT_GT(png.width, 0u);
    EXPECT_EQ(png.rgba.size(), static_cast<size_t>(png.width) * png.height * 4);
  }
}

// A snapshot asked for and not written ends the run with 73, naming the file and
// the system's reason.
TEST(SnapshotProgram, AFileThatCannotBeWrittenEndsWith73) {
  TempFolder game;
  writeIdleGame(game);
  // A folder takes the file's name, so the path exists but cannot be opened for writing.
  game.makeFolder("taken.png");
  const std::string missingFolder = game.path() + "/no/such/folder/shot.png";
  // Each case pairs the options with a piece of text that must appear somewhere in the error
  // output.
  const struct {
    std::vector<std::string> options;
    std::string says;
  } cases[] = {
      {{"--snapshot-at", "2:" + missingFolder}, missingFolder + ": No such file or directory"},
      {{"--snapshot", missingFolder}, missingFolder + ": No such file or directory"},
      {{"--snapshot", game.path() + "/taken.png"}, "taken.png: Is a directory"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> arguments = {"--headless", "--frames", "4"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    // The game folder comes after the options, as in the successful run above.
    arguments.push_back(game.path());
    const auto result = runProgram("tamsel", arguments);
    // Element 1 is the option's value, which contains the path, so a failure shows which case it
    // was.
    EXPECT_EQ(result.exitStatus, 73) << c.options[1];
    EXPECT_NE(result.standardError.find(c.says), std::string::npos) << result.standardError;
  }
}

}  // namespace
}  // namespace tamsel::test
