// Opening, seeking and half-buffer decoding of WAV and Ogg Vorbis streams, on
// channels made in the test (no mixer: the decode buffer holds each half).
#include <gtest/gtest.h>

#include <vorbis/vorbisfile.h>

#include <cstring>

#include "sound/sound_channel.h"
#include "sound/sound_files.h"
#include "sound/sound_stream.h"

namespace tamsel {
namespace {

using test::oggTone;
using test::rampSample;
using test::rampWav;

// The image is taken by value and moved in, so a caller's own copy stays usable afterwards. Both
// fields have to be set before openStream, which reads the bytes according to the format.
SoundChannel& channelWith(SoundChannel& c, std::vector<uint8_t> image, SoundFormat format) {
  c.fileData = std::move(image);
  c.format = format;
  return c;
}

// The offset is in bytes. In 16-bit stereo a multiple of 4 is a left sample, and adding 2 gives
// the right one.
int16_t sampleAt(const SoundChannel& c, int64_t byte) {
  int16_t s;
  std::memcpy(&s, c.decodeBuffer.data() + byte, 2);
  return s;
}

TEST(SoundStream, ANegativeStartEmitsSilenceFirst) {
  SoundChannel c;
  channelWith(c, rampWav(2000), SoundFormat::Wav);
  ASSERT_EQ(0, openStream(c, nullptr));
  EXPECT_EQ(2000, c.length);
  EXPECT_EQ(176400, c.bytesPerSecond);
  // Half a second at 176400 bytes per second is 88200 bytes of silence. The file's first frame
  // follows directly, and the next one 4 bytes later.
  ASSERT_EQ(0, seekStream(c, -500));
  ASSERT_EQ(0, fillHalf(c, nullptr));
  for (int64_t i = 0; i < 88200; i += 2) ASSERT_EQ(0, sampleAt(c, i)) << i;
  EXPECT_EQ(rampSample(0), sampleAt(c, 88200));
  EXPECT_EQ(rampSample(1), sampleAt(c, 88204));
}

TEST(SoundStream, SeekingAtOrPastTheLengthStartsTenMillisecondsBeforeTheEnd) {
  // 2000 is exactly the length and 5000 lies past it; both must land on the same spot.
  for (const int32_t ms : {2000, 5000}) {
    SoundChannel wav;
    channelWith(wav, rampWav(2000), SoundFormat::Wav);
    ASSERT_EQ(0, openStream(wav, nullptr));
    ASSERT_EQ(0, seekStream(wav, ms));
    // For WAV the position counts bytes: 1990 ms are 351036.
    EXPECT_EQ(1990 * 176400 / 1000, wav.pcmPosition);
    EXPECT_EQ(1990 * 176400 / 1000, wav.decodedBytes);

    SoundChannel ogg;
    channelWith(ogg, oggTone(1.0, 22050, 1, 440.0), SoundFormat::OggVorbis);
    ASSERT_EQ(0, openStream(ogg, nullptr));
    ASSERT_EQ(1000, ogg.length);
    ASSERT_EQ(0, seekStream(ogg, ms));
    // For Ogg the position counts sample frames, not bytes: 990 ms at 22050 Hz are 21829 after
    // truncation.
    EXPECT_EQ(990 * 22050 / 1000, ogg.pcmPosition);
  }
}

TEST(SoundStream, AnEndPositionWithLoopsPlaysTheLoopedPartThenSilence) {
  SoundChannel c;
  channelWith(c, rampWav(1000), SoundFormat::Wav);
  ASSERT_EQ(0, openStream(c, nullptr));
  c.endPosition = 300;
  c.loopStart = 100;
  // The count includes the first pass: one from 0 to 300 ms, then two from 100 to 300 ms.
  c.loopsLeft = 3;
  ASSERT_EQ(0, seekStream(c, 0));
  ASSERT_EQ(0, fillHalf(c, nullptr));  // one second: 300 + 200 + 200 ms, then silence
  // Source frames expected at the output frames in the next array, taken at both edges of each
  // pass. 300 ms are 13230 frames and 100 ms are 4410, so a repeat lasts 8820 frames and the
  // passes end at 13230, 22050 and 30870.
  const int64_t frames[] = {0, 13229, 4410, 13229, 4410, 13229};
  const int64_t at[] = {0, 13229, 13230, 22049, 22050, 30869};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(rampSample(frames[i]), sampleAt(c, at[i] * 4)) << i;
  for (int64_t frame = 30870; frame < 44100; ++frame) ASSERT_EQ(0, sampleAt(c, frame * 4)) << frame;
  EXPECT_EQ(300, c.trackerEnd);
  EXPECT_EQ(100, c.trackerLoopStart);
}

TEST(SoundStream, AnEndBeforeTheLoopStartDoesNotSpinForEver) {
  SoundChannel c;
  channelWith(c, rampWav(500), SoundFormat::Wav);
  ASSERT_EQ(0, openStream(c, nullptr));
  // An end at 0 leaves nothing to play, so the fill has to return instead of looping over an empty
  // part.
  c.endPosition = 0;
  ASSERT_EQ(0, seekStream(c, 0));
  ASSERT_EQ(0, fillHalf(c, nullptr));
  // The ramp has no zero samples, so a zero here shows that nothing of the file was played.
  EXPECT_EQ(0, sampleAt(c, 0));
}

TEST(SoundStream, OggDecodesLikeTheLibraryAndKeepsItsPosition) {
  SoundChannel c;
  const std::vector<uint8_t> image = oggTone(3.0, 44100, 2, 330.0);
  channelWith(c, image, SoundFormat::OggVorbis);
  ASSERT_EQ(0, openStream(c, nullptr));
  EXPECT_EQ(2, c.waveFormat.channels);
  EXPECT_EQ(44100u, c.waveFormat.sampleRate);
  ASSERT_EQ(0, seekStream(c, 0));
  std::vector<uint8_t> decoded;
  for (int half = 0; half < 3; ++half) {
    ASSERT_EQ(0, fillHalf(c, nullptr));
    // Each fill reuses the decode buffer, so a half has to be copied out before the next call.
    decoded.insert(decoded.end(), c.decodeBuffer.begin(), c.decodeBuffer.begin() + c.bufferBytes / 2);
  }

  OggVorbis_File file;
  // The reference: the library reading the same bytes straight through.
  FILE* memory = fmemopen(const_cast<uint8_t*>(image.data()), image.size(), "rb");
  ASSERT_NE(nullptr, memory);
  // The default callbacks include the close function, so ov_clear also closes the memory file.
  ASSERT_EQ(0, ov_open_callbacks(memory, &file, nullptr, 0, OV_CALLBACKS_DEFAULT));
  std::vector<uint8_t> reference(decoded.size());
  size_t got = 0;
  int section = 0;
  while (got < reference.size()) {
    // The library may return fewer bytes than asked for, hence the loop. The arguments 0, 2, 1 ask
    // for little-endian, 16-bit, signed samples. Zero means the end of the stream and a negative
    // value an error.
    const long n = ov_read(&file, reinterpret_cast<char*>(reference.data() + got),
                           static_cast<int>(std::min<size_t>(4096, reference.size() - got)), 0, 2, 1, &section);
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  ov_clear(&file);
  ASSERT_EQ(reference.size(), got);
  EXPECT_TRUE(decoded == reference) << "three halves of the stream, decoded in halves, equal one straight read";
}

TEST(SoundStream, DamagedOrChainedOggIsRefusedWithItsCode) {
  std::vector<uint8_t> chained = oggTone(0.5, 22050, 1, 440.0, 1);
  const std::vector<uint8_t> second = oggTone(0.5, 22050, 1, 660.0, 2);
  chained.insert(chained.end(), second.begin(), second.end());
  std::vector<uint8_t> garbage(5000, 0x4F);
  const std::vector<uint8_t> whole = oggTone(1.0, 22050, 1, 440.0);
  // 200 bytes break off before the codebooks are complete, so the decoder cannot be set up.
  std::vector<uint8_t> headersOnly(whole.begin(), whole.begin() + 200);
  struct Case {
    const char* name;
    std::vector<uint8_t> image;
    int code;
  };
  // openStream reports failures as negated codes, which is why the constants carry a minus sign.
  const Case cases[] = {
      {"chained", chained, -kOggChained},
      {"garbage", garbage, -kOggNotRecognised},
      {"cut in the headers", headersOnly, -kOggNotRecognised},
  };
  for (const Case& k : cases) {
    SoundChannel c;
    channelWith(c, k.image, SoundFormat::OggVorbis);
    EXPECT_EQ(k.code, openStream(c, nullptr)) << k.name;
  }
}

TEST(SoundStream, ATruncatedOggPlaysWhatItHasOrFailsWithACode) {
  const std::vector<uint8_t> whole = oggTone(2.0, 22050, 1, 440.0);
  // The cuts lose most of the audio, half of it, or just the last few bytes of the final page.
  for (size_t cut : {whole.size() / 3, whole.size() / 2, whole.size() - 7}) {
    SoundChannel c;
    channelWith(c, std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<long>(cut)), SoundFormat::OggVorbis);
    int result = openStream(c, nullptr);
    if (result == 0) result = seekStream(c, 0);
    // The result carries over from step to step, so nothing runs after a failure. Both 0 and a
    // negative code are accepted; a positive value is not.
    for (int half = 0; result == 0 && half < 4; ++half) result = fillHalf(c, nullptr);
    EXPECT_LE(result, 0) << cut;
  }
}

}  // namespace
}  // namespace tamsel
