// The volume, pan and frequency laws and what the mixer makes of them.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "sound/mixer.h"
#include "sound/sound_laws.h"

namespace tamsel {
namespace {

TEST(SoundLaws, VolumePanAndFrequencyMapAsTheDeviceWouldHaveThem) {
  const std::pair<int, int> volumes[] = {{0, -10000}, {256, 0}, {128, -1204}, {64, -2408}, {-5, -10000}, {300, 0}};
  for (const auto& [volume, expected] : volumes) EXPECT_EQ(expected, volumeAttenuation(volume)) << volume;
  const std::pair<int, int> pans[] = {{0, -10000}, {512, 10000}, {256, 0}, {128, -1204}, {384, 1204}, {600, 0}};
  for (const auto& [pan, expected] : pans) EXPECT_EQ(expected, panValue(pan)) << pan;
  const std::pair<int, int> frequencies[] = {{512, 66150}, {0, 22050}, {600, 44100}, {256, 44100}, {-1, 44100}};
  for (const auto& [frequency, expected] : frequencies) EXPECT_EQ(expected, playbackRate(frequency, 44100)) << frequency;
}

// One voice of a constant value, mixed for a few frames.
std::vector<int16_t> mixConstant(int16_t value, int32_t attenuation, int32_t pan, uint32_t rate, int frames) {
  Mixer mixer;
  mixer.outputRate = 44100;
  // The buffer holds 1000 stereo frames of 4 bytes, far more than the 4 frames the callers mix, so
  // its end is not reached.
  const VoiceId voice = createVoice(mixer, {2, 16, 4, 44100}, 4 * 1000);
  std::vector<int16_t> samples(2 * 1000, value);
  writeVoice(mixer, voice, 0, reinterpret_cast<const uint8_t*>(samples.data()), 4 * 1000);
  setVoiceAttenuation(mixer, voice, attenuation);
  setVoicePan(mixer, voice, pan);
  setVoiceRate(mixer, voice, rate);
  playVoice(mixer, voice);
  std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
  mixInto(mixer, out.data(), frames);
  return out;
}

TEST(Mixer, GainsFollowTheAttenuationsAndTheCursorFollowsTheRate) {
  EXPECT_EQ(10000, mixConstant(10000, 0, 0, 44100, 4)[0]);
  // 10 to the power of -602/2000 is about 0.50003; the tolerance of 2 leaves room for rounding.
  EXPECT_NEAR(5000, mixConstant(10000, -602, 0, 44100, 4)[0], 2) << "-6.02 dB halves the amplitude";
  EXPECT_EQ(0, mixConstant(10000, -10000, 0, 44100, 4)[0]);
  const std::vector<int16_t> right = mixConstant(10000, 0, 10000, 44100, 4);
  EXPECT_EQ(0, right[0]) << "a pan of +10000 silences the left side";
  EXPECT_EQ(10000, right[1]);

  Mixer mixer;
  // One byte per frame makes the cursor, which counts bytes, equal to the frame number. No samples
  // are written, as only the cursor matters here.
  const VoiceId voice = createVoice(mixer, {1, 8, 1, 22050}, 22050 * 2);
  setVoiceRate(mixer, voice, 66150);
  playVoice(mixer, voice);
  std::vector<int16_t> out(2 * 441);
  mixInto(mixer, out.data(), 441);
  uint32_t cursor = 0;
  ASSERT_TRUE(voiceCursor(mixer, voice, cursor));
  EXPECT_EQ(661u, cursor) << "441 output frames at 1.5 x 44100 / 44100 move 661.5 source frames";
  // The block alignment of 6 fits three 16-bit channels, so only the channel count can be the
  // cause of the refusal. The id 0 means that no voice was made.
  EXPECT_EQ(0, createVoice(mixer, {3, 16, 6, 44100}, 6000)) << "three channels are not a format the mixer plays";

  // Muted, the output is silence and the voice keeps time.
  Mixer muted;
  const VoiceId loud = createVoice(muted, {2, 16, 4, 44100}, 4 * 1000);
  const std::vector<int16_t> samples(2 * 1000, 10000);
  writeVoice(muted, loud, 0, reinterpret_cast<const uint8_t*>(samples.data()), 4 * 1000);
  setVoiceRate(muted, loud, 44100);
  playVoice(muted, loud);
  // The toggle returns the new state: true once muted, false after the second call.
  ASSERT_TRUE(toggleMixerMute(muted));
  mixInto(muted, out.data(), 441);
  EXPECT_EQ(std::vector<int16_t>(out.size(), 0), out);
  ASSERT_TRUE(voiceCursor(muted, loud, cursor));
  EXPECT_EQ(441u * 4, cursor);
  ASSERT_FALSE(toggleMixerMute(muted));
  // The voice has moved on to frame 441 of 1000, so sound returns from there and not from the
  // start.
  mixInto(muted, out.data(), 4);
  EXPECT_EQ(10000, out[0]);
}

TEST(Mixer, LinearInterpolationBetweenFrames) {
  Mixer mixer;
  // At 22050 Hz against an output of 44100, each output frame moves half a source frame. Output 1
  // falls midway between 0 and 1000 and gives 500. Four outputs end at position 1.5, well inside
  // the 4-frame buffer.
  const VoiceId voice = createVoice(mixer, {1, 16, 2, 22050}, 8);
  const int16_t ramp[4] = {0, 1000, 2000, 3000};
  writeVoice(mixer, voice, 0, reinterpret_cast<const uint8_t*>(ramp), 8);
  playVoice(mixer, voice);
  int16_t out[8];
  mixInto(mixer, out, 4);
  const int16_t expected[4] = {0, 500, 1000, 1500};
  // The output is interleaved stereo, so the even indexes pick the left side.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(expected[i], out[2 * i]) << i;
}

}  // namespace
}  // namespace tamsel

namespace tamsel {
namespace {

// A movie's sound comes in as one more stream, added to the voices.
TEST(Mixer, ExternalStreamsAreAddedToTheVoices) {
  Mixer mixer;
  const VoiceId voice = createVoice(mixer, {1, 16, 2, 44100}, 200);
  const std::vector<int16_t> level(100, 1000);
  writeVoice(mixer, voice, 0, reinterpret_cast<const uint8_t*>(level.data()), 200);
  playVoice(mixer, voice);
  // The callback fills interleaved stereo, hence 2 * frames values. Added to the voice's 1000 it
  // makes 33000, which is above the 16-bit maximum of 32767.
  const ExternalStream movie{nullptr, [](void*, int16_t* stereo, int frames) {
                               for (int i = 0; i < 2 * frames; ++i) stereo[i] = 32000;
                             }};
  const StreamId id = addExternalStream(mixer, movie);
  int16_t out[8];
  mixInto(mixer, out, 4);
  EXPECT_EQ(32767, out[0]) << "the sum saturates";
  removeExternalStream(mixer, id);
  // With the stream removed the voice is heard alone at its own level, so the earlier clipping
  // left nothing behind.
  mixInto(mixer, out, 4);
  EXPECT_EQ(1000, out[0]);
}

}  // namespace
}  // namespace tamsel
