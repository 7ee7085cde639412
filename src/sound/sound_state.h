#pragma once
// The runtime's share for the sound engine: the sound tree and its channels, the
// request queue, the mixer and the output it feeds, and the sound thread.
//
// The global lock guards the queue indices and slots, the tree and every
// SoundChannel. The sound thread holds it for each whole pass and releases it
// while it sleeps; the main thread takes it to post a request, to set a
// channel's format, audible flag or play limit, and to read SOUNDGET's values. It
// never holds it while waiting for a request: done flags are atomic.

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "sound/mixer.h"

namespace tamsel {

struct TreeNode;

enum class SoundOp : uint8_t {
  Load = 1,
  Play = 2,
  Pause = 3,
  FadeOutStop = 4,
  SetVolume = 5,
  SetFadeTarget = 6,
  SetLoops = 7,
  SetEndPosition = 8,
  SetStartPosition = 9,
  SetLoopStart = 10,
  SetPan = 11,
  SetFrequency = 12,
  Nop = 13,
  Unload = 14,
};
constexpr int kSoundOpCount = 15;  // codes 1..14

constexpr int kSoundQueueSlots = 1024;

struct SoundRequest {
  TreeNode* node = nullptr;
  SoundOp op = SoundOp::Nop;
  int32_t argument = 0;
  std::string text;
  std::vector<uint8_t> image;  // Load: the file image, read by the command
  std::atomic<uint8_t> done{0};
};

struct Runtime;
struct SoundChannel;
// A SoundOp handler: 1 done, 0 not yet (the request stays at the head), negative
// an error code that ends the sound thread.
using SoundOpHandler = int (*)(Runtime& rt, TreeNode* node, SoundChannel& channel, SoundRequest& request);

// How the output is driven.
enum class SoundOutput : uint8_t {
  None,          // sound disabled: no tree, nothing plays
  Device,        // a real device pulls on its own clock; a sound thread runs the passes
  SilentClock,   // no device: a thread of ours pulls and drops samples in real time
  FrameClocked,  // the headless sink: one frame period per frame, passes run by the frame
};

struct SoundState {
  std::mutex globalLock;
  TreeNode* root = nullptr;       // "ROOT", with the group "S0"; null while sound is disabled
  SoundRequest queue[kSoundQueueSlots];
  int readIndex = 0;              // sound thread
  int writeIndex = 0;             // main thread
  SoundOpHandler handlers[kSoundOpCount] = {};

  Mixer mixer;
  SoundOutput output = SoundOutput::None;
  std::thread thread;             // the sound thread (Device, SilentClock)
  std::thread silentSink;         // the real-time drain of SilentClock
  std::atomic<bool> threadRunning{false};
  std::atomic<bool> quit{false};
  std::atomic<bool> pauseRequested{false};  // published by the frame: deactivation or script pause
  bool pausedGlobally = false;              // what the sound thread last applied
  uint32_t lastPassClock = 0;               // when the previous pass ran (paused fades move on)
  std::atomic<int> errorCode{0};            // a sound error that ends the program (positive)
  bool errorShown = false;

  // --audio-out: the mixed output as a WAV file.
  std::FILE* audioOut = nullptr;
  uint64_t audioOutFrames = 0;
  bool audioOutFailed = false;
};

}  // namespace tamsel
