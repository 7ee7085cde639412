// The compiled configuration and the user settings file.
#include <gtest/gtest.h>

#include "app/configuration.h"
#include "script/compiled_configuration.h"
#include "shared/byte_writer.h"
#include "support/test_support.h"

namespace tamsel {
namespace {

// Pairs the return value of readCompiledConfiguration with the code of the first error it
// reported, so a table row can state both as {1, 901020}.
struct Outcome {
  int result;
  uint32_t code;  // 0: nothing reported
};

// Writes the file into the folder, builds a runtime on that folder and reads the configuration.
// The runtime and folder belong to the caller, which can go on to inspect the settings and the
// stop flag after the call.
Outcome readConfigurationOf(const ConfigurationFile& file, std::unique_ptr<Runtime>& rt, test::TempFolder& folder) {
  folder.write("tmbin/tmcfg.tbn", writeConfiguration(file));
  rt = test::headlessRuntime(folder.path());
  const int result = readCompiledConfiguration(*rt);
  return {result, rt->errors.reported.empty() ? 0 : rt->errors.reported[0].code};
}

// The rows sit on both sides of each limit: widths 128 and 127, heights 8192 and 8193, titles of
// 128 and 129 bytes. A refused value gives result 1, with 901000 for the title and 901020 for the
// size or the thread flag.
TEST(ConfigurationTest, ScreenSizeTitleAndThreadChecks) {
  const struct {
    const char* what;
    int32_t width, height;
    size_t titleLength;
    uint32_t thread;
    Outcome expected;
  } cases[] = {
      {"smallest screen", 128, 16, 5, 0, {0, 0}},
      {"largest screen", 8192, 8192, 5, 1, {0, 0}},
      {"width 127", 127, 480, 5, 0, {1, 901020}},
      {"height 8193", 640, 8193, 5, 0, {1, 901020}},
      {"negative width", -640, 480, 5, 0, {1, 901020}},
      {"width 0 alone", 0, 480, 5, 0, {1, 901020}},
      {"128-byte title", 640, 480, 128, 0, {0, 0}},
      {"129-byte title", 640, 480, 129, 0, {1, 901000}},
      {"thread flag 2", 640, 480, 5, 2, {1, 901020}},
  };
  for (const auto& c : cases) {
    // Each row gets its own folder and runtime, so the first reported error cannot come from an
    // earlier row.
    test::TempFolder folder;
    std::unique_ptr<Runtime> rt;
    ConfigurationFile file;
    file.screenWidth = c.width;
    file.screenHeight = c.height;
    file.title = std::string(c.titleLength, 'T');
    file.framesOnOwnThread = c.thread;
    const Outcome got = readConfigurationOf(file, rt, folder);
    EXPECT_EQ(c.expected.result, got.result) << c.what;
    EXPECT_EQ(c.expected.code, got.code) << c.what;
    // A refusal must also ask the program to stop. Only accepted rows compare the settings with
    // the file.
    if (c.expected.code != 0) {
      EXPECT_TRUE(rt->app.stop) << c.what;
    } else {
      EXPECT_EQ(c.width, rt->settings.screenWidth) << c.what;
      EXPECT_EQ(file.title, rt->settings.title) << c.what;
    }
  }
}

// Sets fields to values that can be told apart after reading, including the special cases of a 0 x
// 0 screen and an empty title. A zero width alone is an error in the test above; only both zeros
// together select the desktop size.
TEST(ConfigurationTest, FieldsReachTheSettings) {
  test::TempFolder folder;
  std::unique_ptr<Runtime> rt;
  ConfigurationFile file;
  file.screenWidth = 0;
  file.screenHeight = 0;
  file.visible = 0x100;  // only the low byte counts
  file.imageOrder = {4, 3, 2, 1};
  file.soundOrder = {2, 1, 9, 9};
  file.debugMode = 1;
  file.soundEnabled = 0;
  file.resizable = 1;
  file.windowFrame = 0;
  file.title = "";
  ASSERT_EQ(0, readConfigurationOf(file, rt, folder).result);
  const Settings& s = rt->settings;
  EXPECT_EQ(rt->app.desktop.width, s.screenWidth);  // 0 x 0: the desktop size
  EXPECT_EQ(rt->app.desktop.height, s.screenHeight);
  // 0x100 has a low byte of 0, so the window counts as hidden although the whole field is not
  // zero.
  EXPECT_FALSE(s.mainWindowVisible);
  EXPECT_EQ((std::array<uint8_t, 4>{4, 3, 2, 1}), s.imageExtensionOrder);
  // The file holds four entries but the setting keeps two, so the 9s are dropped.
  EXPECT_EQ((std::array<uint8_t, 2>{2, 1}), s.soundExtensionOrder);
  EXPECT_TRUE(s.debugMode);
  EXPECT_FALSE(s.soundEnabled);
  EXPECT_TRUE(s.resizableWindow);
  EXPECT_FALSE(s.windowFrame);
  EXPECT_EQ(" ", s.title);  // an empty title becomes one space
  EXPECT_EQ(2048, s.textureWidth);
  EXPECT_EQ(2048, s.textureHeight);
}

// The expected side is the next power of two that holds the screen, from 256 up to 4096. So 128
// gives 256, 257 gives 512 and 800 gives 1024, while 4097 and 8192 stay at 4096, smaller than the
// screen.
TEST(ConfigurationTest, TextureSizesFollowTheScreen) {
  const struct {
    int32_t side;
    int32_t texture;
  } cases[] = {{128, 256}, {256, 256}, {257, 512}, {800, 1024}, {2048, 2048}, {4097, 4096}, {8192, 4096}};
  for (const auto& c : cases) {
    test::TempFolder folder;
    std::unique_ptr<Runtime> rt;
    ConfigurationFile file;
    file.screenWidth = c.side;
    file.screenHeight = 16;
    ASSERT_EQ(0, readConfigurationOf(file, rt, folder).result);
    EXPECT_EQ(c.texture, rt->settings.textureWidth) << c.side;
    // Height is sized apart from width: 16 lines give the minimum of 256 for every width in the
    // table.
    EXPECT_EQ(256, rt->settings.textureHeight);
  }
}

// An unreadable file returns -1, unlike the 1 of a file with a refused value. The two causes keep
// separate codes: 104060 when the file is missing and 104010 when it is cut.
TEST(ConfigurationTest, MissingOrCutConfigurationCannotBeRead) {
  test::TempFolder folder;
  auto rt = test::headlessRuntime(folder.path());
  EXPECT_EQ(-1, readCompiledConfiguration(*rt));
  EXPECT_EQ(104060u, rt->errors.reported.at(0).code);

  ConfigurationFile file;
  file.title = "title";
  auto bytes = writeConfiguration(file);
  // One missing byte at the end is enough to make the file count as cut.
  bytes.resize(bytes.size() - 1);
  folder.write("tmbin/tmcfg.tbn", bytes);
  // A second runtime starts with an empty error list, so at(0) is the error of this read.
  auto second = test::headlessRuntime(folder.path());
  EXPECT_EQ(-1, readCompiledConfiguration(*second));
  EXPECT_EQ(104010u, second->errors.reported.at(0).code);
}

// Builds a settings file of 32 four-byte slots, where slot 3 starts at byte 12. Slots not listed
// are zero. `size` then cuts the result, which lets a test end the file in the middle of a slot.
std::string userSettings(std::initializer_list<std::pair<int, uint32_t>> slots, size_t size = 128) {
  ByteWriter out;
  out.zeros(128);
  for (auto [slot, value] : slots) out.patchU32(slot * 4, value);
  out.bytes.resize(size);
  return std::string(out.bytes.begin(), out.bytes.end());
}

TEST(UserSettingsTest, WithoutTheFileTheDefaultsStay) {
  test::TempFolder folder;
  auto rt = test::headlessRuntime(folder.path());
  readUserSettings(*rt);
  EXPECT_FALSE(rt->settings.userSettingsFound);
  EXPECT_EQ(DrawingMethod::CpuBilinear, rt->settings.drawingMethod);
  EXPECT_EQ(ScaleMode::Fit, rt->settings.scaleMode);
  // Compared with a fresh Settings, so the test need not repeat the default number.
  EXPECT_EQ(Settings().workerCap, rt->settings.workerCap);
  EXPECT_EQ(1, rt->settings.movieMethod);
}

// Mixes listed values with unlisted ones such as 7 in slots 3 and 8. An unlisted value must leave
// its own setting at the default without stopping the slots after it from being applied.
TEST(UserSettingsTest, SlotsApplyOnlyTheirListedValues) {
  test::TempFolder folder;
  // The name is in capitals here and in small letters in the next test; the reader must find both.
  folder.write("TMCFG.DAT", userSettings({{0, 0}, {1, 1}, {2, 0}, {3, 7}, {4, 5}, {5, 1}, {6, 1}, {7, 2}, {8, 7},
                                          {9, 1}, {10, 1}, {13, 1}}));
  auto rt = test::headlessRuntime(folder.path());
  readUserSettings(*rt);
  const Settings& s = rt->settings;
  EXPECT_TRUE(s.userSettingsFound);
  // The default is 1, so a 0 shows that slot 0 was really read.
  EXPECT_EQ(0, s.movieMethod);
  EXPECT_EQ(1, s.userSlot1);
  EXPECT_FALSE(s.allowSse);
  EXPECT_TRUE(s.allowSse2);  // 7 is not a listed value
  EXPECT_EQ(Settings().workerCap, s.workerCap);  // any value but 0 keeps the multi-core default
  EXPECT_EQ(1, s.displayModeOption);
  EXPECT_TRUE(s.keepDesktopResolution);
  EXPECT_EQ(ScaleMode::Stretch, s.scaleMode);
  EXPECT_EQ(DrawingMethod::CpuBilinear, s.drawingMethod);  // drawing method 7 is ignored
  EXPECT_TRUE(s.reportTitleDoubleClick);
  EXPECT_EQ(1u, s.publishedUserValue);
  // The presentation options are forced whatever slot 13 says.
  EXPECT_FALSE(s.slot13Option);
  EXPECT_EQ(32, s.slot13SizeA);
  EXPECT_EQ(21, s.slot13SizeB);
}

// A short settings file is still used, unlike a cut compiled configuration: the whole slots count
// and the rest keep their defaults.
TEST(UserSettingsTest, SlotsAShortFileLacksKeepTheirDefaults) {
  test::TempFolder folder;
  // Two whole slots and half of the third.
  folder.write("tmcfg.dat", userSettings({{0, 0}, {1, 1}, {2, 0}}, 10));
  auto rt = test::headlessRuntime(folder.path());
  readUserSettings(*rt);
  const Settings& s = rt->settings;
  const Settings defaults;
  EXPECT_TRUE(s.userSettingsFound);
  // Slots 0 and 1 fill bytes 0 to 7, so they are complete.
  EXPECT_EQ(0, s.movieMethod);
  EXPECT_EQ(1, s.userSlot1);
  // Of slot 2 only bytes 8 and 9 are present, and a partial value must not be used.
  EXPECT_EQ(defaults.allowSse, s.allowSse);  // slot 2 is cut short
  EXPECT_EQ(defaults.allowSse2, s.allowSse2);
  EXPECT_EQ(defaults.workerCap, s.workerCap);
  EXPECT_EQ(defaults.drawingMethod, s.drawingMethod);
  EXPECT_EQ(defaults.scaleMode, s.scaleMode);
}

}  // namespace
}  // namespace tamsel
