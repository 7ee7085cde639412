// Movies played headless on the virtual clock: which picture is on the screen at
// which frame, how each method ends, the sound in the mixer, the commands' state
// rules and damaged files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "graphics/layer.h"
#include "media/movie.h"
#include "media/movie_files.h"
#include "media/movie_playback.h"
#include "shared/message_codes.h"
#include "support/assembled_game.h"

namespace tamsel::test {
namespace {

constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kBlack = 0x000000;

// Ten pictures at 25 per second (40 ms each): red 0..159 ms, green 160..279 ms,
// blue 280..399 ms; a 1 kHz tone as long.
MovieRecipe colourMovie() {
  MovieRecipe recipe;
  recipe.colours = {kRed, kRed, kRed, kRed, kGreen, kGreen, kGreen, kBlue, kBlue, kBlue};
  recipe.toneSeconds = 0.4;
  return recipe;
}

// The assertion returns only from this helper. A test whose movie could not be written records the
// failure and still carries on.
void addMovie(AssembledGame& game, const std::string& name, const MovieRecipe& recipe) {
  std::string error;
  ASSERT_TRUE(writeMovie(game.folder().path() + "/" + name, recipe, error)) << error;
}

// Reads what window 0 currently displays. Pixels are stored blue first with no padding between
// rows, and the result is put back into 0xRRGGBB order so it can be compared with the colour
// constants.
uint32_t screenPixel(AssembledGame& game, int x, int y) {
  const Layer* screen = layerOf(game.runtime().display.windows[0].displayLayer);
  const uint8_t* p = screen->pixels + (static_cast<size_t>(y) * screen->width + x) * 4;
  return static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[0];
}

// Within the rounding of a colour through YUV and back.
bool closeTo(uint32_t a, uint32_t b) {
  // Each channel is judged by itself, and a difference of up to 12 steps passes.
  for (int shift : {0, 8, 16}) {
    if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 12) return false;
  }
  return true;
}

// Collects everything the mixer puts out, as interleaved left and right samples. The mixer keeps a
// plain pointer to this object, so it must stay in place and alive while frames are running.
struct Capture {
  std::vector<int16_t> samples;
  static void tap(void* context, const int16_t* stereo, int frames) {
    auto& samples = static_cast<Capture*>(context)->samples;
    // The count is in stereo frames, so twice as many values are appended.
    samples.insert(samples.end(), stereo, stereo + 2 * frames);
  }
  void attach(Runtime& rt) {
    rt.sound.mixer.tap = tap;
    rt.sound.mixer.tapContext = this;
  }
};

// The script names OP.mpg while the tests write op.mpg, so the lookup has to ignore case. The long
// wait keeps the script from ending during the test.
constexpr char kPlayGame[] = "*SYSTEM_START\nMOVIEPLAY file=\"OP.mpg\" play=1\nWAIT frames=1000\n";

// Game frame N draws at (N - 1) periods of the 60 Hz virtual clock after the play.
TEST(MoviePlayback, EachFrameShowsThePictureDueOnTheVirtualClockAndMethod0FreezesAtTheEnd) {
  AssembledGame game(kPlayGame);
  addMovie(game, "op.mpg", colourMovie());
  ASSERT_TRUE(game.start());
  game.runtime().settings.movieMethod = 0;
  Capture capture;
  capture.attach(game.runtime());
  const MovieState& movie = game.runtime().media.movie;
  struct Due {
    int frame;
    uint32_t colour;
  };
  int done = 0;
  // Frame 6 falls at 83 ms, frame 13 at 200 ms and frame 22 at 350 ms, each well inside its
  // colour's span and away from a change of picture.
  for (const Due& due : {Due{2, kRed}, Due{6, kRed}, Due{13, kGreen}, Due{22, kBlue}}) {
    // frames() takes how many to advance, not a frame number, so the ones already run are
    // subtracted.
    ASSERT_TRUE(game.frames(due.frame - done));
    done = due.frame;
    EXPECT_TRUE(closeTo(screenPixel(game, 320, 240), due.colour))
        << "frame " << due.frame << ": " << std::hex << screenPixel(game, 320, 240);
    EXPECT_TRUE(movie.playing && movie.open);
  }
  // Frame 40 is due at 650 ms, well after the 400 ms movie has ended.
  ASSERT_TRUE(game.frames(40 - done));
  EXPECT_FALSE(movie.playing) << "the end clears playing";
  EXPECT_TRUE(movie.open) << "and keeps the movie open";
  EXPECT_TRUE(closeTo(screenPixel(game, 320, 240), kBlue)) << "the last picture stays on the screen";
  EXPECT_TRUE(game.codes().empty());

  // The tone came through the mixer in step with the pictures: 1 kHz at half scale.
  ASSERT_GT(capture.samples.size(), 2u * 44100 * 3 / 10);
  EXPECT_NEAR(200, static_cast<double>(upwardCrossings(capture.samples, 4410, 8820)), 1);
  // A sine's RMS is its peak divided by the square root of two, here about 11585.
  EXPECT_NEAR(0.5 * 32767 / std::sqrt(2.0), rmsOf(capture.samples, 4410, 8820), 400);
}

// Separates two states: the playback ends and releases itself, while the playing flag stays set
// until the script stops the movie. The first MOVIEGET therefore reads 1 although nothing is
// running, and the one after MOVIESTOP reads 0.
TEST(MoviePlayback, Method1KeepsPlayingSetAfterTheEndUntilMovieStopRecomposesTheScreen) {
  AssembledGame game(
      "global int p[3] @1000\n*SYSTEM_START\nMOVIEPLAY file=\"op.mpg\" play=1\nWAIT frames=40\n"
      "MOVIEGET playing result=p[0]\nMOVIESTOP\nMOVIEGET playing result=p[1]\nMOVIEGET volume result=p[2]\n"
      "WAIT frames=1000\n");
  addMovie(game, "op.mpg", colourMovie());
  // Stops just before the script's 40 frame wait is over, so the screen is examined after the
  // movie's end but before MOVIESTOP. The three frames that follow let the rest of the script run.
  ASSERT_TRUE(game.run(39));
  EXPECT_TRUE(closeTo(screenPixel(game, 320, 240), kBlue));
  EXPECT_FALSE(playbackRunning(game.runtime().media.movie.playback)) << "the finished movie released itself";
  ASSERT_TRUE(game.frames(3));
  EXPECT_EQ(1, game.integer(1000, 0));
  EXPECT_EQ(0, game.integer(1000, 1));
  // No volume was given, so this is the default, the full level.
  EXPECT_EQ(256, game.integer(1000, 2));
  // Compared exactly, unlike the movie colours, because this black does not come from a decoded
  // picture.
  EXPECT_EQ(kBlack, screenPixel(game, 320, 240)) << "the game screen (empty) is composed again";
}

TEST(MoviePlayback, MoviePlayZeroStopsAtOnceAndTheMovieGoesInItsRectangle) {
  AssembledGame game(
      "*SYSTEM_START\nMOVIEPLAY file=\"op.mpg\" x=100 y=50 width=32 height=24 play=1\nWAIT frames=5\n"
      "MOVIEPLAY play=0\nWAIT frames=1000\n");
  addMovie(game, "op.mpg", colourMovie());
  ASSERT_TRUE(game.run(3));
  // The rectangle covers x 100 to 131 and y 50 to 73. Two opposite corners must show the movie,
  // and the pixels beside them in the same rows must not.
  EXPECT_TRUE(closeTo(screenPixel(game, 100, 50), kRed));
  EXPECT_TRUE(closeTo(screenPixel(game, 131, 73), kRed));
  EXPECT_EQ(kBlack, screenPixel(game, 99, 50));
  EXPECT_EQ(kBlack, screenPixel(game, 132, 73));
  // After these 23 frames in all, the clock stands near 367 ms and the 400 ms movie would still be
  // running, so it is play=0 that ended it.
  ASSERT_TRUE(game.frames(20));
  EXPECT_FALSE(game.runtime().media.movie.playing);
  EXPECT_FALSE(playbackRunning(game.runtime().media.movie.playback));
  EXPECT_EQ(kBlack, screenPixel(game, 100, 50)) << "method 1 composes the game again once playing is clear";
}

TEST(MovieVolume, EachMethodTakesItsOwnLawAndTheSoundFollowsIt) {
  // Method 0 is linear, volume * 1000 / 256, so 128 gives 500. Method 1 counts hundredths of a
  // decibel as 40 * log10(volume / 256): half volume gives -12.04 dB, and 0, which has no finite
  // logarithm, gives the floor of -10000.
  EXPECT_EQ(500, movieVolumeLevel(0, 128));
  EXPECT_EQ(1000, movieVolumeLevel(0, 256));
  EXPECT_EQ(-1204, movieVolumeLevel(1, 128));
  EXPECT_EQ(-10000, movieVolumeLevel(1, 0));
  EXPECT_EQ(0, movieVolumeLevel(1, 256));

  double rms[2] = {};
  // The same movie is played in two fresh games, at full and then at half volume. Only the ratio
  // is checked, so loss from the sound codec cancels out.
  for (int i = 0; i < 2; ++i) {
    AssembledGame game(std::string("*SYSTEM_START\nMOVIEPLAY file=\"op.mpg\" play=1 volume=") + (i ? "128" : "256") +
                       "\nWAIT frames=1000\n");
    addMovie(game, "op.mpg", colourMovie());
    ASSERT_TRUE(game.start());
    Capture capture;
    capture.attach(game.runtime());
    // 20 frames at 60 Hz give about 14700 sample frames, enough for the window, which ends at
    // 13230.
    ASSERT_TRUE(game.frames(20));
    rms[i] = rmsOf(capture.samples, 4410, 8820);
  }
  // -12.04 dB is an amplitude factor of 0.25, the square of the volume's one half.
  EXPECT_NEAR(0.2500, rms[1] / rms[0], 0.01) << "-12.04 dB";
}

// The three files share their first four bytes and the answer depends on what follows: 0x21 gives
// 1, 0x44 gives 2 and 0x80 gives 255, while a missing file gives 0. The MOVIEPLAY has no file, so
// it only stores its values, which the other selectors then read back.
TEST(MovieCommands, MovieGetAnswersEverySelector) {
  AssembledGame game(R"(
global int k[4] @1000
global int r[6] @1001
*SYSTEM_START
MOVIEGET filekind="k21.mpg" result=k[0]
MOVIEGET filekind="K44.MPG" result=k[1]
MOVIEGET filekind="k80.mpg" result=k[2]
MOVIEGET filekind="none.mpg" result=k[3]
MOVIEPLAY x=7 y=-3 width+=10 volume=99
MOVIEGET playing result=r[0]
MOVIEGET x result=r[1]
MOVIEGET y result=r[2]
MOVIEGET width result=r[3]
MOVIEGET height result=r[4]
MOVIEGET volume result=r[5]
WAIT frames=100
)");
  // The explicit length is needed because the data starts with zero bytes, where a plain C string
  // would end at once.
  game.folder().write("k21.mpg", std::string("\x00\x00\x01\xBA\x21", 5));
  game.folder().write("k44.mpg", std::string("\x00\x00\x01\xBA\x44", 5));
  game.folder().write("k80.mpg", std::string("\x00\x00\x01\xBA\x80\x01", 6));
  ASSERT_TRUE(game.run(2));
  EXPECT_EQ(1, game.integer(1000, 0));
  EXPECT_EQ(2, game.integer(1000, 1));
  EXPECT_EQ(255, game.integer(1000, 2));
  EXPECT_EQ(0, game.integer(1000, 3));
  const Settings& s = game.runtime().settings;
  EXPECT_EQ(0, game.integer(1001, 0));
  EXPECT_EQ(7, game.integer(1001, 1));
  EXPECT_EQ(-3, game.integer(1001, 2));
  EXPECT_EQ(s.screenWidth + 10, game.integer(1001, 3)) << "the operator applies to the current width";
  EXPECT_EQ(s.screenHeight, game.integer(1001, 4));
  EXPECT_EQ(99, game.integer(1001, 5));
}

// The missing file's command still resets the x it does not give from 5 to 0, but keeps volume 50
// rather than taking 10. The next command names a real file and only y=20, so x stays 0 and the
// width returns to the full screen instead of 7.
TEST(MovieCommands, ANewFileResetsTheRectangleItDoesNotGiveAndAMissingFileChangesNothing) {
  AssembledGame game(R"(
global int r[5] @1000
*SYSTEM_START
MOVIEPLAY x=5 y=6 width=7 height=8 volume=50
MOVIEPLAY file="gone.mpg" play=1 volume=10
MOVIEGET volume result=r[0]
MOVIEGET x result=r[1]
MOVIEPLAY file="op.mpg" y=20
MOVIEGET x result=r[2]
MOVIEGET y result=r[3]
MOVIEGET width result=r[4]
WAIT frames=100
)");
  addMovie(game, "op.mpg", colourMovie());
  ASSERT_TRUE(game.run(2));
  EXPECT_EQ(50, game.integer(1000, 0)) << "a missing file leaves the volume";
  EXPECT_FALSE(game.runtime().media.movie.playing);
  EXPECT_EQ(0, game.integer(1000, 1)) << "yet its absent members were reset";
  EXPECT_EQ(0, game.integer(1000, 2));
  EXPECT_EQ(20, game.integer(1000, 3));
  EXPECT_EQ(game.runtime().settings.screenWidth, game.integer(1000, 4));
  EXPECT_EQ("op.mpg", game.runtime().media.movie.file);
}

// Method 1 reports what it cannot play and the script goes on; method 0 plays
// nothing in silence.
TEST(MovieCommands, UnplayableMoviesReportByMethodAndNeverCover) {
  struct Case {
    uint8_t method;
    const char* play;
    // The message codes expected in order; an empty list means the failure must stay silent.
    std::vector<uint32_t> codes;
  };
  const Case cases[] = {
      {1, "MOVIEPLAY play=1", {kMovieNoNameCode}},
      {1, "MOVIEPLAY file=\"empty.mpg\" play=1", {kMovieFailedCode}},
      {1, "MOVIEPLAY file=\"text.mpg\" play=1", {kMovieFailedCode}},
      {0, "MOVIEPLAY play=1", {}},
      {0, "MOVIEPLAY file=\"text.mpg\" play=1", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.play) + " method " + std::to_string(c.method));
    // The assignment after the movie command proves that the script got past it. A fresh game for
    // each case keeps codes and movie state from carrying over.
    AssembledGame game(std::string("global int after @1000\n*SYSTEM_START\n") + c.play +
                       "\nafter = 1\nWAIT frames=100\n");
    game.folder().write("empty.mpg", std::string());
    game.folder().write("text.mpg", std::string("no movie here, only words"));
    ASSERT_TRUE(game.start());
    game.runtime().settings.movieMethod = c.method;
    ASSERT_TRUE(game.frames(3));
    EXPECT_EQ(c.codes, game.codes());
    EXPECT_EQ(1, game.integer(1000)) << "the script went on";
    EXPECT_FALSE(game.runtime().media.movie.playing);
    EXPECT_FALSE(game.runtime().media.movie.open);
  }
}

