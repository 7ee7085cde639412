// Real windows on the SDL backend. CTest runs these under a private X server
// (xvfb-run); without one they are skipped.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <vector>

#include "app/frame.h"
#include "app/input.h"
#include "app/input_messages.h"
#include "display/presenter.h"
#include "display/windows.h"
#include "platform/sdl/sdl_backend.h"
#include "support/test_support.h"

namespace tamsel::test {
namespace {

class SdlWindowTest : public ::testing::Test {
 protected:
  void SetUp() override { openMainWindow(true); }

  void openMainWindow(bool resizable) {
    std::string error;
    rt = createRuntime(sdlBackend(), folder.path(), error);
    if (!rt) GTEST_SKIP() << "no X server for real windows (" << error << "); run under xvfb-run";
    rt->app.desktop = rt->platform.backend->video->desktopInfo(rt->platform);
    rt->settings.resizableWindow = resizable;
    DisplayWindow& main = rt->display.windows[0];
    main.width = main.clientWidth = 320;
    main.height = main.clientHeight = 240;
    buildInputTransitionTable(*rt);
    ASSERT_EQ(createMainWindow(*rt), 0);
    showMainWindow(*rt);
  }

  // The X server's idea of the main window, which is what the player sees.
  DesktopRect onServer() {
    DesktopRect r;
    sdlWindowGeometryOnServer(rt->platform, 0, r);
    return r;
  }

  bool serverSizeIs(int width, int height) {
    const DesktopRect r = onServer();
    return r.width == width && r.height == height;
  }

  static bool windowManagerRuns() { return std::getenv("TAMSEL_TEST_WINDOW_MANAGER") != nullptr; }

  // Handles events until `done` holds or two seconds have passed.
  bool waitFor(const std::function<bool()>& done) {
    for (int i = 0; i < 200; ++i) {
      handlePendingWindowEvents(*rt);
      if (done()) return true;
      platformSleep(rt->platform, 10);
    }
    return done();
  }

  bool clientIs(int width, int height) {
    int w = 0, h = 0;
    return rt->platform.backend->video->clientSize(rt->platform, 0, w, h) && w == width && h == height;
  }

  void presentSomething() {
    std::vector<uint8_t> pixels(320 * 4 * 241 + 4, 0x7F);
    presentLayer(*rt, 0, PixelView{pixels.data(), 320, 240, 320 * 4, 0, 0});
  }

