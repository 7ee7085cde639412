/*
 * Mixes looping voices and external streams into 16-bit stereo blocks. The control functions look
 * a voice up by id under the mixer's lock and change its ring, cursor, gains or rate; mixInto
 * takes the same lock, adds the playing voices and the streams into a float accumulator, clamps
 * the sum and hands the block to the tap. Ids are slot numbers plus one, so a released slot stays
 * in place as empty and its id is given out again.
 */
#include "sound/mixer.h"

#include <algorithm>
#include <cstring>

#include "sound/sound_laws.h"

namespace tamsel {
namespace {

constexpr int kFractionBits = 32;
constexpr double kFractionScale = 4294967296.0;

// Null for id 0, an id past the end and a released slot. The caller must hold the lock for as long
// as it uses the pointer, because releaseVoice may free the voice afterwards.
MixerVoice* voiceOf(Mixer& mixer, VoiceId id) {
  if (id <= 0 || static_cast<size_t>(id) > mixer.voices.size()) return nullptr;
  return mixer.voices[static_cast<size_t>(id) - 1].get();
}

// Must follow every change of attenuation or pan, since mixing reads only the cached gains. Pan
// weakens one side and leaves the other at the voice's volume: pan 10000 makes the left gain 0 and
// keeps the right.
void updateGains(MixerVoice& v) {
  const float volume = attenuationGain(v.attenuation);
  v.gainLeft = volume * (v.pan > 0 ? attenuationGain(-v.pan) : 1.0f);
  v.gainRight = volume * (v.pan < 0 ? attenuationGain(v.pan) : 1.0f);
}

template <int Bits>
float sampleAt(const uint8_t* p) {
  if constexpr (Bits == 8) {
    // Moves unsigned 8-bit samples to the 16-bit range: 0 becomes -32768, 128 becomes 0 and 255
    // becomes 32512.
    return static_cast<float>((static_cast<int>(p[0]) - 128) * 256);
  } else {
    int16_t s;
    // Copied rather than read through a pointer, as a frame size such as 5 puts samples at odd
    // addresses.
    std::memcpy(&s, p, 2);
    return static_cast<float>(s);
  }
}

// Adds the voice's next `frames` output frames to `acc` (stereo floats) and moves
// its cursor on.
template <int Bits, int Channels>
void mixVoice(MixerVoice& v, uint64_t step, float* acc, int frames) {
  const uint8_t* ring = v.ring.data();
  const uint64_t blockAlign = static_cast<uint64_t>(v.format.blockAlign);
  const uint64_t ringFrames = v.ring.size() / blockAlign;
  // The ring's length in the cursor's own 32.32 units, so the cursor can be wrapped without losing
  // its fraction.
  const uint64_t wrap = ringFrames << kFractionBits;
  constexpr int kSecond = Bits / 8;
  uint64_t position = v.position;
  const float gainLeft = v.gainLeft;
  const float gainRight = v.gainRight;
  for (int i = 0; i < frames; ++i) {
    const uint64_t index = position >> kFractionBits;
    // The last frame is interpolated towards the first, which keeps the loop continuous and the
    // read inside the ring.
    const uint64_t nextIndex = index + 1 == ringFrames ? 0 : index + 1;
    // The low 32 bits are the fraction between the two frames; 0x80000000 gives 0.5, halfway.
    const float t = static_cast<float>(static_cast<uint32_t>(position)) * (1.0f / 4294967296.0f);
    const uint8_t* a = ring + index * blockAlign;
    const uint8_t* b = ring + nextIndex * blockAlign;
    const float leftA = sampleAt<Bits>(a);
    const float leftB = sampleAt<Bits>(b);
    const float left = leftA + (leftB - leftA) * t;
    float right = left;
    if constexpr (Channels == 2) {
      const float rightA = sampleAt<Bits>(a + kSecond);
      const float rightB = sampleAt<Bits>(b + kSecond);
      right = rightA + (rightB - rightA) * t;
    }
    acc[2 * i] += left * gainLeft;
    acc[2 * i + 1] += right * gainRight;
    position += step;
    if (position >= wrap) position -= wrap;
  }
  v.position = position;
}

void mixOneVoice(MixerVoice& v, int32_t outputRate, float* acc, int frames) {
  if (v.ring.empty() || outputRate <= 0) return;
  // Ring frames per output frame in 32.32 fixed point: 22050 Hz into 44100 Hz gives 0.5, stored as
  // 2147483648, so every second output frame falls midway between two ring frames.
  const uint64_t step = static_cast<uint64_t>(static_cast<double>(v.rate) / outputRate * kFractionScale);
  const bool eight = v.format.bitsPerSample == 8;
  const bool mono = v.format.channels == 1;
  if (eight && mono) mixVoice<8, 1>(v, step, acc, frames);
  else if (eight) mixVoice<8, 2>(v, step, acc, frames);
  else if (mono) mixVoice<16, 1>(v, step, acc, frames);
  else mixVoice<16, 2>(v, step, acc, frames);
}

int16_t clampSample(float value) {
  if (value >= 32767.0f) return 32767;
  if (value <= -32768.0f) return -32768;
  return static_cast<int16_t>(value);
}

}  // namespace

bool voiceFormatPlayable(const VoiceFormat& f) {
  return (f.channels == 1 || f.channels == 2) && (f.bitsPerSample == 8 || f.bitsPerSample == 16) &&
         f.blockAlign >= f.channels * f.bitsPerSample / 8 && f.sampleRate > 0;
}

VoiceId createVoice(Mixer& mixer, const VoiceFormat& format, int32_t ringBytes) {
  // At least one whole frame must fit; together with the rounding down below, this means a created
  // voice has a ring that is not empty and holds no partial frame.
  if (!voiceFormatPlayable(format) || ringBytes < format.blockAlign) return 0;
  auto voice = std::make_unique<MixerVoice>();
  voice->format = format;
  voice->ring.assign(static_cast<size_t>(ringBytes - ringBytes % format.blockAlign), 0);
  voice->rate = static_cast<uint32_t>(format.sampleRate);
  updateGains(*voice);
  // The ring is allocated before the lock is taken, so a waiting output is held up only while a
  // slot is found.
  std::lock_guard<std::mutex> hold(mixer.lock);
  for (size_t i = 0; i < mixer.voices.size(); ++i) {
    if (!mixer.voices[i]) {
      mixer.voices[i] = std::move(voice);
      return static_cast<VoiceId>(i + 1);
    }
  }
  mixer.voices.push_back(std::move(voice));
  return static_cast<VoiceId>(mixer.voices.size());
}

void releaseVoice(Mixer& mixer, VoiceId id) {
  // Declared outside the locked block so that the voice's memory is freed after the lock is
  // released.
  std::unique_ptr<MixerVoice> gone;
  {
    std::lock_guard<std::mutex> hold(mixer.lock);
    if (!voiceOf(mixer, id)) return;
    gone = std::move(mixer.voices[static_cast<size_t>(id) - 1]);
  }
}

bool writeVoice(Mixer& mixer, VoiceId id, int32_t offset, const uint8_t* data, int32_t bytes) {
  std::lock_guard<std::mutex> hold(mixer.lock);
  MixerVoice* v = voiceOf(mixer, id);
  if (!v || offset < 0 || bytes < 0 || v->ring.empty()) return false;
  const size_t size = v->ring.size();
  size_t at = static_cast<size_t>(offset) % size;
  size_t left = static_cast<size_t>(bytes);
  // Copies up to the ring's end and goes on from its start. With a ring of 100 bytes, 30 bytes at
  // offset 90 are written as 10 and then 20; data longer than the ring overwrites its own
  // beginning.
  while (left > 0) {
    const size_t part = std::min(left, size - at);
    std::memcpy(v->ring.data() + at, data, part);
    data += part;
    left -= part;
    at = 0;
  }
  return true;
}

bool playVoice(Mixer& mixer, VoiceId id) {
  std::lock_guard<std::mutex> hold(mixer.lock);
  MixerVoice* v = voiceOf(mixer, id);
  if (!v) return false;
  v->playing = true;
  return true;
}

bool stopVoice(Mixer& mixer, VoiceId id) {
  std::lock_guard<std::mutex> hold(mixer.lock);
  MixerVoice* v = voiceOf(mixer, id);
  if (!v) return false;
  v->playing = false;
  return true;
}

bool setVoiceCursor(Mixer& mixer, VoiceId id, int32_t byteOffset) {
  std::lock_guard<std::mutex> hold(mixer.lock);
  MixerVoice* v = voiceOf(mixer, id);
  if (!v || byteOffset < 0) return false;
  const uint64_t frames = v->ring.size() / static_cast<size_t>(v->format.blockAlign);
  const uint64_t frame = static_cast<uint64_t>(byteOffset) / static_cast<uint64_t>(v->format.blockAlign);
  // The offset wraps at the ring's end and the fraction is cleared. With 4-byte frames, offset 10
  // selects frame 2, which voiceCursor reports as byte 8.
  v->position = (frames ? frame % frames : 0) << kFractionBits;
  return true;
}

bool voiceCursor(Mixer& mixer, VoiceId id, uint32_t& byteOffset) {
  std::lock_guard<std::mutex> hold(mixer.lock);
  MixerVoice* v = voiceOf(mixer, id);
  if (!v) return false;
  byteOffset = static_cast<uint32_t>((v->position >> kFractionBits) * static_cast<uint64_t>(v->format.blockAlign));
  return true;
}

bool setVoiceAttenuation(Mixer& mixer, VoiceId id, int32_t centibels) {
  std::lock_guard<std::mutex> hold(mixer.lock);
  MixerVoice* v = voiceOf(mixer, id);
  if (!v) return false;
  v->attenuation = std::clamp(centibels, kSilentAttenuation, 0);
  updateGains(*v);
  return true;
}

bool setVoicePan(Mixer& mixer, VoiceId id, int32_t pan) {
  std::lock_guard<std::mutex> hold(mixer.lock);
  MixerVoice* v = voiceOf(mixer, id);
  if (!v) return false;
  v->pan = std::clamp(pan, kSilentAttenuation, -kSilentAttenuation);
  updateGains(*v);
  return true;
}

bool setVoiceRate(Mixer& mixer, VoiceId id, uint32_t rate) {
  std::lock_guard<std::mutex> hold(mixer.lock);
  MixerVoice* v = voiceOf(mixer, id);
  if (!v) return false;
  v->rate = rate;
  return true;
}

StreamId addExternalStream(Mixer& mixer, const ExternalStream& stream) {
  std::lock_guard<std::mutex> hold(mixer.lock);
  for (size_t i = 0; i < mixer.streams.size(); ++i) {
    // A null pull marks a free slot, so a stream must have its callback set to keep its place.
    if (!mixer.streams[i].pull) {
      mixer.streams[i] = stream;
      return static_cast<StreamId>(i + 1);
    }
  }
  mixer.streams.push_back(stream);
  return static_cast<StreamId>(mixer.streams.size());
}

void removeExternalStream(Mixer& mixer, StreamId id) {
  std::lock_guard<std::mutex> hold(mixer.lock);
  if (id > 0 && static_cast<size_t>(id) <= mixer.streams.size()) mixer.streams[static_cast<size_t>(id) - 1] = {};
}

bool toggleMixerMute(Mixer& mixer) {
  std::lock_guard<std::mutex> hold(mixer.lock);
  mixer.muted = !mixer.muted;
  return mixer.muted;
}

void mixInto(Mixer& mixer, int16_t* out, int frames) {
  if (frames <= 0) return;
  std::lock_guard<std::mutex> hold(mixer.lock);
  const size_t samples = static_cast<size_t>(frames) * 2;
  // Voices and streams add to this buffer, so it has to start at zero for each block.
  mixer.accumulator.assign(samples, 0.0f);
  float* acc = mixer.accumulator.data();
  for (const auto& voice : mixer.voices) {
    if (voice && voice->playing && voice->gainLeft + voice->gainRight > 0.0f) {
      mixOneVoice(*voice, mixer.outputRate, acc, frames);
    } else if (voice && voice->playing) {
      // Silent voices still consume their data: the cursor must keep time.
      const uint64_t step =
          static_cast<uint64_t>(static_cast<double>(voice->rate) / mixer.outputRate * kFractionScale);
      // Advances the whole block at once instead of frame by frame. The remainder is taken because
      // a block may pass the ring's end more than once; a ring of 1000 frames at 990 that moves on
      // by 2030 ends at 20.
      const uint64_t wrap = (voice->ring.size() / static_cast<size_t>(voice->format.blockAlign)) << kFractionBits;
      if (wrap) voice->position = (voice->position + step * static_cast<uint64_t>(frames)) % wrap;
    }
  }
  for (const ExternalStream& stream : mixer.streams) {
    if (!stream.pull) continue;
    // Cleared before each pull, so a source that writes fewer frames adds silence and not the
    // samples of the stream before it.
    mixer.streamScratch.assign(samples, 0);
    stream.pull(stream.context, mixer.streamScratch.data(), frames);
    for (size_t i = 0; i < samples; ++i) acc[i] += mixer.streamScratch[i];
  }
  // Applied after mixing, so voices and streams move on while muted, and the tap below receives
  // the silence too.
  if (mixer.muted) {
    std::fill(out, out + samples, int16_t{0});
  } else {
    // Clamped only once everything is added: 30000 + 10000 - 15000 gives 25000, where clamping
    // after each addition would give 17767.
    for (size_t i = 0; i < samples; ++i) out[i] = clampSample(acc[i]);
  }
  if (mixer.tap) mixer.tap(mixer.tapContext, out, frames);
}

}  // namespace tamsel
