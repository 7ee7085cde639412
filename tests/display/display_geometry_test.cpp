#include "display/display_geometry.h"

#include <gtest/gtest.h>

namespace tamsel {
namespace {

TEST(FitSize, EachScaleModeAndAspect) {
  const struct {
    ScaleMode mode;
    bool forceFit;
    int gw, gh, tw, th;
    FitResult expected;
  } cases[] = {
      // An 800 x 600 game on a 1920 x 1080 monitor.
      {ScaleMode::Fit, false, 800, 600, 1920, 1080, {1440, 1080, 2}},
      {ScaleMode::Fill, false, 800, 600, 1920, 1080, {1920, 1440, 1}},
      {ScaleMode::Stretch, false, 800, 600, 1920, 1080, {1920, 1080, 3}},
      {ScaleMode::Unscaled, false, 800, 600, 1920, 1080, {800, 600, 0}},
      // A target narrower than the game's aspect.
      {ScaleMode::Fit, false, 1280, 720, 1280, 1024, {1280, 720, 1}},
      {ScaleMode::Fill, false, 1280, 720, 1280, 1024, {1820, 1024, 2}},
      // Maximized windows always fit.
      {ScaleMode::Fill, true, 800, 600, 1920, 1040, {1386, 1040, 2}},
      // Larger than the monitor: half the monitor, except with Fill.
      {ScaleMode::Unscaled, false, 2560, 1440, 1920, 1080, {960, 540, 0}},
      {ScaleMode::Fill, false, 800, 600, 1920, 1080, {1920, 1440, 1}},
      // Integer: the largest whole multiple, also when maximized; 1x is unscaled; a
      // game larger than the target is fitted.
      {ScaleMode::Integer, false, 320, 240, 1920, 1080, {1280, 960, 2}},
      {ScaleMode::Integer, true, 320, 180, 1920, 1040, {1600, 900, 2}},
      {ScaleMode::Integer, false, 300, 400, 1920, 1080, {600, 800, 2}},
      {ScaleMode::Integer, false, 400, 300, 1000, 1080, {800, 600, 1}},
      {ScaleMode::Integer, false, 640, 480, 800, 600, {640, 480, 0}},
      {ScaleMode::Integer, false, 2560, 1440, 1920, 1080, {1920, 1080, 2}},
      // A zero game height gives the target's height as the width.
      {ScaleMode::Fill, false, 800, 0, 1920, 1080, {1080, 1080, 2}},
  };
  for (const auto& c : cases) {
    const FitResult r = fitSize(c.mode, c.forceFit, c.gw, c.gh, c.tw, c.th, 1920, 1080);
    EXPECT_EQ(r.width, c.expected.width) << static_cast<int>(c.mode) << " " << c.tw << "x" << c.th;
    EXPECT_EQ(r.height, c.expected.height) << static_cast<int>(c.mode) << " " << c.tw << "x" << c.th;
    EXPECT_EQ(r.scaleKind, c.expected.scaleKind) << static_cast<int>(c.mode) << " " << c.tw << "x" << c.th;
  }
}

TEST(ChooseFullScreenSize, SmallestModeOfTheMonitorsAspect) {
  const std::vector<DisplayModeInfo> modes = {
      {1920, 1080, 32}, {1600, 900, 32}, {1360, 768, 32}, {1280, 720, 16}, {1280, 720, 32}, {1024, 768, 32},
      {640, 360, 32}};
  int32_t w = 0, h = 0;
  ASSERT_TRUE(chooseFullScreenSize(modes, 1920, 1080, 800, 600, 32, w, h));
  EXPECT_EQ(w, 1280);  // 1360 x 768 is not 16:9 by the per-mille test; 640 x 360 is too small
  EXPECT_EQ(h, 720);
  EXPECT_FALSE(chooseFullScreenSize(modes, 1920, 1080, 2000, 600, 32, w, h));
  EXPECT_FALSE(chooseFullScreenSize(modes, 1920, 0, 800, 600, 32, w, h));
}

TEST(AspectClientSize, DraggedSizesReturnToTheGamesAspect) {
  int32_t w = 0, h = 0;
  aspectClientSize(1000, 600, 800, 600, 1920, 1080, w, h);  // wider than 4:3: the width follows
  EXPECT_EQ(w, 800);
  EXPECT_EQ(h, 600);
  aspectClientSize(1000, 900, 800, 600, 1920, 1080, w, h);  // narrower: the height follows
  EXPECT_EQ(w, 1000);
  EXPECT_EQ(h, 750);
  aspectClientSize(3000, 2000, 800, 600, 1920, 1080, w, h);  // limited to the monitor first
  EXPECT_EQ(w, 1440);
  EXPECT_EQ(h, 1080);

  int32_t minW = 0, minH = 0, maxW = 0, maxH = 0;
  aspectClientLimits(800, 600, 1920, 1080, minW, minH, maxW, maxH);
  EXPECT_EQ(minW, 200);
  EXPECT_EQ(minH, 150);
  EXPECT_EQ(maxW, 1440);
  EXPECT_EQ(maxH, 1080);
}

}  // namespace
}  // namespace tamsel
