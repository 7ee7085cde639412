// The program playing a movie headless: two runs write the same snapshots and the
// same sound, the snapshot at a frame shows the picture due then, and --audio-out
// carries the movie's tone.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "graphics/png_file.h"
#include "media/movie_files.h"
#include "sound/wav_format.h"
#include "support/assembled_game.h"
#include "support/test_support.h"

namespace tamsel::test {
namespace {

TEST(MovieProgram, TwoHeadlessRunsShowAndSoundTheMovieAlike) {
  AssembledGame game("*SYSTEM_START\nMOVIEPLAY file=\"op.mpg\" play=1\nWAIT frames=1000\n");
  MovieRecipe recipe;
  // At 25 pictures per second each lasts 40 ms, so green is due from 160 to 279 ms. Frame 13 falls
  // 12 periods of 60 Hz after the start, at 200 ms.
  recipe.colours = {0xFF0000, 0xFF0000, 0xFF0000, 0xFF0000, 0x00FF00, 0x00FF00, 0x00FF00, 0x0000FF, 0x0000FF, 0x0000FF};
  recipe.toneSeconds = 0.4;
  std::string error;
  ASSERT_TRUE(writeMovie(game.folder().path() + "/op.mpg", recipe, error)) << error;
  TempFolder out;
  std::string sound[2], shot[2];
  for (int run = 0; run < 2; ++run) {
    const std::string tag = std::to_string(run);
    const auto result = runProgram("tamsel", {"--headless", "--frames", "30", "--audio-out", out.path() + "/" + tag + ".wav",
                                              "--snapshot-at", "13:" + out.path() + "/" + tag + ".png",
                                              game.folder().path()});
    ASSERT_EQ(0, result.exitStatus) << result.standardError;
    sound[run] = out.read(tag + ".wav");
    shot[run] = out.read(tag + ".png");
  }
  // Compared inside EXPECT_TRUE, so a failure does not print whole binary files.
  EXPECT_TRUE(sound[0] == sound[1]);
  EXPECT_TRUE(shot[0] == shot[1]);

  DecodedPng png;
  ASSERT_TRUE(readPng(out.path() + "/0.png", png));
  // Four bytes per pixel, red first. The margins of 16 leave room for the trip through YUV.
  const uint8_t* centre = &png.rgba[(png.height / 2 * png.width + png.width / 2) * 4];
  EXPECT_LT(centre[0], 16) << "frame 13, 200 ms in: a green picture";
  EXPECT_GT(centre[1], 240);
  EXPECT_LT(centre[2], 16);

  WavInfo info;
  const auto* bytes = reinterpret_cast<const uint8_t*>(sound[0].data());
  ASSERT_EQ(0, parseWav(bytes, sound[0].size(), info));
  // Two bytes per sample; the copy avoids reading 16-bit values from a possibly unaligned place in
  // the string.
  std::vector<int16_t> samples(info.dataBytes / 2);
  std::memcpy(samples.data(), bytes + info.dataOffset, samples.size() * 2);
  const size_t rate = info.format.sampleRate;
  // The window runs from 0.1 to 0.3 s, clear of both ends of the tone.
  EXPECT_NEAR(200, static_cast<double>(upwardCrossings(samples, rate / 10, rate / 5)), 1) << "0.2 s of a 1 kHz tone";
  // A sine at half scale has an RMS near 11585, so 10000 leaves room for coding loss.
  EXPECT_GT(rmsOf(samples, rate / 10, rate / 5), 10000);
  // Covers 0.45 to 0.5 s, the last stretch of a 30 frame run.
  EXPECT_LT(rmsOf(samples, rate * 45 / 100, rate / 20), 100) << "silence after the movie's 0.4 s";
}

}  // namespace
}  // namespace tamsel::test
