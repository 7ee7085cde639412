// The engine's side of GPU presentation, on the headless backend with a scripted GPU
// area: the quad per screen mode, rebuilding, and every way back to software.

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <vector>

#include "display/display_geometry.h"
#include "display/gpu_presenter.h"
#include "display/presenter.h"
#include "display/window_fixture.h"
#include "graphics/graphics_startup.h"
#include "graphics/layer.h"

namespace tamsel::test {
namespace {

// What the scripted GPU area was asked, and what it answers.
struct ScriptedGpu {
  GpuStatus openAnswer = GpuStatus::Ok;
  std::deque<GpuStatus> presentAnswers;  // Ok once they run out
  int opens = 0;
  int closes = 0;
  int presents = 0;
  int textureWidth = 0;
  int textureHeight = 0;
  GpuFilter filter = GpuFilter::Level2;
  GpuFrame frame;
};
// The lambdas of kScriptedGpu capture nothing, so they reach the running test's record through
// this pointer. It has to be set before the presenter starts; SetUp does that for the fixture's
// tests.
ScriptedGpu* scripted = nullptr;

const GpuArea kScriptedGpu = {
    .open = [](Platform&, int, int width, int height, GpuFilter filter, std::string&) {
      ++scripted->opens;
      scripted->textureWidth = width;
      scripted->textureHeight = height;
      scripted->filter = filter;
      return scripted->openAnswer;
    },
    .close = [](Platform&, int) { ++scripted->closes; },
    .present = [](Platform&, int, const GpuFrame& frame, std::string&) {
      ++scripted->presents;
      scripted->frame = frame;
      // An empty queue means Ok, so a test lists just the failures it wants: {Lost} loses the
      // first present and lets the second through.
      if (scripted->presentAnswers.empty()) return GpuStatus::Ok;
      const GpuStatus answer = scripted->presentAnswers.front();
      scripted->presentAnswers.pop_front();
      return answer;
    },
    .readBack = [](Platform&, int, std::vector<uint8_t>&, int&, int&) { return false; },
    .largestTexture = [](Platform&, int) { return 2048; },
};

// Puts the scripted GPU under an otherwise headless runtime. The backend table is copied and its
// gpu entry replaced, so windows and message boxes still work as in WindowFixture.
// softwarePresents() counts pictures shown in software, while gpu.presents counts those offered to
// the card, which tells the two paths apart.
class GpuPresenterTest : public ::testing::Test {
 protected:
  WindowFixture f{800, 600};
  ScriptedGpu gpu;
  PlatformBackend withGpu{};
  std::vector<uint8_t> pixels = std::vector<uint8_t>(800 * 600 * 4 + 800 * 4 + 4, 0x40);
  PixelView picture{pixels.data(), 800, 600, 800 * 4, 0, 0};

  void SetUp() override {
    scripted = &gpu;
    withGpu = *f.rt->platform.backend;
    withGpu.gpu = &kScriptedGpu;
    f.rt->platform.backend = &withGpu;
    f.rt->settings.drawingMethod = DrawingMethod::GpuSharp;
    // What the configuration gives an 800 x 600 game.
    f.rt->settings.textureWidth = f.rt->settings.textureHeight = 1024;
  }
  // gpu goes away with the fixture, so the global pointer must not outlive it.
  void TearDown() override { scripted = nullptr; }

