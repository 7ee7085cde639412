// LAYERDEF as scripts use it: games assembled from script text with the standard
// command set, run headless; and the demo's layered scene against its golden image.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/frame.h"
#include "app/input.h"
#include "app/input_script.h"
#include "app/lifecycle.h"
#include "graphics/image_writer.h"
#include "graphics/layer.h"
#include "graphics/node_tree.h"
#include "png_file.h"
#include "support/assembled_game.h"

namespace tamsel::test {
namespace {

constexpr char kScreen[] = "config screen 128 64\n";

// A BMP file of one colour in the game folder.
void bmp(const AssembledGame& game, const std::string& name, int32_t width, int32_t height, uint32_t colour) {
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * height, colour);
  game.folder().write(name, encodeBmp(reinterpret_cast<const uint8_t*>(pixels.data()), width, height));
}

TreeNode* node(AssembledGame& game, const std::string& path, int groupFlag = kMatchNonGroup) {
  return findNode(game.runtime(), game.runtime().graphics.layerRoot, "W0/" + path, groupFlag);
}
Layer* layer(AssembledGame& game, const std::string& path, int groupFlag = kMatchNonGroup) {
  return layerOf(node(game, path, groupFlag));
}

TEST(LayerCommand, EveryArgumentNameReachesItsAttribute) {
  AssembledGame game(kScreen + std::string(R"(
*SYSTEM_START
LAYERDEF path="a" image="a" priority=3 x=5 y=-2 opacity=200 visible=0 blend=5 masklevel=100 masksoftness=7 keepbuffer=1 mask="m" capture=1
LAYERDEF path="a" gpux=1 gpuy=2 gpuwidth=3 gpuheight=4 gpuparam1=5 gpuparam2=6 gpuparam3=7 spritex=8 spritey=9
LAYERDEF path="a" gpulevel=10 gpucolour=11 gpubyte=12 gputext="t" gpushader=13
LAYERDEF path="a" opacity-=50 x*=3 priority+=2
LAYERDEF path="b" share="a" priority=1
LAYERDEF path="c" image="a" priority=2 width=4 height=3 maskimage="a"
LAYERDEF path="g/" width=8 height=6 priority=4
WAIT frames=1000
)"));
  bmp(game, "a.bmp", 3, 2, 0x00405060);
  ASSERT_TRUE(game.run(2));
  EXPECT_TRUE(game.codes().empty());
  const Layer* a = layer(game, "a");
  ASSERT_NE(nullptr, a);
  EXPECT_EQ(3, a->width);
  EXPECT_EQ(15, a->x);
  EXPECT_EQ(-2, a->y);
  EXPECT_EQ(150, a->opacity);
  EXPECT_EQ(0, a->visible);
  EXPECT_EQ(5, a->blendMode);
  EXPECT_EQ(100, a->maskLevel);
  EXPECT_EQ(7, a->maskSoftness);
  EXPECT_EQ(1, a->keepBuffer);
  EXPECT_EQ("m", a->maskLayerName);
  EXPECT_EQ(5, node(game, "a")->priority);
  const int64_t placement[6] = {1, 2, 3, 4, 8, 9};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(placement[i], a->gpuPlacement[i]) << i;
  for (int i = 0; i < 3; ++i) EXPECT_EQ(5.0f + i, a->gpuReals[i]) << i;
  EXPECT_EQ(10, a->gpuLevel);
  EXPECT_EQ(11, a->gpuColour);
  EXPECT_EQ(12, a->gpuFlag);
  EXPECT_EQ("t", a->gpuText);
  EXPECT_EQ(13, a->gpuShaderParameter);
  EXPECT_EQ(a, layer(game, "b"));

  // The mask image is applied to the loaded image, before the canvas grows it.
  const Layer* c = layer(game, "c");
  ASSERT_NE(nullptr, c);
  EXPECT_EQ(4, c->width);
  EXPECT_EQ(3, c->height);
  EXPECT_EQ(1, c->useAlpha);
  const Layer* g = layer(game, "g", kMatchGroup);
  ASSERT_NE(nullptr, g);
  EXPECT_EQ(8, g->width);
}

// A failing definition reports with the script's location and stops the script:
// the command after it never runs.
TEST(LayerCommand, AFailureStopsTheScript) {
  struct Case {
    const char* what;
    const char* command;
    std::vector<uint32_t> codes;
  };
  const Case cases[] = {
      {"new layer without image", R"(LAYERDEF path="x" opacity=3)", {101230}},
      {"damaged image file", R"(LAYERDEF path="x" image="bad.bmp" priority=1)", {100070}},
      {"mask image of another size", R"(LAYERDEF path="small" maskimage="big")", {}},
      {"canvas of one side", R"(LAYERDEF path="y" image="small" priority=1 width=9)", {100243}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AssembledGame game(kScreen + std::string("*SYSTEM_START\n") +
                       "LAYERDEF path=\"small\" image=\"small\" priority=1\n" +
                       "LAYERDEF path=\"big\" image=\"big\" priority=1\n" + c.command +
                       "\nLAYERDEF path=\"after\" image=\"small\" priority=1\nWAIT frames=1000\n");
    bmp(game, "small.bmp", 2, 2, 0);
    bmp(game, "big.bmp", 3, 2, 0);
    game.folder().write("bad.bmp", std::string("XX not a bitmap"));
    testing::internal::CaptureStderr();
    ASSERT_TRUE(game.start());
    game.frames(2);
    const std::string messages = testing::internal::GetCapturedStderr();
    EXPECT_EQ(c.codes, game.codes());
    EXPECT_TRUE(game.runtime().app.stop);
    EXPECT_EQ(nullptr, layer(game, "after"));
    if (!c.codes.empty()) {
      EXPECT_NE(std::string::npos, messages.find("game.tms")) << messages;
    }
  }
}

// The demo builds its scene from the images the build drew; after 100 frames
// (three ticks of movement) the screen is the golden image. To renew it after a
// deliberate change: build/tamsel --headless --frames 100 --snapshot
// tests/graphics/data/demo_scene.png build/demo-game
TEST(LayerCommand, TheDemoSceneMatchesItsGoldenImage) {
  TempFolder work;
  const std::string shot = work.path() + "/shot.png";
  const auto result =
      runProgram("tamsel", {"--headless", "--frames", "100", "--snapshot", shot, builtProgramPath("demo-game")});
  ASSERT_EQ(0, result.exitStatus) << result.standardError;
  DecodedPng actual, golden;
  ASSERT_TRUE(readPng(shot, actual));
  ASSERT_TRUE(readPng(sourcePath("tests/graphics/data/demo_scene.png"), golden));
  ASSERT_EQ(golden.width, actual.width);
  ASSERT_EQ(golden.height, actual.height);
  size_t differing = 0;
  for (size_t i = 0; i < golden.rgba.size(); i += 4) {
    if (std::memcmp(&golden.rgba[i], &actual.rgba[i], 4) != 0) ++differing;
  }
  EXPECT_EQ(0u, differing) << "pixels differ from the golden image";
}

// The demo answers its window's close box, so that a person can close it.
TEST(LayerCommand, TheDemoEndsWhenItsCloseBoxIsPressed) {
  std::unique_ptr<Runtime> rt = headlessRuntime(builtProgramPath("demo-game"));
  ASSERT_EQ(0, startUp(*rt));
  ScriptedInput close;
  close.frame = 5;
  close.kind = ScriptedInputKind::Close;
  rt->app.scriptedInput.push_back(close);
  // Frames as the main loop runs them: input is sampled before each.
  int frames = 1;
  for (sampleInput(*rt); frames < 400 && runFrame(*rt) == 0; sampleInput(*rt)) ++frames;
  EXPECT_LE(frames, 6) << "the demo went on after its close box";
  EXPECT_EQ(0, rt->app.exitCode);
  EXPECT_TRUE(rt->errors.reported.empty());
  shutDown(*rt);
}

}  // namespace
}  // namespace tamsel::test
