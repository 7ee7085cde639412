/*
 * Drives the window code on the headless backend and compares the engine's display state with what
 * the backend recorded for the window. A test changes the window through the engine or as the
 * desktop would, and where events are involved it runs frames before looking, since a frame is
 * what handles them. The presentation tests draw a TestLayer, whose colours depend on position, so
 * a single shown pixel tells where the scaled picture landed. The view is fetched again after each
 * step that may change it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "display/presenter.h"
#include "display/window_fixture.h"
#include "graphics/graphics_startup.h"
#include "graphics/layer.h"

namespace tamsel::test {
namespace {

// A game screen whose every pixel differs from black and from its neighbours' rows.
struct TestLayer {
  std::vector<uint8_t> pixels;
  PixelView view;
  // Room for one row and four bytes more than the picture; these stay zero.
  TestLayer(int width, int height) : pixels(static_cast<size_t>(width) * 4 * (height + 1) + 4) {
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
        // The lowest bit is always set, so no pixel is black, not even (0, 0). Columns 2 and 3
        // share this byte but differ in the third one.
        p[0] = static_cast<uint8_t>(x | 1);
        p[1] = static_cast<uint8_t>(y);
        p[2] = static_cast<uint8_t>(x * 7 + y * 3);
        p[3] = 255;
      }
    }
    // The view points into this object's own vector, so it can be used only as long as the layer
    // lives.
    view = {pixels.data(), width, height, width * 4, 0, 0};
  }
  uint32_t at(int x, int y) const { return pixel(pixels.data(), view.width, x, y); }
  static uint32_t pixel(const uint8_t* image, int width, int x, int y) {
    const uint8_t* p = image + (static_cast<size_t>(y) * width + x) * 4;
    // The last byte is widened to unsigned first: as an int, 255 shifted by 24 would reach the
    // sign bit.
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
  }
};

// Coordinates are those of the client area, letterbox bands included, so the picture's own origin
// has to be added.
uint32_t shown(const HeadlessWindowView& v, int x, int y) { return TestLayer::pixel(v.frame.data(), v.clientWidth, x, y); }

bool reported(Runtime& rt, uint32_t code) {
  const auto& list = rt.errors.reported;
  return std::any_of(list.begin(), list.end(), [&](const auto& r) { return r.code == code; });
}

TEST(FullScreen, PicksTheSmallestModeOfTheMonitorsAspectAndComesBack) {
  WindowFixture f;
  const TestLayer layer(800, 600);
  ASSERT_EQ(setScreenMode(f.runtime(), 1), 1);
  f.frame();
  EXPECT_TRUE(f.display().fullScreen);
  EXPECT_EQ(f.view().fullScreenMode.width, 1280);
  EXPECT_EQ(f.view().clientWidth, 1280);
  // 720 / 600 = 1.2 is the smaller of the two scales, and 800 * 1.2 = 960. The remaining 320
  // columns make two bands of 160, so the picture covers columns 160 to 1119.
  EXPECT_EQ(f.display().presentWidth, 960);
  EXPECT_EQ(f.display().presentHeight, 720);
  EXPECT_EQ(f.display().scaleKind, 2);

  presentLayer(f.runtime(), 0, layer.view);
  EXPECT_EQ(f.display().letterboxX, 160);
  const HeadlessWindowView v = f.view();
  EXPECT_EQ(shown(v, 159, 0), 0u) << "letterbox band";
  EXPECT_EQ(shown(v, 160, 0), layer.at(0, 0));
  EXPECT_EQ(shown(v, 1119, 719), layer.at(799, 599));
  EXPECT_EQ(shown(v, 1120, 719), 0u);

  EXPECT_EQ(setScreenMode(f.runtime(), 1), 0) << "already full screen";
  ASSERT_EQ(setScreenMode(f.runtime(), 0), 1);
  // Leaving full screen takes a number of frames to settle before the window's size counts again.
  f.frames(25);
  EXPECT_FALSE(f.display().fullScreen);
  EXPECT_EQ(f.view().clientWidth, 800);
  EXPECT_EQ(f.display().presentWidth, 800);
  EXPECT_EQ(f.display().presentHeight, 600);
  presentLayer(f.runtime(), 0, layer.view);
  EXPECT_EQ(f.display().letterboxX, 0);
  EXPECT_EQ(shown(f.view(), 799, 599), layer.at(799, 599));
}

// A window manager may give a full-screen window less than the monitor (an X one
// keeps the largest size it was told), and the window must come back at the size
// the player dragged it to.
TEST(FullScreen, FollowsTheSizeTheWindowGotAndRestoresThePlayersSize) {
  WindowFixture f;
  f.rt->platform.backend->video->setClientSize(f.rt->platform, 0, 1000, 750);
  f.frame();
  ASSERT_EQ(f.display().presentWidth, 1000);
  ASSERT_EQ(setScreenMode(f.runtime(), 1), 1);
  f.frame();
  ASSERT_EQ(f.display().targetWidth, 1280);

  // The desktop gives the window another size than the 1280 wide mode that was chosen. The layout
  // has to follow it, and as 1440 x 1080 is 4:3 like the game, the bands disappear.
  headlessResizeByDesktop(f.rt->platform, 0, 1440, 1080);
  f.frame();
  EXPECT_EQ(f.display().targetWidth, 1440);
  EXPECT_EQ(f.display().targetHeight, 1080);
  EXPECT_EQ(f.display().presentWidth, 1440);
  EXPECT_EQ(f.display().presentHeight, 1080);
  const TestLayer layer(800, 600);
  presentLayer(f.runtime(), 0, layer.view);
  EXPECT_EQ(f.display().letterboxX, 0);

  ASSERT_EQ(setScreenMode(f.runtime(), 0), 1);
  f.frames(25);
  // The size dragged before full screen must return, neither the game's 800 x 600 nor the size the
  // desktop gave meanwhile.
  EXPECT_EQ(f.view().clientWidth, 1000);
  EXPECT_EQ(f.view().clientHeight, 750);
  EXPECT_EQ(f.display().presentWidth, 1000);
  EXPECT_EQ(f.display().targetHeight, 750);
}

TEST(FullScreen, KeepingTheDesktopResolutionAndTheUnscaledStretch) {
  WindowFixture f(2560, 1440);
  // 960 is half of the desktop's width of 1920.
  EXPECT_EQ(f.display().presentWidth, 960) << "a game larger than the desktop starts at half its size";
  f.runtime().settings.keepDesktopResolution = true;
  f.runtime().settings.scaleMode = ScaleMode::Unscaled;
  setScreenMode(f.runtime(), 1);
  f.frame();
  EXPECT_EQ(f.view().fullScreenMode.width, 0) << "no mode switch";
  EXPECT_EQ(f.display().targetWidth, 1920);
  EXPECT_EQ(f.display().presentWidth, 960);

  const TestLayer layer(2560, 1440);
  presentLayer(f.runtime(), 0, layer.view);
  const HeadlessWindowView v = f.view();
  // The picture takes 960 x 540 of 1920 x 1080, which leaves 480 columns on the left and 270 rows
  // above.
  EXPECT_EQ(shown(v, 480, 270), layer.at(0, 0)) << "stretched by the desktop into half the monitor, centred";
  EXPECT_EQ(shown(v, 479, 270), 0u);
  // The last picture pixel does not show the layer's last one: column 959 * 2560 / 960 gives 2557
  // and row 539 * 1440 / 540 gives 1437, both rounded down.
  EXPECT_EQ(shown(v, 1439, 809), layer.at(2557, 1437));
}

TEST(FullScreen, AFailedSwitchFallsBackToTheWindowWithItsMessage) {
  const struct {
    FullScreenResult failure;
    bool coded;  // 105210 reported; otherwise the plain message naming the size
  } cases[] = {{FullScreenResult::Refused, true}, {FullScreenResult::NoSuchMode, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.coded ? "refused" : "no such mode");
    WindowFixture f;
    headlessRefuseFullScreen(f.rt->platform, c.failure);
    // The call returns 1 even though the platform will not switch; the failure shows only in the
    // state and the messages afterwards.
    EXPECT_EQ(setScreenMode(f.runtime(), 1), 1);
    f.frames(25);
    EXPECT_FALSE(f.display().fullScreen);
    EXPECT_FALSE(f.view().fullScreen);
    EXPECT_EQ(f.display().presentWidth, 800);
    EXPECT_EQ(f.display().targetWidth, 800);
    EXPECT_TRUE(f.display().presentation.valid);
    // Checked in both directions: each failure must give its own message and not the other one's.
    EXPECT_EQ(reported(f.runtime(), 105210), c.coded);
    const auto& boxes = headlessMessageBoxes(f.rt->platform);
    const bool named = std::any_of(boxes.begin(), boxes.end(), [](const MessageBoxRequest& b) {
      return b.textUtf8 == "PC環境が 1280 x 720 解像度でのフルスクリーンに対応していません。";
    });
    EXPECT_EQ(named, !c.coded);
    EXPECT_FALSE(f.rt->app.stop);
  }
}

TEST(WindowSizes, MaximizeFitsAndRestoreReturns) {
  WindowFixture f;
  f.runtime().settings.scaleMode = ScaleMode::Stretch;  // maximized windows fit anyway
  f.rt->platform.backend->video->setWindowShowState(f.rt->platform, 0, WindowShowState::Maximized);
  f.frame();
  EXPECT_TRUE(f.display().maximized);
  EXPECT_EQ(f.display().maximizeRequest, 1);
  EXPECT_EQ(f.display().targetWidth, 1920);
  // The height limits the picture: 1080 * 4 / 3 = 1440, inside a target 1920 wide.
  EXPECT_EQ(f.display().presentWidth, 1440);
  EXPECT_EQ(f.display().presentHeight, 1080);

  f.rt->platform.backend->video->setWindowShowState(f.rt->platform, 0, WindowShowState::Normal);
  f.frame();
  EXPECT_FALSE(f.display().maximized);
  EXPECT_EQ(f.display().presentWidth, 800);
  EXPECT_EQ(f.display().targetWidth, 800);

  // The request stays at 1 after the window is restored, so it is cleared here to show that the
  // refused attempt sets it anew.
  f.display().maximizeRequest = 0;
  f.display().windows[0].maximizeAllowed = 0;
  f.rt->platform.backend->video->setWindowShowState(f.rt->platform, 0, WindowShowState::Maximized);
  f.frame();
  EXPECT_EQ(f.display().maximizeRequest, 1) << "a refused maximize is still reported";
  EXPECT_FALSE(f.display().maximized);
  EXPECT_EQ(f.view().showState, WindowShowState::Normal);
  EXPECT_EQ(f.display().presentWidth, 800);
}

TEST(WindowSizes, AFreelyResizedWindowKeepsTheAspectAndScales) {
  WindowFixture f;
  // Too wide for 4:3, so the height decides: 600 * 4 / 3 = 800 and the window shrinks back to its
  // first size.
  f.rt->platform.backend->video->setClientSize(f.rt->platform, 0, 1000, 600);
  f.frame();
  EXPECT_EQ(f.view().clientWidth, 800);
  EXPECT_EQ(f.view().clientHeight, 600);
  // Now too tall, so the width decides: 1000 * 3 / 4 = 750.
  f.rt->platform.backend->video->setClientSize(f.rt->platform, 0, 1000, 900);
  f.frame();
  EXPECT_EQ(f.view().clientHeight, 750);
  EXPECT_EQ(f.display().presentWidth, 1000);
  EXPECT_EQ(f.display().presentHeight, 750);

  const TestLayer layer(800, 600);
  presentLayer(f.runtime(), 0, layer.view);
  EXPECT_EQ(shown(f.view(), 0, 0), layer.at(0, 0));
  EXPECT_EQ(shown(f.view(), 999, 749), layer.at(799, 599));
}

TEST(WindowSizes, APresentationTooWideLeavesNoBufferAndDrawsNothingScaled) {
  WindowFixture f;
  // Set by hand to the width requested below, so that the later presentLayer meets the same size
  // that got no buffer.
  f.display().presentWidth = 9000;
  EXPECT_EQ(resizePresentationBuffer(f.runtime(), 9000, 600), -1);
  EXPECT_TRUE(reported(f.runtime(), 100010));
  EXPECT_FALSE(f.display().presentation.valid);
  const uint64_t before = f.view().presentCount;
  // The temporary layer lives until the end of this statement, so its view holds during the call.
  presentLayer(f.runtime(), 0, TestLayer(800, 600).view);
  EXPECT_EQ(f.view().presentCount, before);
}

TEST(Presenting, AHiddenWindowIsPaintedBlackOnceAndOnlyAfterShowingSomething) {
  WindowFixture f;
  DisplayWindow& w = f.display().windows[0];
  w.visible = 0;
  presentWindows(f.runtime());
  EXPECT_EQ(f.view().presentCount, 0u) << "never presented: not touched";
  // Stands for an earlier presentation. The first call below paints the window and clears the
  // flag, so the second finds nothing to do and the count stays at 1.
  w.presented = 1;
  presentWindows(f.runtime());
  presentWindows(f.runtime());
  EXPECT_EQ(f.view().presentCount, 1u);
  EXPECT_EQ(w.presented, 0);
}

TEST(Presenting, TheDisplayLayerReachesTheWindowWhenItChanged) {
  WindowFixture f(64, 48);
  Runtime& rt = f.runtime();
  ASSERT_EQ(buildLayerTree(rt), 0);
  ASSERT_EQ(composeWindows(rt), 0);
  // Fetched only after the layer tree is built and the windows are composed, which is when the
  // window has a display layer to write to.
  Layer* w0 = layerOf(f.display().windows[0].displayLayer);
  const TestLayer image(64, 48);
  // Copies the picture's own bytes only, without the spare row at the end of TestLayer's buffer.
  std::copy_n(image.pixels.begin(), 64 * 48 * 4, w0->pixels);
  f.display().windows[0].visible = 1;
  presentWindows(rt);
  EXPECT_EQ(f.view().presentCount, 1u);
  EXPECT_EQ(shown(f.view(), 63, 47), image.at(63, 47));
  // Marks the layers as unchanged, so the next call has no reason to present.
  resetLayerDirtyState(rt);
  presentWindows(rt);
  EXPECT_EQ(f.view().presentCount, 1u) << "nothing changed, nothing presented";

  // The drag area: a press on a coloured pixel moves the window, on black it clicks.
  rt.app.input.dragLayer = f.display().windows[0].displayLayer;
  std::fill_n(w0->pixels + (5 * 64 + 5) * 4, 4, 0);
  // Frame 1 presses on the coloured pixel (10, 10), frame 2 releases, and frame 3 presses on (5,
  // 5), which was blackened above.
  f.script("1 mouse 10 10\n1 button left down\n2 button left up\n3 mouse 5 5\n3 button left down\n");
  f.frames(2);
  EXPECT_EQ(f.view().dragCount, 1);
  // The press that began the drag is not passed on as a click.
  EXPECT_EQ(rt.app.input.lastMouseButton, 0);
  f.frame();
  EXPECT_EQ(f.view().dragCount, 1);
  EXPECT_EQ(rt.app.input.lastMouseButton, 1);
  releaseGraphics(rt);
  // The input state only refers to the layer, so releasing the graphics has to clear this pointer
  // too.
  EXPECT_EQ(rt.app.input.dragLayer, nullptr);
}

TEST(CloseBox, EachCloseAction) {
  const struct {
    uint8_t action;
    int answer;  // 0: no question expected
    bool stops;
    // Action 0 only records the request, action 1 asks and stops on answer 6 but not on 7, and
    // action 2 stops without asking.
    int64_t closeRequest;
  } cases[] = {{0, 0, false, 1}, {1, 6, true, 0}, {1, 7, false, 0}, {2, 0, true, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE("close action " + std::to_string(c.action) + " answer " + std::to_string(c.answer));
    WindowFixture f;
    f.display().windows[0].closeAction = c.action;
    // Queued before the frame runs, because the question is asked and answered while that frame
    // handles the close.
    if (c.answer) headlessQueueMessageBoxAnswer(f.rt->platform, c.answer);
    f.script("1 close\n");
    f.frame();
    EXPECT_EQ(f.rt->app.stop, c.stops);
    EXPECT_EQ(f.display().closeRequest, c.closeRequest);
    const auto& boxes = headlessMessageBoxes(f.rt->platform);
    // An assertion that ends the test, since boxes[0] is read below.
    ASSERT_EQ(boxes.size(), c.answer ? 1u : 0u);
    if (c.answer) {
      EXPECT_EQ(boxes[0].textUtf8, "終了します。よろしいですか？");
    }
    EXPECT_FALSE(f.rt->app.framesSuspended);
  }
}

TEST(CloseBox, ASubWindowLeftToTheSystemCloses) {
  WindowFixture f;
  f.display().windows[1].width = 9000;
  EXPECT_EQ(createSubWindow(f.runtime(), 1), -1) << "larger than any display layer";
  EXPECT_FALSE(headlessWindowExists(f.rt->platform, 1));
  ASSERT_EQ(createSubWindow(f.runtime(), 2), 0);
  EXPECT_EQ(f.view(2).clientWidth, 128) << "no size given";
  f.display().windows[2].closeAction = 3;
  f.display().menuSession.open = true;  // its bar's menu is open
  f.display().menuSession.window = 2;
  onCloseBox(f.runtime(), 2);
  EXPECT_FALSE(headlessWindowExists(f.rt->platform, 2));
  EXPECT_FALSE(menuSessionOpen(f.runtime())) << "the menu went with the window";
  EXPECT_EQ(f.display().creationState[2], -1);
  // Closing a sub window does not end the program, unlike close action 2 on the main window.
  EXPECT_FALSE(f.rt->app.stop);
}

TEST(Monitors, AMissingMonitorFallsBackToTheFirstOneStillThere) {
  WindowFixture f;
  DisplayState& d = f.display();
  // An empty entry stands for a monitor that is gone; the search has to pass over it and reach
  // index 3.
  d.monitors[0] = MonitorEntry{};
  d.monitors[3] = MonitorEntry{100, 0, 1280, 1024};
  EXPECT_EQ(findWindowMonitor(f.runtime()), 3);
  EXPECT_EQ(d.monitorWidth, 1280);
}

TEST(WindowShape, NonBlackRunsBecomeTheRegionUpToTheirLimit) {
  WindowFixture f;
  TestLayer layer(8, 2);
  // Byte 8 * 4 is where row 1 starts in a picture 8 wide. The mask holds one entry per pixel, so
  // the same pixel is entry 8 there.
  std::fill_n(layer.pixels.begin() + 8 * 4, 4, 0);  // (0, 1) black: outside
  ASSERT_EQ(setWindowShape(f.runtime(), 0, layer.view), 0);
  const HeadlessWindowView v = f.view();
  ASSERT_EQ(v.shapeMask.size(), 16u);
  EXPECT_EQ(v.shapeMask[8], 0);
  EXPECT_EQ(v.shapeMask[9], 1);

  // Alternating pixels: 2000 one-pixel runs are too many.
  TestLayer striped(4000, 1);
  // Clears the three colour bytes and leaves the fourth at 255: black is judged by colour alone.
  // The 2000 even columns remain as separate runs.
  for (int x = 1; x < 4000; x += 2) std::fill_n(striped.pixels.begin() + x * 4, 3, 0);
  EXPECT_EQ(setWindowShape(f.runtime(), 0, striped.view), -1);
  EXPECT_EQ(f.view().shapeMask.size(), 16u) << "region unchanged";
}

}  // namespace
}  // namespace tamsel::test