// Damaged and partial movies play what they can and end; the game goes on.
TEST(MovieBadInput, DamagedAndPartialMoviesEndAndTheGameGoesOn) {
  // Every variant keeps the ten colours and the 0.4 s tone, and only the tracks or codecs differ.
  // Clearing a codec name drops that track from the file.
  MovieRecipe whole = colourMovie();
  MovieRecipe videoOnly = whole;
  videoOnly.audioCodec.clear();
  MovieRecipe soundOnly = whole;
  soundOnly.videoCodec.clear();
  MovieRecipe otherCodecs = whole;
  otherCodecs.container = "avi";
  otherCodecs.videoCodec = "mpeg4";
  otherCodecs.audioCodec = "pcm_s16le";
  struct Case {
    const char* name;
    const MovieRecipe* recipe;
    enum { Whole, Truncated, Scrambled } damage;
  };
  const Case cases[] = {
      {"video only", &videoOnly, Case::Whole},          {"sound only", &soundOnly, Case::Whole},
      {"MPEG-4 in AVI", &otherCodecs, Case::Whole},     {"truncated", &whole, Case::Truncated},
      {"scrambled middle", &whole, Case::Scrambled},    {"truncated AVI", &otherCodecs, Case::Truncated},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AssembledGame game(std::string("global int after @1000\n") + kPlayGame);
    addMovie(game, "op.mpg", *c.recipe);
    std::string bytes = game.folder().read("op.mpg");
    // Keeps the first 40 percent of the bytes, so the start of the file is intact and the data
    // breaks off partway.
    if (c.damage == Case::Truncated) bytes.resize(bytes.size() * 2 / 5);
    if (c.damage == Case::Scrambled) {
      uint32_t seed = 12345;
      // Overwrites the middle half and leaves the first and last quarters as they were, so the
      // file still opens like a movie and the damage is met while playing. The fixed seed makes
      // the noise the same in every run.
      for (size_t i = bytes.size() / 4; i < bytes.size() * 3 / 4; ++i) {
        seed = seed * 1103515245 + 12345;
        bytes[i] = static_cast<char>(seed >> 24);
      }
    }
    game.folder().write("op.mpg", bytes);
    ASSERT_TRUE(game.start());
    game.runtime().settings.movieMethod = 0;
    // 60 frames are a full second, against 0.4 s of intact movie.
    ASSERT_TRUE(game.frames(60));
    EXPECT_FALSE(game.runtime().media.movie.playing) << "ended within a second";
    EXPECT_TRUE(game.codes().empty());
  }
}

