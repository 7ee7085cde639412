// GPU presentation on a real window (OpenGL on the X server CTest starts; Mesa's
// software renderer is enough). Without an X server or without OpenGL the tests skip.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "app/runtime.h"
#include "display/gpu_presenter.h"
#include "display/presenter.h"
#include "display/windows.h"
#include "graphics/scalers.h"
#include "platform/sdl/sdl_backend.h"
#include "support/test_support.h"

namespace tamsel::test {
namespace {

constexpr int kGameWidth = 320;
constexpr int kGameHeight = 240;

// Smooth ramps with a soft ridge: what a scaled game screen mostly is, and where
// the card and the software filter must agree closely.
std::vector<uint8_t> smoothPicture() {
  std::vector<uint8_t> pixels(static_cast<size_t>(kGameWidth) * 4 * (kGameHeight + 1) + 4, 0);
  for (int y = 0; y < kGameHeight; ++y) {
    for (int x = 0; x < kGameWidth; ++x) {
      uint8_t* p = &pixels[(static_cast<size_t>(y) * kGameWidth + x) * 4];
      p[0] = static_cast<uint8_t>(x * 255 / (kGameWidth - 1));
      p[1] = static_cast<uint8_t>(y * 255 / (kGameHeight - 1));
      p[2] = static_cast<uint8_t>(255 - std::min(255, std::abs(x - y) * 3));
      p[3] = 255;
    }
  }
  return pixels;
}

class SdlGpuTest : public ::testing::Test {
 protected:
  TempFolder folder;
  std::unique_ptr<Runtime> rt;
  std::vector<uint8_t> pixels = smoothPicture();
  PixelView picture{pixels.data(), kGameWidth, kGameHeight, kGameWidth * 4, 0, 0};

  void SetUp() override {
    std::string error;
    rt = createRuntime(sdlBackend(), folder.path(), error);
    if (!rt) GTEST_SKIP() << "no X server for real windows (" << error << "); run under xvfb-run";
    rt->app.desktop = rt->platform.backend->video->desktopInfo(rt->platform);
    DisplayWindow& main = rt->display.windows[0];
    main.width = main.clientWidth = kGameWidth;
    main.height = main.clientHeight = kGameHeight;
    rt->settings.textureWidth = 512;
    rt->settings.textureHeight = 256;
    ASSERT_EQ(createMainWindow(*rt), 0);
    showMainWindow(*rt);
  }

  // Starts GPU presentation; a fallback message is answered at once.
  bool startGpu(DrawingMethod method) {
    rt->settings.drawingMethod = method;
    rt->app.dialogAnswers.push_back(DialogAnswer{false, 1, ""});
    startPresenter(*rt);
    return rt->display.gpuDrawing;
  }

  // The main window's client area at `width` x `height`, presented at that size.
  void resizeTo(int width, int height) {
    rt->platform.backend->video->setClientSize(rt->platform, 0, width, height);
    rt->display.presentWidth = width;
    rt->display.presentHeight = height;
  }

  std::vector<uint8_t> onScreen(int& width, int& height) {
    std::vector<uint8_t> shown;
    EXPECT_TRUE(rt->platform.backend->gpu->readBack(rt->platform, 0, shown, width, height));
    return shown;
  }

