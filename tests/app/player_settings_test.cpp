// The player's settings.ini and command-line choices over the game's tmcfg.dat.
#include "app/player_settings.h"

#include <gtest/gtest.h>

#include "app/configuration.h"
#include "app/runtime.h"
#include "shared/byte_writer.h"
#include "support/test_support.h"

namespace tamsel {
namespace {

// The section for "pixels" stands before [global], yet its integer scale must win over fit.
// Sections of other games give no values, but their lines are still checked for mistakes.
TEST(PlayerSettingsTest, GameSectionWinsWhereverItStandsAndDamagedLinesAreSkipped) {
  const std::string text =
      "# a comment\n"
      "[game \"pixels\"]\n"
      "scale = integer\n"
      "[global]\n"
      "scale = fit\n"
      "filter = nearest\n"
      "fullscreen = maybe\n"
      "  save-dir = ~/saves  \r\n"
      "[game \"other\"]\n"
      "fullscreen = yes\n"
      "colour = blue\n"
      "[nonsense\n"
      "filter = bilinear\n"
      "just words\n";
  std::vector<SettingsFileProblem> problems;
  const PlayerChoices c = readPlayerSettingsText(text, "pixels", "/home/player", problems);
  EXPECT_EQ(ScaleMode::Integer, c.scaleMode);
  EXPECT_EQ(DrawingMethod::CpuNearest, c.drawingMethod);  // the line under the damaged section reaches no game
  EXPECT_FALSE(c.fullScreen.has_value());
  // The blanks and the carriage return around the value are gone, and ~ is replaced by the home
  // folder passed in.
  EXPECT_EQ("/home/player/saves", c.saveFolder);
  std::vector<int> lines;
  for (const SettingsFileProblem& p : problems) lines.push_back(p.line);
  EXPECT_EQ((std::vector<int>{7, 11, 12, 14}), lines);
}

TEST(PlayerSettingsTest, CommandLineOverSettingsFileOverTmcfgOverDefaults) {
  // tmcfg.dat slot 7 (scale) says stretch, slot 8 (drawing) says nearest.
  ByteWriter tmcfg;
  tmcfg.zeros(128);
  // Slots are four bytes each, so slot 4 is at byte 16 and the 128 zero bytes hold 32 slots.
  tmcfg.patchU32(4 * 4, 16);
  for (int slot : {0, 2, 3}) tmcfg.patchU32(slot * 4, 1);
  tmcfg.patchU32(7 * 4, 2);
  tmcfg.patchU32(8 * 4, 3);
  const struct {
    const char* ini;             // null: no settings file
    PlayerChoices commandLine;
    ScaleMode scale;
    DrawingMethod drawing;
    // -1 means that nobody chose, 0 windowed, 1 full screen. In the third case the command line's
    // false beats the file's yes and gives 0.
    int8_t fullScreen;
    const char* saveFolder;
  } cases[] = {
      {nullptr, {}, ScaleMode::Stretch, DrawingMethod::CpuNearest, -1, ""},
      {"scale = integer\nfilter = bilinear\nfullscreen = yes\nsave-dir = /s\n", {}, ScaleMode::Integer,
       DrawingMethod::CpuBilinear, 1, "/s"},
      {"scale = integer\nfullscreen = yes\nsave-dir = /s\n",
       {false, ScaleMode::Fill, DrawingMethod::CpuNearest, std::string("/c")}, ScaleMode::Fill,
       DrawingMethod::CpuNearest, 0, "/c"},
      // The card chosen in the file; software chosen on the command line over it.
      {"filter = gpu-fast\n", {}, ScaleMode::Stretch, DrawingMethod::GpuSmooth, -1, ""},
      {"filter = gpu\n", {std::nullopt, std::nullopt, DrawingMethod::CpuBilinear, std::nullopt},
       ScaleMode::Stretch, DrawingMethod::CpuBilinear, -1, ""},
      {nullptr, {std::nullopt, ScaleMode::Unscaled, std::nullopt, std::nullopt}, ScaleMode::Unscaled,
       DrawingMethod::CpuNearest, -1, ""},
  };
  for (const auto& c : cases) {
    test::TempFolder folder;
    folder.write("game/tmcfg.dat", std::string(tmcfg.bytes.begin(), tmcfg.bytes.end()));
    if (c.ini) folder.write("settings.ini", c.ini);
    auto rt = test::headlessRuntime(folder.path() + "/game");
    // Has to be set before `applyPlayerSettings`, which gets these choices only through the
    // runtime.
    rt->settings.commandLineChoices = c.commandLine;
    // The values of tmcfg.dat are read first so that the player's choices can go over them.
    readUserSettings(*rt);
    applyPlayerSettings(*rt, folder.path() + "/settings.ini");
    EXPECT_EQ(c.scale, rt->settings.scaleMode) << (c.ini ? c.ini : "no file");
    EXPECT_EQ(c.drawing, rt->settings.drawingMethod) << (c.ini ? c.ini : "no file");
    EXPECT_EQ(c.fullScreen, rt->settings.startFullScreen) << (c.ini ? c.ini : "no file");
    EXPECT_EQ(c.saveFolder, rt->settings.saveFolderOverride) << (c.ini ? c.ini : "no file");
  }
}

// An empty path keeps the settings of whoever runs the tests out of headless runs.
TEST(PlayerSettingsTest, RunsWithoutADisplayReadNoSettingsFile) {
  test::TempFolder folder;
  auto rt = test::headlessRuntime(folder.path());
  EXPECT_EQ("", playerSettingsPath(*rt));
}

}  // namespace
}  // namespace tamsel
