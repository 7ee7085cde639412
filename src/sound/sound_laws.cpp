/*
 * Pure conversions from channel settings to mixer values, without shared state. Volume and pan
 * become attenuations through a logarithm, and attenuationGain turns these into the factors that
 * scale samples.
 */
#include "sound/sound_laws.h"

#include <cmath>
#include <cstdint>

namespace tamsel {
namespace {

int32_t clampAttenuation(double centibels) {
  if (centibels < kSilentAttenuation) return kSilentAttenuation;
  if (centibels > 0) return 0;
  return static_cast<int32_t>(centibels);  // truncation toward zero
}

}  // namespace

int32_t volumeAttenuation(int32_t volume) {
  // Checked first because the logarithm of a negative number is NaN, which would pass both limits
  // of the clamp.
  if (volume <= 0) return kSilentAttenuation;
  return clampAttenuation(std::log10(volume / 256.0) * 40.0 * 100.0);
}

int32_t panValue(int32_t pan) {
  if (pan < 0 || pan > 512) return 0;
  // Distance from the nearer edge makes the sides symmetric: 128 gives -1204 and 384 gives 1204.
  const int32_t distance = pan <= 256 ? pan : 512 - pan;
  const int32_t attenuation =
      distance == 0 ? kSilentAttenuation : clampAttenuation(std::log10(distance / 256.0) * 4000.0);
  return pan <= 256 ? attenuation : -attenuation;
}

int32_t playbackRate(int32_t frequency, int32_t fileRate) {
  if (frequency < 0 || frequency > 512) frequency = 256;
  // At 44100 Hz, 0 gives 22050 and 512 gives 66150.
  const int64_t rate = fileRate + static_cast<int64_t>(frequency - 256) * (fileRate / 2) / 256;
  return rate > INT32_MAX ? INT32_MAX : static_cast<int32_t>(rate);
}

float attenuationGain(int32_t centibels) {
  if (centibels <= kSilentAttenuation) return 0.0f;
  if (centibels >= 0) return 1.0f;
  return static_cast<float>(std::pow(10.0, centibels / 2000.0));
}

}  // namespace tamsel
