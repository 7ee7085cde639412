#pragma once
// The engine's own mixer: what stands between the sound channels and one audio
// output. Every channel owns a voice: a looping ring of its own PCM format (8-bit
// unsigned or 16-bit signed, mono or stereo, two seconds in the sound engine) with
// a play cursor, an attenuation, a pan and a playback rate, as a hardware buffer
// would have them. The output pulls stereo 16-bit frames at the mixer's rate; each
// playing voice is resampled to that rate (linear interpolation), scaled by its
// gains and added, and the play cursor moves on by what was consumed.
//
// Beside the voices the mixer takes external streams (movie sound): sources that
// write stereo frames at the mixer's rate on request.
//
// Locking: every function here takes the mixer's own lock, so the output may pull
// from its own thread while the sound engine writes rings. The lock is never held
// while calling out, except for the external sources' pull, which must not call
// back into the mixer.

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace tamsel {

struct VoiceFormat {
  int32_t channels = 2;       // 1 or 2
  int32_t bitsPerSample = 16; // 8 or 16
  int32_t blockAlign = 4;     // bytes per frame, at least channels * bits / 8
  int32_t sampleRate = 44100;
};

// Writes `frames` stereo frames (interleaved, left first) at the mixer's rate.
struct ExternalStream {
  void* context = nullptr;
  void (*pull)(void* context, int16_t* stereo, int frames) = nullptr;
};

struct MixerVoice {
  VoiceFormat format;
  std::vector<uint8_t> ring;
  uint64_t position = 0;      // play position in frames of the ring, 32.32 fixed point
  uint32_t rate = 0;          // playback rate in Hz
  int32_t attenuation = 0;    // hundredths of a decibel, -10000..0
  int32_t pan = 0;            // -10000 (right silent) .. 10000 (left silent)
  float gainLeft = 1.0f;
  float gainRight = 1.0f;
  bool playing = false;
};

using VoiceId = int32_t;  // 0 = none
using StreamId = int32_t;

struct Mixer {
  std::mutex lock;
  int32_t outputRate = 44100;
  std::vector<std::unique_ptr<MixerVoice>> voices;  // slot i holds VoiceId i + 1
  std::vector<ExternalStream> streams;              // slot i holds StreamId i + 1
  std::vector<float> accumulator;                   // scratch of mixInto
  std::vector<int16_t> streamScratch;
  bool muted = false;  // the player's mute: silence out, voices keep time
  // Called with every block of finished output (the --audio-out capture).
  void (*tap)(void* context, const int16_t* stereo, int frames) = nullptr;
  void* tapContext = nullptr;
};

// A stopped, silent voice with a zeroed ring of `ringBytes` (a whole number of
// frames); 0 when the format is not one the mixer plays.
VoiceId createVoice(Mixer& mixer, const VoiceFormat& format, int32_t ringBytes);
void releaseVoice(Mixer& mixer, VoiceId voice);
bool voiceFormatPlayable(const VoiceFormat& format);

// Copies `bytes` bytes into the ring at `offset` (wrapping at the ring's end).
bool writeVoice(Mixer& mixer, VoiceId voice, int32_t offset, const uint8_t* data, int32_t bytes);
// Starts looping playback from the current cursor / stops where it is.
bool playVoice(Mixer& mixer, VoiceId voice);
bool stopVoice(Mixer& mixer, VoiceId voice);
// The cursor is moved to `byteOffset` (rounded down to a frame).
bool setVoiceCursor(Mixer& mixer, VoiceId voice, int32_t byteOffset);
// The play cursor in bytes from the ring's start; false for no such voice.
bool voiceCursor(Mixer& mixer, VoiceId voice, uint32_t& byteOffset);
bool setVoiceAttenuation(Mixer& mixer, VoiceId voice, int32_t centibels);
bool setVoicePan(Mixer& mixer, VoiceId voice, int32_t pan);
bool setVoiceRate(Mixer& mixer, VoiceId voice, uint32_t rate);

StreamId addExternalStream(Mixer& mixer, const ExternalStream& stream);
void removeExternalStream(Mixer& mixer, StreamId stream);

// The player's mute switch; returns the new state.
bool toggleMixerMute(Mixer& mixer);

// Mixes `frames` stereo frames into `out` and moves every playing voice on: the
// output's pull.
void mixInto(Mixer& mixer, int16_t* out, int frames);

}  // namespace tamsel
