// LAYERDRAW as scripts write it: its arguments reach the drawing operations whether
// the game's definitions make the parameter and the numbers numeric or raw, and an
// error stops the script at the command.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/runtime.h"
#include "graphics/image_writer.h"
#include "graphics/layer.h"
#include "graphics/node_tree.h"
#include "script/compiled_format.h"
#include "support/assembled_game.h"

namespace tamsel::test {
namespace {

// Runs short LAYERDRAW scripts in an assembled game and inspects what they leave behind. The first
// test sets the kind of the arguments before the run and reads the drawn layers through layerAt;
// the second provokes an error and checks its code, its message and a layer the stopped script
// must not reach. The bitmap has to be in the game's folder before the game starts, because
// LAYERDEF refers to it by name.
constexpr int kLayerDraw = 2;

const Layer* layerAt(AssembledGame& game, const std::string& path) {
  // Scripts write bare paths such as "b"; the lookup adds the W0/ they are placed under. A missing
  // layer comes back as nullptr, which the second test relies on.
  return layerOf(findNode(game.runtime(), game.runtime().graphics.layerRoot, "W0/" + path, kMatchNonGroup));
}

TEST(LayerDrawCommand, ArgumentsReachTheOperationWithEitherKind) {
  for (const uint8_t kind : {kArgumentNumeric, kArgumentRaw}) {
    SCOPED_TRACE(kind == kArgumentRaw ? "raw" : "numeric");
    // With p at 64, param is 128, which leaves the colour unchanged. Columns 1 to 2 inclusive give
    // b its width of 2; its height of 2 comes from the source.
    AssembledGame game("config screen 128 64\nglobal int p @1000\n*SYSTEM_START\np = 64\n"
                       "LAYERDEF path=\"a\" image=\"a\" priority=1\n"
                       "LAYERDRAW source=\"a\" dest=\"b\" brightness=1 param=p * 2 left=1 right=2\n"
                       "LAYERDRAW source=\"a\" dest=\"c\" scale30=1 width=6 height=2\n"
                       "WAIT frames=100\n");
    for (int descriptor : {4, 6, 8, 10, 11, 20, 35}) game.setArgumentKind(kLayerDraw, descriptor, kind);
    std::vector<uint32_t> pixels(4 * 2, 0xFF102030u);
    game.folder().write("a.bmp", encodeBmp(reinterpret_cast<const uint8_t*>(pixels.data()), 4, 2));
    ASSERT_TRUE(game.run(2));
    EXPECT_TRUE(game.codes().empty());
    const Layer* b = layerAt(game, "b");
    ASSERT_NE(nullptr, b);
    EXPECT_EQ(2, b->width);
    EXPECT_EQ(2, b->height);
    EXPECT_EQ(0xFF102030u, *reinterpret_cast<const uint32_t*>(b->pixels));  // brightness 128 keeps
    const Layer* c = layerAt(game, "c");
    ASSERT_NE(nullptr, c);
    EXPECT_EQ(6, c->width);
  }
}

TEST(LayerDrawCommand, AnErrorStopsTheScriptWithItsLocation) {
  AssembledGame game("config screen 128 64\n*SYSTEM_START\n"
                     "LAYERDEF path=\"a\" image=\"a\" priority=1\n"
                     "LAYERDRAW source=\"a\" copy=1\n"
                     "LAYERDEF path=\"after\" image=\"a\" priority=1\nWAIT frames=100\n");
  std::vector<uint32_t> pixels(4, 0xFF000000u);
  game.folder().write("a.bmp", encodeBmp(reinterpret_cast<const uint8_t*>(pixels.data()), 2, 2));
  // Capture has to begin before start, or messages written during the run would be missed.
  testing::internal::CaptureStderr();
  ASSERT_TRUE(game.start());
  game.frames(2);
  const std::string messages = testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::vector<uint32_t>{101296}, game.codes());
  EXPECT_NE(std::string::npos, messages.find("copy")) << messages;
  EXPECT_EQ(nullptr, layerAt(game, "after"));
}

}  // namespace
}  // namespace tamsel::test