// The player keeps its state apart from the movie's: while it is active, the movie's playing flag
// stays clear. The mode reads 0 before opening, 3 while open and 0 again after closing, so closing
// resets it.
TEST(PlayerCommands, ThePlayerKeepsItsStateAndPlaysAMovieInItsRectangleOverTheGame) {
  AssembledGame game(R"(
global int r[6] @1000
*SYSTEM_START
PLAYERGET mode result=r[0]
PLAYEROPEN file="clip.mpg" start=1 x=10 y=20 width=16 height=12 mode=3
PLAYERGET mode result=r[1]
PLAYERGET status result=r[2]
PLAYERGET playing result=r[3]
PLAYERGET width result=r[4]
WAIT frames=5
PLAYERCLOSE
PLAYERGET mode result=r[5]
WAIT frames=100
)");
  addMovie(game, "clip.mpg", colourMovie());
  ASSERT_TRUE(game.run(3));
  EXPECT_EQ(0, game.integer(1000, 0));
  EXPECT_EQ(3, game.integer(1000, 1));
  EXPECT_EQ(0, game.integer(1000, 2));
  EXPECT_EQ(0, game.integer(1000, 3)) << "no control to say it plays";
  EXPECT_EQ(16, game.integer(1000, 4));
  EXPECT_TRUE(game.runtime().media.player.active);
  EXPECT_FALSE(game.runtime().media.movie.playing);
  EXPECT_TRUE(closeTo(screenPixel(game, 10, 20), kRed));
  // The rectangle covers x 10 to 25 and y 20 to 31, so this is its last pixel and the one to its
  // right already belongs to the game.
  EXPECT_TRUE(closeTo(screenPixel(game, 25, 31), kRed));
  EXPECT_EQ(kBlack, screenPixel(game, 26, 31));
  // Takes the script past its five frame wait, so PLAYERCLOSE and the last PLAYERGET have run.
  ASSERT_TRUE(game.frames(5));
  EXPECT_EQ(0, game.integer(1000, 5));
  EXPECT_FALSE(game.runtime().media.player.active);
  EXPECT_EQ(kBlack, screenPixel(game, 10, 20)) << "the game is composed over the closed player's area";
  EXPECT_TRUE(game.codes().empty());
}

TEST(PlayerCommands, AMissingPlayerFileIsReportedAndANonMovieLeavesTheAreaEmpty) {
  AssembledGame game(
      "*SYSTEM_START\nPLAYEROPEN file=\"gone.swf\" start=1\nPLAYEROPEN file=\"anim.swf\" start=1\nWAIT frames=100\n");
  game.folder().write("anim.swf", std::string("FWS not a movie"));
  ASSERT_TRUE(game.run(3));
  // Exactly one code is expected: the missing file reports, the script goes on to the second
  // PLAYEROPEN, and the file that is no movie adds nothing.
  EXPECT_EQ(std::vector<uint32_t>{kMissingFileCode}, game.codes());
  // The player counts as open with its file name set, although no playback runs behind it.
  EXPECT_TRUE(game.runtime().media.player.active);
  EXPECT_EQ("anim.swf", game.runtime().media.player.file);
  EXPECT_FALSE(playbackRunning(game.runtime().media.player.playback));
}

}  // namespace
}  // namespace tamsel::test
