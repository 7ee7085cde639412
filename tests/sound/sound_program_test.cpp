// The program with sound: --audio-out of a headless run, and a sound error that
// ends the run.
#include <gtest/gtest.h>

#include <cstring>

#include "sound/sound_files.h"
#include "sound/wav_format.h"
#include "support/assembled_game.h"
#include "support/test_support.h"

namespace tamsel::test {
namespace {

// The script names its files without extensions, while the folder holds tone.ogg and ramp.wav. The
// last wait is longer than the 90 frames of the run, so the frame limit ends it and not the
// script.
constexpr char kMusicGame[] = R"(
*SYSTEM_START
SOUNDSET path="bgm" file="tone" volume=180 pan=200 play=1 fade=500
WAIT frames=20
SOUNDSET path="fx" file="ramp" frequency=400 play=1
WAIT frames=1000
)";

TEST(AudioOut, TwoHeadlessRunsWriteTheSameWav) {
  AssembledGame game(kMusicGame);
  // Two seconds of music outlast the 1.5 seconds recorded, so the tone does not run out during the
  // run.
  game.folder().write("tone.ogg", oggTone(2.0, 44100, 2, 440.0));
  game.folder().write("ramp.wav", rampWav(300));
  TempFolder out;
  std::string files[2];
  // Both runs use the same game folder but write to separate files, so the second cannot overwrite
  // the first before they are compared.
  for (int run = 0; run < 2; ++run) {
    const std::string path = out.path() + "/run" + std::to_string(run) + ".wav";
    const auto result = runProgram("tamsel", {"--headless", "--frames", "90", "--audio-out", path, game.folder().path()});
    ASSERT_EQ(0, result.exitStatus) << result.standardError;
    files[run] = out.read("run" + std::to_string(run) + ".wav");
  }
  // Comparing inside EXPECT_TRUE keeps a mismatch from printing the binary contents.
  EXPECT_TRUE(files[0] == files[1]);
  WavInfo info;
  const auto* bytes = reinterpret_cast<const uint8_t*>(files[0].data());
  ASSERT_EQ(0, parseWav(bytes, files[0].size(), info));
  EXPECT_EQ(2, info.format.channels);
  EXPECT_EQ(16, info.format.bitsPerSample);
  EXPECT_EQ(44100u, info.format.sampleRate);
  // 90 frames of the virtual clock at 60 frames per second: 1.5 s.
  EXPECT_EQ(1500u * 441 / 10 * 4, info.dataBytes);
  size_t nonZero = 0;
  for (size_t i = 0; i + 1 < info.dataBytes; i += 2) nonZero += bytes[info.dataOffset + i] | bytes[info.dataOffset + i + 1];
  EXPECT_GT(nonZero, info.dataBytes / 8) << "the music and the effect are heard";
}

// The script only waits, so the status can come only from the output path, whose directory does
// not exist.
TEST(AudioOut, AnUnwritableFileEndsWithStatus73) {
  AssembledGame game("*SYSTEM_START\nWAIT frames=100\n");
  const auto result =
      runProgram("tamsel", {"--headless", "--frames", "3", "--audio-out", "/nonexistent/x.wav", game.folder().path()});
  EXPECT_EQ(73, result.exitStatus) << result.standardError;
}

// Two complete streams laid end to end form a chained Ogg file; each piece needs its own serial
// number, here 1 and 2. The message is searched for as a part of standard error, so other output
// around it does no harm.
TEST(SoundErrors, AChainedOggEndsTheProgramAfterItsMessage) {
  AssembledGame game("*SYSTEM_START\nSOUNDSET path=\"bgm\" file=\"two.ogg\" play=1\nWAIT frames=100\n");
  std::vector<uint8_t> chained = oggTone(0.5, 22050, 1, 440.0, 1);
  const std::vector<uint8_t> second = oggTone(0.5, 22050, 1, 660.0, 2);
  chained.insert(chained.end(), second.begin(), second.end());
  game.folder().write("two.ogg", chained);
  const auto result = runProgram("tamsel", {"--headless", "--frames", "30", game.folder().path()});
  EXPECT_EQ(70, result.exitStatus);
  EXPECT_NE(std::string::npos, result.standardError.find("Ogg files of several chained pieces are not supported.")) << result.standardError;
}

}  // namespace
}  // namespace tamsel::test
