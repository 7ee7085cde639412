// SOUNDSET, SOUNDDEL and SOUNDGET as scripts use them, run headless on the
// frame-clocked sink: fades move with the virtual clock, and what the sink takes
// is captured and checked sample by sample.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/node_tree.h"
#include "sound/sound_engine.h"
#include "sound/sound_files.h"
#include "support/assembled_game.h"

namespace tamsel::test {
namespace {

// Collects the samples the mixer passes on, left and right in turn.
struct Capture {
  std::vector<int16_t> samples;
  // A static function because the mixer keeps a plain function pointer; the Capture comes back
  // through the context pointer. A frame is one sample for each side, hence twice the frame count.
  static void tap(void* context, const int16_t* stereo, int frames) {
    auto& samples = static_cast<Capture*>(context)->samples;
    samples.insert(samples.end(), stereo, stereo + 2 * frames);
  }
};

// Looks the path up under "S0/" and returns null if no node matches. The default flag finds
// channels, not groups.
SoundChannel* channelAt(AssembledGame& game, const std::string& path, int groupFlag = kMatchNonGroup) {
  TreeNode* node = findNode(game.runtime(), game.runtime().sound.root, "S0/" + path, groupFlag);
  return node ? &channelOf(node) : nullptr;
}

TEST(SoundSet, AnEndPositionWithThreeLoopsPlaysTheLoopedPartThreeTimesThenSilence) {
  AssembledGame game(
      "*SYSTEM_START\nSOUNDSET path=\"t\" file=\"ramp\" loopstart=100 end=300 loops=3 play=1\nWAIT frames=1000\n");
  game.folder().write("ramp.wav", rampWav(1000));
  ASSERT_TRUE(game.start());
  // Must outlive the frames run below, because the mixer holds its address while they play.
  Capture capture;
  game.runtime().sound.mixer.tap = Capture::tap;
  game.runtime().sound.mixer.tapContext = &capture;
  ASSERT_TRUE(game.frames(70));
  EXPECT_TRUE(game.codes().empty());
  const std::vector<int16_t>& s = capture.samples;
  // Skips the silence before the sound starts, two samples at a time to stay on the left side. The
  // comparison from frame 0 works because the ramp does not begin with a zero sample.
  size_t first = 0;
  while (first < s.size() && s[first] == 0) first += 2;
  ASSERT_LT(first, s.size());
  std::vector<int64_t> expected;
  // At 44100 frames a second the end at 300 ms is frame 13230 and the loop start at 100 ms is
  // frame 4410. The first pass runs from 0 to the end, the two others from the loop start: 13230 +
  // 2 * 8820 = 30870 frames.
  for (int64_t f = 0; f < 13230; ++f) expected.push_back(f);
  for (int pass = 0; pass < 2; ++pass) {
    for (int64_t f = 4410; f < 13230; ++f) expected.push_back(f);
  }
  // Makes sure that enough was captured for the 10000 frames of silence checked after the sound.
  ASSERT_GE(s.size(), first + 2 * (expected.size() + 10000));
  for (size_t i = 0; i < expected.size(); ++i) {
    ASSERT_EQ(rampSample(expected[i]), s[first + 2 * i]) << "frame " << i;
    // The right side is the left one negated, so swapped or mixed sides would show.
    ASSERT_EQ(-rampSample(expected[i]), s[first + 2 * i + 1]) << "frame " << i;
  }
  for (size_t i = expected.size(); i < expected.size() + 10000; ++i) ASSERT_EQ(0, s[first + 2 * i]) << i;
  const SoundChannel* c = channelAt(game, "t");
  ASSERT_NE(nullptr, c);
  EXPECT_EQ(kChannelIdle, c->state) << "the play limit of three passes stopped the channel";
}

TEST(SoundSet, FadesMoveWithTheVirtualClock) {
  AssembledGame game(
      "*SYSTEM_START\nSOUNDSET path=\"t\" file=\"ramp.wav\" volume=200 play=1 fade=1000\nWAIT frames=90\n"
      "SOUNDSET path=\"t\" play=0 fade=500\nWAIT frames=1000\n");
  game.folder().write("ramp.wav", rampWav(5000));
  ASSERT_TRUE(game.start());
  ASSERT_TRUE(game.frames(1));
  SoundChannel* c = channelAt(game, "t");
  ASSERT_NE(nullptr, c);
  const uint32_t fadeStart = c->fadeStart;
  EXPECT_EQ(kChannelFadingIn, c->state);
  ASSERT_TRUE(game.frames(29));
  const int64_t elapsed = static_cast<int32_t>(platformNow(game.runtime().platform) - fadeStart);
  // The expected value repeats the fade's integer arithmetic: 200 * 1024 / 1000 is cut to 204
  // steps per millisecond, in units of 1/1024. After 500 ms that is 500 * 204 / 1024 = 99, not
  // 100, so the order of the divisions matters.
  EXPECT_EQ(elapsed * (200 * 1024 / 1000) / 1024, c->volume) << "after " << elapsed << " ms";
  EXPECT_GT(c->volume, 80);
  // Frame 70 in all: the fade-in is over, and the script is still in its wait of 90 frames.
  ASSERT_TRUE(game.frames(40));
  EXPECT_EQ(200, c->volume);
  EXPECT_EQ(kChannelPlaying, c->state);
  ASSERT_TRUE(game.frames(25));  // the fade-out began at frame 91
  EXPECT_EQ(kChannelFadingOut, c->state);
  EXPECT_LT(c->volume, 200);
  // Frame 125, late enough for the 500 ms fade-out to have ended.
  ASSERT_TRUE(game.frames(30));
  EXPECT_EQ(kChannelIdle, c->state);
  EXPECT_EQ(256, c->volume) << "a finished fade-out leaves the channel at full volume for the next play";
}

TEST(SoundSet, PauseAndResumeKeepThePosition) {
  AssembledGame game(R"(
global int p[4] @1000
*SYSTEM_START
SOUNDSET path="t" file="ramp.wav" play=1
WAIT frames=30
SOUNDSET path="t" pause=1
SOUNDGET path="t" position result=p[0]
WAIT frames=30
SOUNDGET path="t" position result=p[1]
SOUNDSET path="t" pause=0
SOUNDGET path="t" position result=p[2]
WAIT frames=30
SOUNDGET path="t" position result=p[3]
WAIT frames=1000
)");
  game.folder().write("ramp.wav", rampWav(5000));
  // Covers the three waits of 30 frames and ends inside the last long one, so all four positions
  // have been stored.
  ASSERT_TRUE(game.run(95));
  EXPECT_TRUE(game.codes().empty());
  EXPECT_GT(game.integer(1000, 0), 400);
  // Thirty frames lie between these two readings, while the third is taken directly after the
  // resume, before any more sound has played.
  EXPECT_EQ(game.integer(1000, 0), game.integer(1000, 1)) << "paused";
  EXPECT_EQ(game.integer(1000, 0), game.integer(1000, 2)) << "resumed";
  EXPECT_GT(game.integer(1000, 3), game.integer(1000, 2) + 400);
}

// Without background play an inactive main window pauses every channel, and its
// return resumes each from where it was.
TEST(SoundSet, DeactivationPausesEverythingUnlessBackgroundPlayIsOn) {
  for (const bool background : {false, true}) {
    SCOPED_TRACE(background ? "background play" : "no background play");
    AssembledGame game("*SYSTEM_START\nSOUNDSET path=\"t\" file=\"ramp.wav\" play=1\nWAIT frames=1000\n");
    game.folder().write("ramp.wav", rampWav(5000));
    ASSERT_TRUE(game.run(20));
    Runtime& rt = game.runtime();
    // Changed after the sound has started, so both rounds begin with the same playing channel.
    rt.settings.keepRunningWhileInactive = background;
    SoundChannel* c = channelAt(game, "t");
    ASSERT_NE(nullptr, c);
    rt.display.windows[0].active = 0;
    // Gives the engine time to notice the inactive window before the position is noted; from then
    // on a paused channel must not move.
    ASSERT_TRUE(game.frames(2));
    const int64_t paused = c->playedBytes;
    ASSERT_TRUE(game.frames(30));
    // A pauseTime other than 0 marks a paused channel.
    EXPECT_EQ(background ? 0u : 1u, c->pauseTime != 0 ? 1u : 0u);
    if (!background) {
      EXPECT_EQ(paused, c->playedBytes);
    }
    rt.display.windows[0].active = 1;
    ASSERT_TRUE(game.frames(30));
    EXPECT_EQ(0u, c->pauseTime);
    // One second of 16-bit stereo at 44100 Hz has 44100 * 4 = 176400 bytes, so the channel must
    // have played at least a third of a second more since the position was noted.
    EXPECT_GT(c->playedBytes, paused + 176400 / 3);
    EXPECT_EQ(kChannelPlaying, c->state);
  }
}

TEST(SoundSet, FileLookUpOrderNamesAndArgumentsThatDoNotAct) {
  AssembledGame game(R"(
config sounds wav ogg
global int n[8] @1000
global str name @1001
*SYSTEM_START
SOUNDSET path="none" volume=10 play=1
SOUNDSET path="t" file="Dir/X"
SOUNDGET path="t" file result=name
SOUNDGET path="t" format result=n[0]
SOUNDSET path="t" volume=100
WAIT frames=1
SOUNDGET path="t" volume result=n[1]
SOUNDSET path="t" volume=50 play=1 fade=1000
SOUNDGET path="t" volume result=n[2]
SOUNDSET path="missing" file="nothing" volume=10
SOUNDGET path="missing" loaded result=n[3]
SOUNDGET path="missing" volume result=n[4]
SOUNDGET path="nowhere" volume result=n[5]
SOUNDSET path="g/" volume=128
WAIT frames=1
SOUNDGET path="g/" volume result=n[6]
SOUNDGET path="missing" position result=n[7]
WAIT frames=100
)");
  // The script asks for "Dir/X", with other letter case and no extension. Both files would fit;
  // wav wins because the config line names it first.
  game.folder().write("dir/x.wav", rampWav(500));
  game.folder().write("dir/x.ogg", oggTone(0.5, 22050, 1, 440.0));
  ASSERT_TRUE(game.run(4));
  EXPECT_TRUE(game.codes().empty());
  EXPECT_EQ(nullptr, channelAt(game, "none")) << "no file: no channel, whatever else is asked";
  // The name comes back as the file that was found, with its extension and a backslash as
  // separator.
  EXPECT_EQ("dir\\x.wav", game.text(1001));
  EXPECT_EQ(2, game.integer(1000, 0));
  EXPECT_EQ(100, game.integer(1000, 1)) << "without play the volume acts with the next pass";
  EXPECT_EQ(0, game.integer(1000, 2)) << "with play it is the fade's target; the fade starts from silence";
  EXPECT_EQ(0, game.integer(1000, 3)) << "a file not found leaves the channel unloaded";
  EXPECT_EQ(256, game.integer(1000, 4)) << "and the other arguments do not act";
  EXPECT_EQ(0, game.integer(1000, 5));
  EXPECT_EQ(128, game.integer(1000, 6));
  EXPECT_EQ(0, game.integer(1000, 7)) << "position of a channel without a format";
}

TEST(SoundSet, WithSoundDisabledTheCommandsDoNothing) {
  AssembledGame game(R"(
config sound 0
global int n[2] @1000 = 9
*SYSTEM_START
SOUNDSET path="t" file="ramp.wav" play=1
SOUNDGET path="t" loaded result=n[0]
SOUNDDEL path="t"
WAIT frames=100
)");
  game.folder().write("ramp.wav", rampWav(200));
  ASSERT_TRUE(game.run(2));
  EXPECT_TRUE(game.codes().empty());
  // With sound off there is not even a root node, so code that walks the tree has to allow for
  // null.
  EXPECT_EQ(nullptr, game.runtime().sound.root);
  // The script set the variable to 9 beforehand, so the 0 shows that SOUNDGET still stores a
  // result.
  EXPECT_EQ(0, game.integer(1000, 0));
}

TEST(SoundSet, AFileForAGroupPathIsRefused) {
  AssembledGame game("*SYSTEM_START\nSOUNDSET path=\"g/\" file=\"ramp.wav\"\nWAIT frames=100\n");
  game.folder().write("ramp.wav", rampWav(200));
  ASSERT_TRUE(game.start());
  // Starting succeeds; the refusal comes when the command runs, and it ends the frames early.
  EXPECT_FALSE(game.frames(2));
  EXPECT_EQ(std::vector<uint32_t>{101292}, game.codes());
}

TEST(SoundSet, ANewFileOnAPlayingChannelReplacesIt) {
  AssembledGame game(R"(
global int n[2] @1000
*SYSTEM_START
SOUNDSET path="t" file="a.wav" play=1
WAIT frames=10
SOUNDSET path="t" file="b.wav" play=1
SOUNDGET path="t" length result=n[0]
SOUNDGET path="t" playing result=n[1]
WAIT frames=100
)");
  game.folder().write("a.wav", rampWav(3000));
  game.folder().write("b.wav", rampWav(700));
  ASSERT_TRUE(game.run(12));
  EXPECT_TRUE(game.codes().empty());
  // The length is that of the second file, 700 ms against the 3000 of the first, and the channel
  // is playing again.
  EXPECT_EQ(700, game.integer(1000, 0));
  EXPECT_EQ(1, game.integer(1000, 1));
}

TEST(SoundDel, DeletesAGroupDeepestFirstAndLaterPathsThroughItFail) {
  AssembledGame game(R"(
*SYSTEM_START
SOUNDSET path="g/"
SOUNDSET path="g/h/"
SOUNDSET path="g/h/a" file="ramp.wav" play=1
SOUNDSET path="g/b" file="ramp.wav" play=1
SOUNDSET path="kept" file="ramp.wav"
SOUNDDEL path="nothing"
SOUNDDEL path="g/"
WAIT frames=2
SOUNDSET path="g/c" file="ramp.wav"
WAIT frames=100
)");
  game.folder().write("ramp.wav", rampWav(500));
  ASSERT_TRUE(game.start());
  // Runs up to the wait after the deletions. That this succeeds also shows that deleting the
  // unknown path "nothing" is no error.
  ASSERT_TRUE(game.frames(2));
  EXPECT_EQ(nullptr, findNode(game.runtime(), game.runtime().sound.root, "S0/g", kMatchGroup));
  EXPECT_NE(nullptr, channelAt(game, "kept"));
  // The channel that was kept is never told to play, so no voice at all may be playing now.
  for (const auto& voice : game.runtime().sound.mixer.voices) {
    if (voice) {
      EXPECT_FALSE(voice->playing) << "the deleted channels' voices are gone";
    }
  }
  // After the wait the script names a channel below the deleted group. The group is not created
  // again on the way, and the command fails.
  EXPECT_FALSE(game.frames(2));
  EXPECT_EQ(std::vector<uint32_t>{100230}, game.codes());
}

TEST(SoundQueue, TheRequestThatWouldFillTheQueueIsRefused) {
  AssembledGame game("*SYSTEM_START\nSOUNDSET path=\"g/\"\nWAIT frames=100\n");
  // The frame also works off the script's own request, so the count below starts from an empty
  // queue.
  ASSERT_TRUE(game.run(1));
  Runtime& rt = game.runtime();
  TreeNode* node = findNode(rt, rt.sound.root, "S0/g", kMatchGroup);
  ASSERT_NE(nullptr, node);
  // One slot always stays free: the queue takes kSoundQueueSlots - 1 requests and refuses the next
  // with -1.
  for (int i = 0; i < kSoundQueueSlots - 1; ++i) ASSERT_GE(postSoundRequest(rt, node, SoundOp::Nop, 0), 0) << i;
  EXPECT_EQ(-1, postSoundRequest(rt, node, SoundOp::Nop, 0));
  ASSERT_TRUE(game.frames(1));
  EXPECT_GE(postSoundRequest(rt, node, SoundOp::Nop, 0), 0) << "one pass empties the queue";
}

}  // namespace
}  // namespace tamsel::test