  std::vector<std::string> messages() {
    std::vector<std::string> texts;
    for (const MessageBoxRequest& box : headlessMessageBoxes(f.rt->platform)) texts.push_back(box.textUtf8);
    return texts;
  }
  uint64_t softwarePresents() { return f.view().presentCount; }
};

// GpuSharp asks for Level3 and GpuSmooth for Level2. The presenter is stopped before the method
// changes, since the filter is handed over when the GPU area opens.
TEST_F(GpuPresenterTest, OpensWithTheGamesTextureAndTheMethodsFilter) {
  ASSERT_EQ(startPresenter(*f.rt), 0);
  EXPECT_TRUE(f.display().gpuDrawing);
  EXPECT_EQ(gpu.textureWidth, 1024);
  EXPECT_EQ(gpu.textureHeight, 1024);
  EXPECT_EQ(gpu.filter, GpuFilter::Level3);

  stopGpuPresenter(*f.rt);
  f.rt->settings.drawingMethod = DrawingMethod::GpuSmooth;
  ASSERT_EQ(startPresenter(*f.rt), 0);
  EXPECT_EQ(gpu.filter, GpuFilter::Level2);

  presentLayer(*f.rt, 0, picture);
  EXPECT_EQ(gpu.presents, 1);
  EXPECT_EQ(softwarePresents(), 0u) << "the card presented, not the video area";
  EXPECT_TRUE(messages().empty());
}

TEST_F(GpuPresenterTest, UploadsOnlyTheRecomposedRowsOnceTheCardHasThePicture) {
  ASSERT_EQ(buildLayerTree(*f.rt), 0);
  ASSERT_EQ(composeWindows(*f.rt), 0);
  ASSERT_EQ(startPresenter(*f.rt), 0);
  Layer* layer = layerOf(f.display().windows[0].displayLayer);
  const PixelView own{layer->pixels, 800, 600, 800 * 4, 0, 0};
  presentLayer(*f.rt, 0, own);
  // The card has no picture yet, so all 600 rows go up; endRow is one past the last.
  EXPECT_EQ(gpu.frame.firstRow, 0);
  EXPECT_EQ(gpu.frame.endRow, 600);

  resetLayerDirtyState(*f.rt);
  // presentRect includes its last row while endRow doesn't: rows 10 to 19 become 10 and 20.
  layer->presentRect = {0, 10, 799, 19};
  presentLayer(*f.rt, 0, own);
  EXPECT_EQ(gpu.frame.firstRow, 10);
  EXPECT_EQ(gpu.frame.endRow, 20);

  // A picture that is not the layer's own (the player notice over it) is uploaded
  // whole, and so is the next one, which must take the notice away again.
  presentLayer(*f.rt, 0, picture);
  EXPECT_EQ(gpu.frame.endRow - gpu.frame.firstRow, 600);
  presentLayer(*f.rt, 0, own);
  EXPECT_EQ(gpu.frame.endRow - gpu.frame.firstRow, 600);
}

TEST_F(GpuPresenterTest, ALostContextAndAGeometryChangeRebuildWithoutFallingBack) {
  ASSERT_EQ(startPresenter(*f.rt), 0);
  // One Lost, then Ok: the first present fails, the area is opened again (1 + 1 = 2 opens) and the
  // same picture goes out as present number two.
  gpu.presentAnswers = {GpuStatus::Lost};
  presentLayer(*f.rt, 0, picture);
  EXPECT_EQ(gpu.opens, 2);
  EXPECT_EQ(gpu.presents, 2) << "the picture is presented again after the rebuild";

  // The next present carries out the pending reset with a third open and clears the flag.
  f.display().deviceResetPending = true;
  presentLayer(*f.rt, 0, picture);
  EXPECT_EQ(gpu.opens, 3);
  EXPECT_FALSE(f.display().deviceResetPending);
  EXPECT_TRUE(f.display().gpuDrawing);
  EXPECT_TRUE(messages().empty());
}

// Each failure leaves GPU drawing for good, with its message, and the picture of
// that very frame still reaches the window in software.
TEST_F(GpuPresenterTest, EveryFailureFallsBackToSoftwareWithItsMessage) {
  struct Case {
    const char* what;
    GpuStatus openAnswer;
    std::deque<GpuStatus> presentAnswers;
    // Answers opens made after the start, so it matters just where a rebuild is tried.
    GpuStatus reopenAnswer;
    std::string message;
  };
  // The first two fail at the start, the others at the first picture. A single loss is repaired by
  // a rebuild, but a second loss straight after it, or a rebuild that fails, counts as failure.
  const Case cases[] = {
      {"driver refuses the texture", GpuStatus::TextureRefused, {}, GpuStatus::Ok, "テクスチャを生成できませんでした。"},
      {"no context", GpuStatus::Failed, {}, GpuStatus::Ok, "GPU描画が出来ませんでした。CPU描画に移行します。"},
      {"presenting fails", GpuStatus::Ok, {GpuStatus::Failed}, GpuStatus::Ok, "GPU描画が出来ませんでした。CPU描画に移行します。"},
      {"lost, rebuild fails", GpuStatus::Ok, {GpuStatus::Lost}, GpuStatus::Failed, "GPU描画が出来ませんでした。CPU描画に移行します。"},
      {"lost twice", GpuStatus::Ok, {GpuStatus::Lost, GpuStatus::Lost}, GpuStatus::Ok, "GPU描画が出来ませんでした。CPU描画に移行します。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh runtime for each case, because a fallback is final and the message boxes must be
    // counted from zero.
    WindowFixture run(800, 600);
    PlatformBackend backend = *run.rt->platform.backend;
    backend.gpu = &kScriptedGpu;
    run.rt->platform.backend = &backend;
    run.rt->settings.drawingMethod = DrawingMethod::GpuSmooth;
    gpu = ScriptedGpu{};
    gpu.openAnswer = c.openAnswer;
    gpu.presentAnswers = c.presentAnswers;
    // Falling back isn't a start error: 0 is returned even when the open failed.
    ASSERT_EQ(startPresenter(*run.rt), 0);
    gpu.openAnswer = c.reopenAnswer;
    presentLayer(*run.rt, 0, picture);
    presentLayer(*run.rt, 0, picture);

    const DisplayState& d = run.rt->display;
    EXPECT_FALSE(d.gpuDrawing);
    EXPECT_TRUE(d.bilinear);
    EXPECT_EQ(d.gpuFilterLevel, 0);
    const auto& boxes = headlessMessageBoxes(run.rt->platform);
    // One box for two pictures: the second goes to software without another attempt that would
    // report again.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].textUtf8, c.message);
    EXPECT_EQ(run.view().presentCount, 2u) << "both pictures shown in software";
  }
}

TEST(GpuFallback, TheHeadlessBackendHasNoCardAndSaysSoOnce) {
  WindowFixture f(800, 600);
  f.rt->settings.drawingMethod = DrawingMethod::GpuSharp;
  f.rt->settings.scaleMode = ScaleMode::Fit;
  ASSERT_EQ(startPresenter(*f.rt), 0);
  EXPECT_FALSE(f.display().gpuDrawing);
  EXPECT_TRUE(f.display().bilinear);
  const auto& boxes = headlessMessageBoxes(f.rt->platform);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].textUtf8, "GPU描画が出来ませんでした。CPU描画に移行します。");
  EXPECT_EQ(boxes[0].titleUtf8, "");
}

// The quad carries the whole texture; its game-sized part must land exactly on the
// presentation rectangle at the letterbox offset, whatever the mode.
TEST(GpuQuad, PutsTheGameOnThePresentationRectangleInEveryMode) {
  struct Case {
    const char* what;
    bool fullScreen;
    ScaleMode mode;
    int targetWidth, targetHeight;
    GpuQuad expected;
  };
  // Height-fitted: the game becomes 1440 x 1080, so x = (1920 - 1440) / 2 = 240, and the texture's
  // edge is 1024 * 1080 / 600 = 1843.2, cut to 1843. Filled: 1920 x 1440 overshoots the target, so
  // y = (1080 - 1440) / 2 = -180, and the edge is 1024 * 1920 / 800 = 2457.6, cut to 2457.
  const Case cases[] = {
      {"height-fitted", true, ScaleMode::Fit, 1920, 1080, {240, 0, 1843, 1843}},
      {"width-fitted", true, ScaleMode::Fit, 1280, 1024, {0, 32, 1638, 1638}},
      {"filled", true, ScaleMode::Fill, 1920, 1080, {0, -180, 2457, 2457}},
      {"stretched", true, ScaleMode::Stretch, 1920, 1080, {0, 0, 2457, 1843}},
      {"unscaled", true, ScaleMode::Unscaled, 1920, 1080, {560, 240, 1024, 1024}},
      {"whole multiple", true, ScaleMode::Integer, 2560, 1440, {480, 120, 2048, 2048}},
      {"windowed, resized", false, ScaleMode::Fit, 1200, 900, {0, 0, 1536, 1536}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DisplayState d;
    d.fullScreen = c.fullScreen;
    d.targetWidth = c.targetWidth;
    d.targetHeight = c.targetHeight;
    // A 4096 x 4096 monitor is larger than each target, which keeps fitSize's half-monitor rule
    // out of these cases.
    const FitResult fit = fitSize(c.mode, false, 800, 600, c.targetWidth, c.targetHeight, 4096, 4096);
    d.presentWidth = c.fullScreen ? fit.width : c.targetWidth;
    d.presentHeight = c.fullScreen ? fit.height : c.targetHeight;
    d.scaleKind = fit.scaleKind;
    const GpuQuad q = gpuQuad(d, c.mode, 800, 600, 1024, 1024);
    EXPECT_FLOAT_EQ(q.x, c.expected.x);
    EXPECT_FLOAT_EQ(q.y, c.expected.y);
    EXPECT_FLOAT_EQ(q.width, c.expected.width);
    EXPECT_FLOAT_EQ(q.height, c.expected.height);
    const int letterboxX = c.fullScreen ? (c.targetWidth - d.presentWidth) / 2 : 0;
    const int letterboxY = c.fullScreen ? (c.targetHeight - d.presentHeight) / 2 : 0;
    EXPECT_NEAR(q.x, letterboxX, 0.5);
    EXPECT_NEAR(q.y, letterboxY, 0.5);
    // The quad's size is cut to whole pixels, so the game's part can come out a little short: 1843
    // * 800 / 1024 = 1439.84 against 1440.
    EXPECT_NEAR(q.width * 800 / 1024, d.presentWidth, 1.0);
    EXPECT_NEAR(q.height * 600 / 1024, d.presentHeight, 1.0);
  }
}

}  // namespace
}  // namespace tamsel::test