  TempFolder folder;
  std::unique_ptr<Runtime> rt;
};

TEST_F(SdlWindowTest, OpensAtTheGameSizeAndPresents) {
  EXPECT_TRUE(waitFor([&] { return clientIs(320, 240); }));
  EXPECT_TRUE(rt->display.windows[0].hasPlatformWindow);
  presentSomething();
}

TEST_F(SdlWindowTest, AResizedWindowKeepsTheGamesAspect) {
  rt->platform.backend->video->setClientSize(rt->platform, 0, 640, 400);
  EXPECT_TRUE(waitFor([&] { return rt->display.presentWidth == 533 && rt->display.presentHeight == 400; }))
      << rt->display.presentWidth << " x " << rt->display.presentHeight;
  EXPECT_TRUE(waitFor([&] { return clientIs(533, 400); }));
  presentSomething();
}

// Full screen covers the whole monitor with the picture centred in it, with or
// without a window manager, resizable or not, and gives the window back at the
// size the player had dragged it to.
class SdlFullScreenTest : public SdlWindowTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override { openMainWindow(GetParam()); }
};

TEST_P(SdlFullScreenTest, CoversTheMonitorAndComesBackAtThePlayersSize) {
  ASSERT_TRUE(waitFor([&] { return clientIs(320, 240); }));
  rt->platform.backend->video->setClientSize(rt->platform, 0, 400, 300);
  ASSERT_TRUE(waitFor([&] { return rt->display.presentWidth == 400 && serverSizeIs(400, 300); }));

  ASSERT_EQ(setScreenMode(*rt, 1), 1);
  ASSERT_TRUE(rt->display.fullScreen) << "the X server refused full screen";
  EXPECT_TRUE(waitFor([&] {
    const DesktopRect r = onServer();
    return r.x == 0 && r.y == 0 && r.width == 1920 && r.height == 1080 && rt->display.targetWidth == 1920;
  })) << onServer().width << " x " << onServer().height << " at " << onServer().x << ", " << onServer().y
      << "; laid out for " << rt->display.targetWidth << " x " << rt->display.targetHeight;
  EXPECT_EQ(rt->display.targetHeight, 1080);
  EXPECT_EQ(rt->display.presentWidth, 1440);
  EXPECT_EQ(rt->display.presentHeight, 1080);
  presentSomething();
  EXPECT_EQ(rt->display.letterboxX, 240);

  ASSERT_EQ(setScreenMode(*rt, 0), 1);
  EXPECT_FALSE(rt->display.fullScreen);
  // The frame settles for a few frames before the window size counts again.
  for (int i = 0; i < 25; ++i) countDownWindowTimers(*rt);
  EXPECT_TRUE(waitFor([&] { return serverSizeIs(400, 300) && clientIs(400, 300); }))
      << onServer().width << " x " << onServer().height;
  EXPECT_EQ(rt->display.presentWidth, 400);
  EXPECT_EQ(rt->display.presentHeight, 300);
}

INSTANTIATE_TEST_SUITE_P(ResizableOrNot, SdlFullScreenTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Resizable" : "FixedSize"; });

TEST_F(SdlWindowTest, MaximizedUsesTheWholeWidthWithBands) {
  if (!windowManagerRuns()) GTEST_SKIP() << "maximizing needs a window manager";
  ASSERT_TRUE(waitFor([&] { return clientIs(320, 240); }));
  rt->platform.backend->video->setWindowShowState(rt->platform, 0, WindowShowState::Maximized);
  EXPECT_TRUE(waitFor([&] { return rt->display.maximized && onServer().width == 1920; }))
      << onServer().width << " x " << onServer().height;
  EXPECT_EQ(rt->display.targetWidth, 1920);
  presentSomething();
  EXPECT_GT(rt->display.letterboxX, 0) << "bands beside the picture";
  EXPECT_EQ(rt->display.presentHeight, rt->display.targetHeight);
}

TEST_F(SdlWindowTest, ShapedTranslucentAndFlashing) {
  ASSERT_TRUE(waitFor([&] { return clientIs(320, 240); }));
  // A diagonal band of colour on black: the window keeps only the band.
  std::vector<uint8_t> pixels(320 * 4 * 241 + 4, 0);
  for (int y = 0; y < 240; ++y) {
    for (int x = y; x < y + 40 && x < 320; ++x) pixels[(y * 320 + x) * 4 + 1] = 200;
  }
  EXPECT_EQ(setWindowShape(*rt, 0, PixelView{pixels.data(), 320, 240, 320 * 4, 0, 0}), 0);
  EXPECT_TRUE(waitFor([&] { return clientIs(320, 240); })) << "the shaped window keeps its size";
  presentSomething();
  setWindowAlpha(*rt, 0, 128);
  EXPECT_EQ(rt->display.windows[0].alpha, 128);
  flashWindow(*rt, 0, 0, 3);
  blockScreenSaver(*rt, true);
  EXPECT_TRUE(rt->display.screenSaverBlocked);
}

TEST_F(SdlWindowTest, ASubWindowIsCreatedMovedAndClosed) {
  DisplayWindow& sub = rt->display.windows[2];
  sub.title = "sub";
  sub.width = 160;
  sub.height = 120;
  ASSERT_EQ(createSubWindow(*rt, 2), 0);
  ASSERT_TRUE(sub.hasPlatformWindow);
  // Shaped to its left half: the window is made again as a shaped one, and moves
  // and closes as before.
  std::vector<uint8_t> pixels(160 * 4 * 121 + 4, 0);
  for (int y = 0; y < 120; ++y) {
    for (int x = 0; x < 80; ++x) pixels[(y * 160 + x) * 4 + 2] = 200;
  }
  EXPECT_EQ(setWindowShape(*rt, 2, PixelView{pixels.data(), 160, 120, 160 * 4, 0, 0}), 0);
  const VideoArea& video = *rt->platform.backend->video;
  video.setWindowPosition(rt->platform, 2, 300, 200);
  EXPECT_TRUE(waitFor([&] {
    DesktopRect r;
    return sdlWindowGeometryOnServer(rt->platform, 2, r) && r.width == 160 && r.height == 120;
  }));
  int x = 0, y = 0;
  // A window manager may put its frame there instead of the client area.
  EXPECT_TRUE(waitFor([&] {
    return video.windowPosition(rt->platform, 2, x, y) && x >= 300 && x < 364 && y >= 200 && y < 264;
  })) << x << ", " << y;
  // The frame, when the desktop tells it, adds to the outer size and never takes from it.
  int left = -1, top = -1, right = -1, bottom = -1;
  if (video.frameExtents(rt->platform, 2, left, top, right, bottom)) {
    EXPECT_TRUE(left >= 0 && top >= 0 && right >= 0 && bottom >= 0) << left << " " << top << " " << right << " " << bottom;
  }
  video.destroyWindow(rt->platform, 2);
  sub.hasPlatformWindow = false;
  EXPECT_FALSE(video.frameExtents(rt->platform, 2, left, top, right, bottom));
  EXPECT_FALSE(video.windowPosition(rt->platform, 2, x, y));
}

TEST_F(SdlWindowTest, TheDialogWindowOpensPresentsAndCloses) {
  const DialogArea& dialogs = *rt->platform.backend->dialogs;
  ASSERT_TRUE(dialogs.openDialogWindow(rt->platform, {"質問", 200, 100, 0}));
  EXPECT_FALSE(dialogs.openDialogWindow(rt->platform, {"second", 10, 10, 0})) << "one dialog at a time";
  const std::vector<uint32_t> pixels(200 * 100, 0xFFF0F0F0);
  dialogs.presentDialogWindow(rt->platform, pixels.data(), 200, 100);
  dialogs.setDialogTextArea(rt->platform, 10, 10, 2, 20);
  DialogEvent event;
  dialogs.waitDialogEvent(rt->platform, event, 50);
  dialogs.setDialogTextArea(rt->platform, 0, 0, 0, 0);
  dialogs.closeDialogWindow(rt->platform);
  EXPECT_TRUE(dialogs.openDialogWindow(rt->platform, {"again", 50, 50, -1}));
  dialogs.closeDialogWindow(rt->platform);
}

}  // namespace
}  // namespace tamsel::test
