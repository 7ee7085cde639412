/*
 * Checks the shortcuts the engine itself handles for the player: window scale, full screen,
 * quitting, muting and screenshots. Most tests script key events into a window fixture, step to
 * the frame after a shortcut and read the view, display or mixer state. The screenshot test starts
 * the built program instead, because it needs an environment variable and looks at files on disk
 * and at the error output.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "display/window_fixture.h"
#include "support/script_game.h"

namespace tamsel::test {
namespace {

TEST(PlayerKeys, AltDigitsScaleTheWindowAndF11TogglesFullScreen) {
  WindowFixture f(320, 240);
  // Each chord goes down and up within one frame, so it has to be recognised from the order of the
  // key events; Alt is released last.
  f.script(
      "1 key 18 down\n1 key 50 down\n1 key 50 up\n1 key 18 up\n"   // Alt+2
      "3 key 18 down\n3 key 52 down\n3 key 52 up\n3 key 18 up\n"   // Alt+4
      "5 key 122 down\n5 key 122 up\n");                            // F11
  f.frames(2);
  EXPECT_EQ(640, f.view().clientWidth);
  EXPECT_EQ(480, f.view().clientHeight);
  f.frames(2);
  EXPECT_EQ(1280, f.view().clientWidth);
  EXPECT_EQ(960, f.view().clientHeight);
  f.frames(1);
  EXPECT_TRUE(f.display().fullScreen);
  // Leaving full screen by the scale keys, and a scale the monitor cannot hold:
  // 4 x 320 x 300 is taller than 1080, 3 x is the largest that fits.
  WindowFixture tall(320, 300);
  tall.script("1 key 18 down\n1 key 52 down\n1 key 52 up\n1 key 18 up\n");
  tall.frames(2);
  EXPECT_EQ(960, tall.view().clientWidth);
  EXPECT_EQ(900, tall.view().clientHeight);
}

TEST(PlayerKeys, OnAnEnlargingDesktopTheWindowStartsAtAWholeMultiple) {
  // The factor is the desktop scale rounded to a whole number, with halves going up: 1.25 gives 1
  // and 1.5 gives 2, so 320 becomes 640. It is lowered when the result would not fit: 2 x 800 =
  // 1600 is taller than 1080.
  const struct {
    double scale;
    int width, height, clientWidth;
  } cases[] = {
      {1.0, 320, 240, 320}, {1.25, 320, 240, 320}, {1.5, 320, 240, 640}, {2.0, 320, 240, 640},
      {3.0, 320, 240, 960}, {2.0, 1280, 800, 1280},  // twice would not fit the 1920 x 1080 desktop
  };
  for (const auto& c : cases) {
    WindowFixture f(c.width, c.height, c.scale);
    f.frames(1);
    EXPECT_EQ(c.clientWidth, f.view().clientWidth) << c.scale << " " << c.width;
    EXPECT_EQ(c.clientWidth * c.height / c.width, f.view().clientHeight) << c.scale << " " << c.width;
  }
}

TEST(PlayerKeys, CtrlQAsksAndQuitsOnlyOnYes) {
  const struct {
    int answer;
    bool quits;
  } cases[] = {{2, false}, {1, true}};
  for (const auto& c : cases) {
    WindowFixture f;
    // Queued before the frames run, since a headless run has nobody to answer the box.
    headlessQueueMessageBoxAnswer(f.rt->platform, c.answer);
    f.script("1 key 17 down\n1 key 81 down\n1 key 81 up\n1 key 17 up\n");
    f.frames(2);
    // Has to be an assertion that stops the test, as the next line indexes the first box.
    ASSERT_EQ(1u, headlessMessageBoxes(f.rt->platform).size());
    EXPECT_EQ("ゲームを終了しますか？", headlessMessageBoxes(f.rt->platform)[0].textUtf8);
    EXPECT_EQ(c.quits, f.rt->app.quitRequested) << c.answer;
    // The game still sees the keys as input.
    EXPECT_EQ(1, f.input().pressCounter[81]);
  }
}

TEST(PlayerKeys, CtrlMMutesAndUnmutesTheMixer) {
  WindowFixture f;
  // Key 17 stays held from frame 1 to frame 3 while 77 is pressed twice, so each press toggles
  // once: muted after frame 2, sounding again after frame 4.
  f.script("1 key 17 down\n1 key 77 down\n1 key 77 up\n3 key 77 down\n3 key 77 up\n3 key 17 up\n");
  f.frames(2);
  EXPECT_TRUE(f.rt->sound.mixer.muted);
  f.frames(2);
  EXPECT_FALSE(f.rt->sound.mixer.muted);
}

TEST(PlayerKeys, F12AndAltSWriteScreenshotsIntoThePicturesFolder) {
  TempFolder game, pictures;
  writeIdleGame(game);
  game.write("keys.txt", "2 key 123 down\n3 key 123 up\n4 key 18 down\n4 key 83 down\n5 key 83 up\n5 key 18 up\n");
  const auto result =
      runExecutable("env", {"XDG_PICTURES_DIR=" + pictures.path(), builtProgramPath("tamsel"), "--headless", "--frames",
                            "8", "--input", game.path() + "/keys.txt", game.path()});
  EXPECT_EQ(0, result.exitStatus) << result.standardError;
  int shots = 0;
  // The iterator throws if the folder was not created, which also fails the test. Two files are
  // expected, so the second shot must not overwrite the first.
  for (const auto& entry : std::filesystem::directory_iterator(pictures.path() + "/tamsel")) {
    EXPECT_EQ(".png", entry.path().extension()) << entry.path();
    ++shots;
  }
  EXPECT_EQ(2, shots);
  EXPECT_NE(std::string::npos, result.standardError.find("tamsel: screenshot " + pictures.path() + "/tamsel/"));

  // A folder that cannot be made: a notice, and the game goes on.
  pictures.write("blocked", "a file where the folder would go");
  const auto blocked =
      runExecutable("env", {"XDG_PICTURES_DIR=" + pictures.path() + "/blocked", builtProgramPath("tamsel"),
                            "--headless", "--frames", "8", "--input", game.path() + "/keys.txt", game.path()});
  EXPECT_EQ(0, blocked.exitStatus);
  EXPECT_NE(std::string::npos, blocked.standardError.find("no screenshot: the folder")) << blocked.standardError;
}

}  // namespace
}  // namespace tamsel::test
