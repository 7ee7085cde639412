#include <gtest/gtest.h>

#include <vector>

#include "app/frame.h"
#include "platform/headless/headless_backend.h"
#include "support/test_support.h"

namespace tamsel {
namespace {

class FramePacingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rt = test::headlessRuntime(folder.path());
    startFrameClock(*rt);
  }

  // One frame that takes `work` ms before pacing; returns the skip flag.
  bool frame(uint32_t work) {
    headlessAdvanceClock(rt->platform, work);
    return paceFrame(*rt);
  }

  test::TempFolder folder;
  std::unique_ptr<Runtime> rt;
};

TEST_F(FramePacingTest, PeriodsAlternateAndSixtyFramesTakeOneSecond) {
  const uint32_t start = headlessClock(rt->platform);
  std::vector<uint32_t> periods;
  for (int i = 0; i < 60; ++i) {
    const uint32_t before = headlessClock(rt->platform);
    EXPECT_FALSE(frame(0));
    periods.push_back(headlessClock(rt->platform) - before);
  }
  EXPECT_EQ((std::vector<uint32_t>{16, 17, 17, 16, 17, 17}), std::vector<uint32_t>(periods.begin(), periods.begin() + 6));
  EXPECT_EQ(1000u, headlessClock(rt->platform) - start);
}

TEST_F(FramePacingTest, ShortLatenessIsCaughtUpWithoutSleeping) {
  frame(0);  // periods: 16, 17, 17
  // 10 ms late: this frame does not sleep, and the next one sleeps only the rest of
  // its period, so the schedule is kept.
  const uint32_t before = headlessClock(rt->platform);
  EXPECT_FALSE(frame(17 + 10));
  EXPECT_EQ(27u, headlessClock(rt->platform) - before);
  const uint32_t next = headlessClock(rt->platform);
  frame(0);
  EXPECT_EQ(17u - 10u, headlessClock(rt->platform) - next);
}

TEST_F(FramePacingTest, StallOfQuarterSecondRestartsTheClock) {
  frame(0);
  EXPECT_FALSE(frame(300));  // 283 ms late: a stall, not a reason to skip or hurry
  const uint32_t before = headlessClock(rt->platform);
  frame(0);
  EXPECT_EQ(17u, headlessClock(rt->platform) - before) << "a full period after the stall, no catch-up";
}

TEST_F(FramePacingTest, ThreePeriodsLateSkipsTheNextDrawing) {
  // The first period is 16 ms; lateness of 3 x 16 skips, a stall of 250 ms does not.
  const struct {
    uint32_t late;
    bool skip;
  } cases[] = {{47, false}, {48, true}, {249, true}, {250, false}};
  for (const auto& c : cases) {
    SetUp();
    EXPECT_EQ(c.skip, frame(16 + c.late)) << "late " << c.late;
  }
  SetUp();
  rt->settings.frameSkip = false;
  EXPECT_FALSE(frame(16 + 100));
}

TEST_F(FramePacingTest, FrameRateCountersPublishOncePerSecond) {
  for (int i = 0; i < 120; ++i) frame(0);
  EXPECT_EQ(60u, rt->app.pacing.framesPerSecond);
}

}  // namespace
}  // namespace tamsel
