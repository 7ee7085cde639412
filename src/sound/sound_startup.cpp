/*
 * Brings the sound engine up, keeps it in step with the frame and takes it down. openSoundDevice
 * builds the tree and picks the output, and that choice decides who runs the passes:
 * startSoundThread starts a thread for a device or the silent clock, while advanceSoundFrame runs
 * them itself for a frame-clocked output. stopSound joins the threads before it closes the output
 * and destroys the tree they work on. A failed pass leaves its code in errorCode, which stopSound
 * turns into a fatal end and takeSoundErrorText into text.
 */
#include "sound/sound_startup.h"

#include <chrono>
#include <cstdio>

#include "app/runtime.h"
#include "sound/audio_out.h"
#include "sound/sound_engine.h"

namespace tamsel {

void soundThreadMain(Runtime& rt);

namespace {

constexpr int kSilentSinkPeriodMs = 10;

void pullFromMixer(void* context, int16_t* stereo, int frames) {
  mixInto(*static_cast<Mixer*>(context), stereo, frames);
}

// No device: the mixer is drained at its rate all the same, so play positions move
// and scripts waiting for a sound go on.
void silentSinkMain(Runtime& rt) {
  SoundState& sound = rt.sound;
  std::vector<int16_t> scratch;
  uint32_t last = platformNow(rt.platform);
  uint64_t fraction = 0;
  while (!sound.quit.load()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(kSilentSinkPeriodMs));
    const uint32_t now = platformNow(rt.platform);
    // The remainder is carried over so the sink keeps the exact rate: 11 ms at 44100 makes 485100,
    // which is 485 frames with 100 left for the next round.
    const uint64_t total = static_cast<uint64_t>(now - last) * static_cast<uint64_t>(sound.mixer.outputRate) + fraction;
    last = now;
    fraction = total % 1000;
    const int frames = static_cast<int>(total / 1000);
    if (frames <= 0) continue;
    scratch.resize(static_cast<size_t>(frames) * 2);
    mixInto(sound.mixer, scratch.data(), frames);
  }
}

bool buildTree(Runtime& rt) {
  SoundState& sound = rt.sound;
  TreeNode* root = createRootNode(rt);
  if (!root) return false;
  root->name = "ROOT";
  root->payload = new SoundChannel();
  sound.root = root;
  return createSoundNode(rt, "S0", kMatchGroup) != nullptr;
}

}  // namespace

void registerSoundTables(Runtime& rt) { fillSoundOpTable(rt.sound); }

void openSoundDevice(Runtime& rt) {
  SoundState& sound = rt.sound;
  // An existing root means sound is already open. If the tree cannot be built, output stays None
  // and no thread is started.
  if (sound.root || !buildTree(rt)) return;
  Platform& platform = rt.platform;
  std::string problem = "the platform has no audio output";
  int rate = 0;
  if (platformOffers(platform, PlatformArea::Audio) &&
      platform.backend->audio->openOutput(platform, pullFromMixer, &sound.mixer, rate, problem)) {
    sound.mixer.outputRate = rate;
    sound.output = platform.backend->audio->clockedByFrames ? SoundOutput::FrameClocked : SoundOutput::Device;
  } else {
    std::fprintf(stderr, "tamsel: no sound device (%s); sound plays silently\n", problem.c_str());
    sound.mixer.outputRate = 44100;
    sound.output = SoundOutput::SilentClock;
  }
  if (!rt.settings.audioOutPath.empty() && !openAudioOut(sound, rt.settings.audioOutPath)) {
    std::fprintf(stderr, "tamsel: cannot write the sound to %s\n", rt.settings.audioOutPath.c_str());
  }
}

void startSoundThread(Runtime& rt) {
  SoundState& sound = rt.sound;
  // Without this the first pass would count all the time since clock 0 as passed.
  sound.lastPassClock = platformNow(rt.platform);
  if (sound.output != SoundOutput::Device && sound.output != SoundOutput::SilentClock) return;
  if (sound.thread.joinable()) return;
  sound.quit = false;
  // Set before the thread exists, because waitSoundRequest gives up as soon as it reads false.
  sound.threadRunning = true;
  sound.thread = std::thread(soundThreadMain, std::ref(rt));
  if (sound.output == SoundOutput::SilentClock) sound.silentSink = std::thread(silentSinkMain, std::ref(rt));
}

void advanceSoundFrame(Runtime& rt) {
  SoundState& sound = rt.sound;
  if (sound.output == SoundOutput::None) return;
  const DisplayWindow& main = rt.display.windows[0];
  const bool inactive = !main.active;
  // Only a wish: applyActivationPause compares it with the applied state in the next pass.
  sound.pauseRequested = rt.script.executor.paused || (inactive && !rt.settings.keepRunningWhileInactive);
  if (sound.output != SoundOutput::FrameClocked) return;
  // The pass first: a fade that began this frame has its volume before the sink
  // takes the frame's samples.
  int code;
  {
    std::lock_guard<std::mutex> hold(sound.globalLock);
    code = runSoundPass(rt);
  }
  if (code < 0) {
    sound.errorCode = -code;
    rt.app.stop = true;
    return;
  }
  rt.platform.backend->audio->advanceOutput(rt.platform, rt.app.pacing.lastPeriod);
}

void stopSound(Runtime& rt) {
  SoundState& sound = rt.sound;
  sound.quit = true;
  if (sound.thread.joinable()) sound.thread.join();
  if (sound.silentSink.joinable()) sound.silentSink.join();
  if (sound.output == SoundOutput::Device || sound.output == SoundOutput::FrameClocked) {
    rt.platform.backend->audio->closeOutput(rt.platform);
  }
  sound.output = SoundOutput::None;
  closeAudioOut(sound);
  destroySoundTree(rt);
  // Read after the joins, when the sound thread can no longer report an error.
  if (sound.errorCode.load() != 0) {
    rt.app.fatalErrorSeen = true;
    rt.app.stop = true;
  }
}

std::string takeSoundErrorText(Runtime& rt) {
  SoundState& sound = rt.sound;
  const int code = sound.errorCode.load();
  if (code == 0 || sound.errorShown) return {};
  sound.errorShown = true;
  return soundErrorText(code, rt.app.language);
}

}  // namespace tamsel
