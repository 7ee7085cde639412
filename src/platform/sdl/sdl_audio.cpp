#include "platform/sdl/sdl_state.h"

namespace tamsel::sdl {
namespace {

// About 23 ms at 44.1 kHz: short enough that volume and position changes are
// heard at once, long enough not to starve on a busy machine.
constexpr Uint16 kDeviceFrames = 1024;

void callback(void* userdata, Uint8* stream, int bytes) {
  SdlAudio& audio = *static_cast<SdlAudio*>(userdata);
  audio.pull(audio.context, reinterpret_cast<int16_t*>(stream), bytes / 4);
}

SDL_AudioDeviceID openAt(SdlAudio& audio, int wanted, int allowedChanges, SDL_AudioSpec& obtained) {
  SDL_AudioSpec spec;
  SDL_zero(spec);
  spec.freq = wanted;
  spec.format = AUDIO_S16SYS;
  spec.channels = 2;
  spec.samples = kDeviceFrames;
  spec.callback = callback;
  spec.userdata = &audio;
  return SDL_OpenAudioDevice(nullptr, 0, &spec, &obtained, allowedChanges);
}

bool openOutput(Platform& p, AudioPull pull, void* context, int& rate, std::string& error) {
  SdlAudio& audio = data(p).audio;
  if (audio.device) return false;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = SDL_GetError();
    return false;
  }
  audio.pull = pull;
  audio.context = context;
  SDL_AudioSpec obtained;
  // The device's own rate when it is one of the two, else SDL converts from 48 kHz.
  audio.device = openAt(audio, 48000, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE, obtained);
  if (audio.device && obtained.freq != 44100 && obtained.freq != 48000) {
    SDL_CloseAudioDevice(audio.device);
    audio.device = openAt(audio, 48000, 0, obtained);
  }
  if (!audio.device) {
    error = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    audio = SdlAudio{};
    return false;
  }
  rate = obtained.freq;
  SDL_PauseAudioDevice(audio.device, 0);
  return true;
}

void closeOutput(Platform& p) {
  if (!p.backendData) return;
  SdlAudio& audio = data(p).audio;
  if (!audio.device) return;
  SDL_CloseAudioDevice(audio.device);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  audio = SdlAudio{};
}

void advanceOutput(Platform&, uint32_t) {}

}  // namespace

const AudioArea kAudio = {
    .openOutput = openOutput,
    .closeOutput = closeOutput,
    .clockedByFrames = false,
    .advanceOutput = advanceOutput,
};

}  // namespace tamsel::sdl
