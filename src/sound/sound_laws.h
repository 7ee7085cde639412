#pragma once
// How a channel's volume, pan and frequency settings become what the mixer does:
// attenuations in hundredths of a decibel (-10000 silent .. 0 full) and a playback
// rate.

#include <cstdint>

namespace tamsel {

constexpr int32_t kSilentAttenuation = -10000;

// Volume 0..256 (256 full): 0 is silent, else trunc(4000 * log10(v / 256)),
// clamped to -10000..0. 128 gives -1204.
int32_t volumeAttenuation(int32_t volume);

// Pan 0..512 (256 centre; outside: centre). Below the centre the right side is
// attenuated (the result is that attenuation, <= 0), above it the left side (the
// result is its negation, >= 0); 0 and 512 give -10000 and +10000.
int32_t panValue(int32_t pan);

// Frequency 0..512 (256 the file's own rate; outside: 256): the rate in Hz,
// rate + (f - 256) * (rate / 2) / 256, so 0.5x .. 1.5x.
int32_t playbackRate(int32_t frequency, int32_t fileRate);

// Amplitude factor of an attenuation: 10^(cB / 2000); 0 at -10000 and below.
float attenuationGain(int32_t centibels);

}  // namespace tamsel
