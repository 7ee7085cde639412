#pragma once
// One node of the sound tree: a channel that streams a file into its two-second
// ring, or a group (which uses only audible, volume and paused). Times are in
// milliseconds, volumes 0..256 (256 full), pan and frequency 0..512 (256 centre /
// the file's own rate).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sound/mixer.h"
#include "sound/wav_format.h"

typedef struct OggVorbis_File OggVorbis_File;

namespace tamsel {

enum class SoundFormat : uint8_t { None = 0, OggVorbis = 1, Wav = 2 };

enum ChannelState : uint8_t {
  kChannelIdle = 0,
  kChannelLoaded = 1,
  kChannelFadingIn = 2,   // playing and fading
  kChannelPlaying = 3,
  kChannelFadingOut = 4,  // fading out to stop
};

// nextHalf values: which half of the ring the next refill writes.
constexpr uint8_t kSecondHalfNext = 1;
constexpr uint8_t kFirstHalfNext = 2;

// The open Ogg decoder of a channel and the read cursor of its memory callbacks.
struct OggDecoder {
  OggDecoder();
  ~OggDecoder();
  OggDecoder(const OggDecoder&) = delete;
  OggDecoder& operator=(const OggDecoder&) = delete;
  std::unique_ptr<OggVorbis_File> file;
  bool open = false;
  const std::vector<uint8_t>* image = nullptr;
  int64_t readCursor = 0;
};

struct SoundChannel {
  std::string fileName;          // game name of the file to play, "" = none
  SoundFormat format = SoundFormat::None;
  uint8_t audible = 1;
  uint8_t state = kChannelIdle;
  uint8_t paused = 0;            // paused by the script (applies to the subtree)
  int32_t playLimit = 0;         // passes after which the tracker stops the channel; 0 never
  int32_t passCount = 0;
  int32_t loopsLeft = 0;         // decoder: 0 endless, 1 last pass, n passes still to play
  int64_t playedBytes = 0;       // since the current pass began
  int64_t length = 0;            // ms
  int32_t startPosition = 0;
  int32_t loopStart = 0;
  uint32_t pauseTime = 0;        // clock when paused (0 = not paused)
  int32_t endPosition = 0;
  int32_t trackerLoopStart = 0;  // loop start and end captured when the decoder wrapped
  int32_t trackerEnd = 0;
  int32_t pan = 256;
  int32_t frequency = 256;
  int32_t volume = 256;
  int32_t fadeFrom = 0;
  int32_t fadeTo = 256;
  int32_t previousFadeTo = 256;
  int32_t fadeTime = 0;
  int32_t fadeSlope = 0;         // (fadeTo - fadeFrom) * 1024 / fadeTime
  uint32_t fadeStart = 0;
  uint32_t fadeDone = 0;         // clock when the fade reached its target, 0 not yet
  std::vector<uint8_t> fileData; // the whole file image; empty when none is loaded
  bool fileLoaded = false;

  // Decoder state.
  OggDecoder ogg;
  std::vector<uint8_t> decodeBuffer;  // half the ring + kCarryBytes
  std::vector<uint8_t> carryBuffer;   // kCarryBytes
  int32_t carryBytes = 0;
  int32_t writeOffset = 0;
  uint8_t nextHalf = kSecondHalfNext;
  int64_t decodedBytes = 0;      // output position of the next byte to decode
  int64_t pcmPosition = 0;       // Ogg: sample position; WAV: byte in the data chunk
  int64_t silenceBytes = 0;      // zero bytes still to emit before the data
  size_t wavDataOffset = 0;
  int64_t wavDataBytes = 0;

  uint32_t lastPlayCursor = 0;
  int64_t bytesPerSecond = 0;
  VoiceId voice = 0;             // the channel's ring in the mixer, 0 none
  int32_t bufferBytes = 0;
  WaveFormat waveFormat;
};

constexpr int32_t kCarryBytes = 4096;

}  // namespace tamsel
