// Games run from their sources: the engine started on a folder of .tms files whose
// compiler is tmasm, as an author sets it up.
#include <gtest/gtest.h>

#include <filesystem>

#include "graphics/image_writer.h"
#include "graphics/png_file.h"
#include "support/test_support.h"

namespace tamsel {
namespace {

namespace fs = std::filesystem;

const char kGame[] = R"(config screen 160 120
*SYSTEM_START
LAYERDEF path="bg" image="bg.bmp" priority=1 x=10 y=20 visible
WAIT 2
END code=7
)";

// A game folder holding sources, an image and tmasm as its compiler.
void writeSourceGame(const test::TempFolder& game, const std::string& source) {
  game.makeFolder("system/VUVor");
  fs::create_symlink(test::builtProgramPath("tmasm"), game.path() + "/system/VUVor/VUVor");
  game.write("main.tms", source);
  const std::vector<uint32_t> pixels(4 * 3 + 4 + 1, 0x00336699);
  game.write("bg.bmp", encodeBmp(reinterpret_cast<const uint8_t*>(pixels.data()), 4, 3));
}

TEST(CompilerLinkProgram, AGameRunsFromItsSources) {
  test::TempFolder game;
  writeSourceGame(game, kGame);
  const std::string shot = game.path() + "/shot.png";
  const auto result = test::runProgram("tamsel", {"--headless", "--frames", "30", "--snapshot", shot, game.path()});
  ASSERT_EQ(7, result.exitStatus) << result.standardError;
  EXPECT_FALSE(fs::exists(game.path() + "/tmbin"));  // nothing compiled lands on disk
  test::DecodedPng png;
  ASSERT_TRUE(test::readPng(shot, png));
  ASSERT_EQ(160u, png.width);
  const auto pixel = [&](int x, int y) {
    const uint8_t* p = &png.rgba[(static_cast<size_t>(y) * png.width + x) * 4];
    return std::vector<uint8_t>(p, p + 4);
  };
  EXPECT_EQ((std::vector<uint8_t>{0x33, 0x66, 0x99, 0xFF}), pixel(10, 20));
  EXPECT_EQ((std::vector<uint8_t>{0x33, 0x66, 0x99, 0xFF}), pixel(13, 22));
  EXPECT_EQ((std::vector<uint8_t>{0, 0, 0, 0xFF}), pixel(14, 20));
}

// Compiled files left on disk from an earlier build lose to the ones just compiled.
TEST(CompilerLinkProgram, LinkedFilesWinOverStaleLooseCopies) {
  test::TempFolder game;
  writeSourceGame(game, "config screen 160 120\n*SYSTEM_START\nEND code=3\n");
  const auto stale = test::runExecutable(test::builtProgramPath("tmasm"), {"-o", game.path(), game.path() + "/main.tms"});
  ASSERT_EQ(0, stale.exitStatus) << stale.standardError;
  game.write("main.tms", kGame);
  const auto result = test::runProgram("tamsel", {"--headless", "--frames", "30", game.path()});
  EXPECT_EQ(7, result.exitStatus) << result.standardError;
}

// The compiler shows the mistakes; the engine adds nothing and the start fails.
TEST(CompilerLinkProgram, SourceMistakesAreTheCompilersToReport) {
  test::TempFolder game;
  writeSourceGame(game, "config screen 160 120\n*SYSTEM_START\nWAITX 2\n");
  const auto result = test::runProgram("tamsel", {"--headless", "--frames", "30", game.path()});
  EXPECT_EQ(70, result.exitStatus);
  EXPECT_NE(std::string::npos, result.standardError.find("main.tms:3: unknown command WAITX")) << result.standardError;
  EXPECT_EQ(std::string::npos, result.standardError.find("tamsel:")) << result.standardError;
}

TEST(CompilerLinkProgram, TmasmAsCompilerNeedsTheEngine) {
  const auto result = test::runExecutable(test::builtProgramPath("tmasm"), {"tm"});
  EXPECT_EQ(2, result.exitStatus);
  EXPECT_NE(std::string::npos, result.standardError.find("only the engine starts this")) << result.standardError;
}

}  // namespace
}  // namespace tamsel