  // The largest difference of any colour channel between the window and the
  // software bilinear filter's picture of the same size.
  int differenceFromSoftware(int width, int height) {
    int shownWidth = 0, shownHeight = 0;
    const std::vector<uint8_t> shown = onScreen(shownWidth, shownHeight);
    EXPECT_EQ(shownWidth, width);
    EXPECT_EQ(shownHeight, height);
    if (shownWidth != width || shownHeight != height) return 255;
    std::vector<uint8_t> reference(static_cast<size_t>(width) * 4 * (height + 1) + 4);
    ScaleTables tables;
    ScaleContext context;
    context.tables = &tables;
    scaleBilinear(context, reference.data(), pixels.data(), 0, 0, (kGameWidth - 1) * 100, (kGameHeight - 1) * 100,
                  kGameWidth, kGameHeight, int64_t{width} * 100, int64_t{height} * 100);
    int worst = 0;
    for (size_t i = 0; i < static_cast<size_t>(width) * height * 4; ++i) {
      if (i % 4 == 3) continue;
      worst = std::max(worst, std::abs(static_cast<int>(shown[i]) - reference[i]));
    }
    return worst;
  }
};

TEST_F(SdlGpuTest, BothFilterLevelsLookLikeTheSoftwareFilter) {
  for (DrawingMethod method : {DrawingMethod::GpuSharp, DrawingMethod::GpuSmooth}) {
    SCOPED_TRACE(static_cast<int>(method));
    if (!startGpu(method)) GTEST_SKIP() << "no OpenGL 2.1 on this X server";
    EXPECT_GE(rt->display.gpuLargestTexture, 512) << "the sprite tiles' limit comes from the driver";
    for (int frame = 0; frame < 3; ++frame) {
      resizeTo(480 + frame * 16, 360 + frame * 12);
      presentLayer(*rt, 0, picture);
      ASSERT_TRUE(rt->display.gpuDrawing);
      EXPECT_LE(differenceFromSoftware(480 + frame * 16, 360 + frame * 12), 6);
    }
    stopGpuPresenter(*rt);
  }
}

// A machine with OpenGL ES 2.0 only: the same picture through an ES context, whose
// uploads and read-backs go red first.
TEST_F(SdlGpuTest, AnOpenGlEsContextServesWhereDesktopOpenGlCannot) {
  sdlGpuOnlyOpenGlEs(rt->platform, true);
  if (!startGpu(DrawingMethod::GpuSharp)) GTEST_SKIP() << "no OpenGL ES 2.0 on this X server";
  EXPECT_TRUE(sdlGpuUsesOpenGlEs(rt->platform, 0));
  for (int frame = 0; frame < 2; ++frame) {
    resizeTo(480, 360);
    presentLayer(*rt, 0, picture);
    ASSERT_TRUE(rt->display.gpuDrawing);
    EXPECT_LE(differenceFromSoftware(480, 360), 6);
  }
}

TEST_F(SdlGpuTest, OddWindowSizesAndARecreatedWindowNeverEndGpuDrawing) {
  if (!startGpu(DrawingMethod::GpuSharp)) GTEST_SKIP() << "no OpenGL 2.1 on this X server";
  for (const auto& [width, height] : {std::pair{1, 1}, std::pair{16384, 240}, std::pair{480, 360}}) {
    SCOPED_TRACE(width);
    resizeTo(width, height);
    presentLayer(*rt, 0, picture);
    EXPECT_TRUE(rt->display.gpuDrawing);
  }
  EXPECT_LE(differenceFromSoftware(480, 360), 6) << "the picture comes back after the odd sizes";

  // Shaping the window makes a new one: the old context is gone with it.
  ASSERT_TRUE(rt->platform.backend->video->setWindowShape(rt->platform, 0, nullptr, 0, 0));
  resizeTo(480, 360);
  presentLayer(*rt, 0, picture);
  EXPECT_TRUE(rt->display.gpuDrawing);
  EXPECT_LE(differenceFromSoftware(480, 360), 6);
}

TEST_F(SdlGpuTest, ATextureTheDriverRefusesFallsBackToSoftware) {
  rt->settings.textureWidth = 1 << 20;
  EXPECT_FALSE(startGpu(DrawingMethod::GpuSharp));
  EXPECT_TRUE(rt->display.bilinear);
  EXPECT_EQ(rt->display.gpuFilterLevel, 0);
  resizeTo(480, 360);
  presentLayer(*rt, 0, picture);  // through the video area again
  EXPECT_FALSE(rt->display.gpuDrawing);
}

}  // namespace
}  // namespace tamsel::test
