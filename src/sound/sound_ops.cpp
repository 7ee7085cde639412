// The SoundOp handlers the sound thread runs for queued requests, and starting,
// stopping, pausing and resuming channels.
#include <algorithm>

#include "app/runtime.h"
#include "sound/sound_engine.h"
#include "sound/sound_stream.h"

namespace tamsel {
namespace {

// Handler results as runQueuedRequests reads them: kDone retires the request, kNotYet leaves it at
// the head of the queue and ends queue handling for this pass, so later requests wait too.
constexpr int kDone = 1;
constexpr int kNotYet = 0;

uint32_t now(Runtime& rt) { return platformNow(rt.platform); }

// Volume change per millisecond, scaled by 1024, which runFades divides out again. From 0 to 256
// in 1000 ms gives 262144 / 1000 = 262; the cut fraction makes 500 ms yield 127 and the target
// fall at 1001 ms. A time of 0 counts as 1 ms.
int32_t slopeOf(int32_t from, int32_t to, int32_t time) {
  const int64_t difference = static_cast<int64_t>(to) - from;
  return static_cast<int32_t>(time != 0 ? difference * 1024 / time : difference * 1024);
}

bool loaded(const SoundChannel& c) { return c.state != kChannelIdle; }

// Positions the decoder and the tracker at the start position (0 when at or
// beyond the end position) and fills the first half.
int startAtStartPosition(Runtime& rt, SoundChannel& c) {
  const int32_t start = c.startPosition >= c.endPosition ? 0 : c.startPosition;
  // Offset 0 and kSecondHalfNext belong together: the fill below writes the first half, so refill
  // must start with the second.
  c.writeOffset = 0;
  c.nextHalf = kSecondHalfNext;
  // Cleared before the seek, because seekStream adds the silence of a negative start to what is
  // already there.
  c.silenceBytes = 0;
  c.carryBytes = 0;
  c.lastPlayCursor = 0;
  c.trackerLoopStart = 0;
  c.trackerEnd = 0;
  // The tracker counts from the position playing starts at, as it does after a
  // loop, so that pass ends and SOUNDGET's position agree with what is heard.
  c.playedBytes = static_cast<int64_t>(start) * c.bytesPerSecond / 1000;
  if (const int seek = seekStream(c, start); seek != 0) return seek;
  if (const int fill = fillHalf(c, &rt.sound.mixer); fill != 0) return fill;
  if (c.voice) setVoiceCursor(rt.sound.mixer, c.voice, 0);
  return 0;
}

// A busy channel is stopped and the request left untouched; the next pass finds it idle and loads.
int opLoad(Runtime& rt, TreeNode*, SoundChannel& c, SoundRequest& request) {
  if (loaded(c)) {
    stopChannel(rt, c);
    return kNotYet;
  }
  c.fileName = request.text;
  c.fileData = std::move(request.image);
  c.loopsLeft = 0;
  c.nextHalf = kSecondHalfNext;
  c.pan = 256;
  c.frequency = 256;
  c.startPosition = c.loopStart = c.endPosition = 0;
  c.playedBytes = 0;
  c.trackerLoopStart = c.trackerEnd = 0;
  // openStream refuses a channel whose buffers are still allocated.
  releaseStream(c, &rt.sound.mixer);
  if (const int open = openStream(c, &rt.sound.mixer); open != 0) return open;
  c.state = kChannelLoaded;
  return kDone;
}

int opPlay(Runtime& rt, TreeNode* node, SoundChannel& c, SoundRequest& request) {
  const int32_t time = request.argument;
  c.fadeTime = time;
  switch (c.state) {
    case kChannelIdle:
    case kChannelLoaded: {
      if (c.fileName.empty() || c.fileData.empty()) return kDone;
      c.fadeStart = now(rt);
      c.fadeDone = 0;
      // Stopping released the stream, so an idle channel is reopened from the kept file image,
      // which also puts its end position back to the file's length. A loaded one is still open.
      if (const int start = startChannel(rt, c, c.state == kChannelIdle); start != 0) return start;
      c.fadeFrom = 0;
      c.fadeSlope = slopeOf(0, c.fadeTo, time);
      c.state = kChannelFadingIn;
      return kDone;
    }
    case kChannelFadingIn:
      c.fadeStart = now(rt);
      c.fadeFrom = c.volume;
      c.fadeSlope = slopeOf(c.previousFadeTo, c.fadeTo, time);
      return kDone;
    case kChannelPlaying:
      c.fadeStart = now(rt);
      c.fadeFrom = c.volume;
      c.fadeSlope = slopeOf(c.volume, c.fadeTo, time);
      // Fading in also covers a glide downwards: runFades picks its end test by the sign of the
      // slope.
      c.state = kChannelFadingIn;
      return kDone;
    default:  // fading out: stop now and start afresh on the next pass
      // opFadeOutStop left the old level in fadeFrom and 0 in fadeTo. Swapped, 256 and 0 become 0
      // and 256, and the restart ramps up to the old level.
      std::swap(c.fadeFrom, c.fadeTo);
      stopChannel(rt, c);
      (void)node;
      return kNotYet;
  }
}

int opPause(Runtime& rt, TreeNode* node, SoundChannel& c, SoundRequest& request) {
  c.paused = static_cast<uint8_t>(request.argument);
  if (request.argument) {
    pauseSubtree(rt, node);
    return kDone;
  }
  // During a global pause the channel stays silent; applyActivationPause resumes it when that
  // pause ends. A result of 0 becomes kDone, since 0 from a handler would mean not yet.
  const int resumed = rt.sound.pausedGlobally ? 0 : resumeSubtree(rt, node);
  return resumed < 0 ? resumed : kDone;
}

int opFadeOutStop(Runtime& rt, TreeNode*, SoundChannel& c, SoundRequest& request) {
  const int32_t time = request.argument;
  if (c.state < kChannelFadingIn) return kDone;
  c.fadeTime = time;
  c.fadeStart = now(rt);
  c.fadeDone = 0;
  if (c.state == kChannelFadingIn) {
    c.fadeFrom = c.fadeTo;
    c.fadeSlope = slopeOf(c.previousFadeTo, 0, time);
  } else {
    c.fadeFrom = c.volume;
    c.fadeSlope = slopeOf(c.volume, 0, time);
  }
  c.fadeTo = 0;
  c.state = kChannelFadingOut;
  return kDone;
}

int opSetVolume(Runtime& rt, TreeNode* node, SoundChannel& c, SoundRequest& request) {
  // The fade target follows the volume, so a later Play on an idle channel ramps up to this value.
  c.volume = c.previousFadeTo = c.fadeTo = request.argument;
  applyVolume(rt, node);
  return kDone;
}

int opSetFadeTarget(Runtime&, TreeNode*, SoundChannel& c, SoundRequest& request) {
  c.previousFadeTo = c.fadeTo;
  c.fadeTo = request.argument;
  return kDone;
}

int opSetLoops(Runtime&, TreeNode*, SoundChannel& c, SoundRequest& request) {
  // The count includes the pass being played: fillHalf takes 1 as the last pass and 0 as endless.
  // With 3 it wraps twice, 3 to 2 to 1, and then pads with silence.
  if (loaded(c)) c.loopsLeft = request.argument;
  return kDone;
}

int opSetEndPosition(Runtime&, TreeNode*, SoundChannel& c, SoundRequest& request) {
  if (loaded(c)) c.endPosition = request.argument >= c.length ? static_cast<int32_t>(c.length) : request.argument;
  return kDone;
}

int opSetStartPosition(Runtime&, TreeNode*, SoundChannel& c, SoundRequest& request) {
  // A value at or past the length falls back to 0. A negative one is kept and becomes leading
  // silence in seekStream.
  if (loaded(c)) c.startPosition = request.argument < c.length ? request.argument : 0;
  return kDone;
}

int opSetLoopStart(Runtime&, TreeNode*, SoundChannel& c, SoundRequest& request) {
  if (loaded(c)) c.loopStart = request.argument < c.length ? request.argument : 0;
  return kDone;
}

int opSetPan(Runtime& rt, TreeNode*, SoundChannel& c, SoundRequest& request) {
  if (!loaded(c)) return kDone;
  c.pan = request.argument;
  applyPanAndFrequency(rt, c);
  return kDone;
}

int opSetFrequency(Runtime& rt, TreeNode*, SoundChannel& c, SoundRequest& request) {
  if (!loaded(c)) return kDone;
  c.frequency = request.argument;
  applyPanAndFrequency(rt, c);
  return kDone;
}

int opNop(Runtime&, TreeNode*, SoundChannel&, SoundRequest&) { return kDone; }

int opUnload(Runtime& rt, TreeNode*, SoundChannel& c, SoundRequest&) {
  if (!loaded(c)) return kDone;
  c.fileName.clear();
  // Stopped before the image goes, because an open Ogg decoder reads through a pointer to
  // fileData.
  stopChannel(rt, c);
  c.fileData = {};
  return kDone;
}

}  // namespace

// runQueuedRequests retires a request with a null handler without effect, so the table must be
// filled before requests run.
void fillSoundOpTable(SoundState& sound) {
  SoundOpHandler* h = sound.handlers;
  h[static_cast<int>(SoundOp::Load)] = opLoad;
  h[static_cast<int>(SoundOp::Play)] = opPlay;
  h[static_cast<int>(SoundOp::Pause)] = opPause;
  h[static_cast<int>(SoundOp::FadeOutStop)] = opFadeOutStop;
  h[static_cast<int>(SoundOp::SetVolume)] = opSetVolume;
  h[static_cast<int>(SoundOp::SetFadeTarget)] = opSetFadeTarget;
  h[static_cast<int>(SoundOp::SetLoops)] = opSetLoops;
  h[static_cast<int>(SoundOp::SetEndPosition)] = opSetEndPosition;
  h[static_cast<int>(SoundOp::SetStartPosition)] = opSetStartPosition;
  h[static_cast<int>(SoundOp::SetLoopStart)] = opSetLoopStart;
  h[static_cast<int>(SoundOp::SetPan)] = opSetPan;
  h[static_cast<int>(SoundOp::SetFrequency)] = opSetFrequency;
  h[static_cast<int>(SoundOp::Nop)] = opNop;
  h[static_cast<int>(SoundOp::Unload)] = opUnload;
}

int startChannel(Runtime& rt, SoundChannel& c, bool reopen) {
  if (reopen) {
    releaseStream(c, &rt.sound.mixer);
    if (const int open = openStream(c, &rt.sound.mixer); open != 0) return open;
  }
  c.passCount = 0;
  if (const int start = startAtStartPosition(rt, c); start != 0) return start;
  if (!c.voice) return -kSoundNoBuffer;
  // Starts at -10000 until the fade sets a level; runFades follows the requests within the same
  // pass.
  setVoiceAttenuation(rt.sound.mixer, c.voice, -10000);
  applyPanAndFrequency(rt, c);
  playVoice(rt.sound.mixer, c.voice);
  return 0;
}

// Keeps the file name, image, volume and positions, which is what lets opPlay restart an idle
// channel. The voice is stopped before releaseStream sets it to 0.
void stopChannel(Runtime& rt, SoundChannel& c) {
  if (c.voice) stopVoice(rt.sound.mixer, c.voice);
  releaseStream(c, &rt.sound.mixer);
  c.state = kChannelIdle;
  c.pauseTime = 0;
}

void pauseSubtree(Runtime& rt, TreeNode* node) {
  forEachChannel(node, [&](TreeNode*, SoundChannel& c) {
    if (c.state <= kChannelLoaded || c.pauseTime != 0) return;
    if (rt.app.stop) {
      stopChannel(rt, c);
      return;
    }
    uint32_t cursor = 0;
    if (c.voice && voiceCursor(rt.sound.mixer, c.voice, cursor)) {
      // The last stretch has to be counted before the voice goes, as resumeSubtree restarts from
      // playedBytes. In a ring of 352800 bytes, a cursor going from 352000 to 1000 moved 1000 +
      // 352800 - 352000 = 1800.
      c.playedBytes += cursor >= c.lastPlayCursor ? cursor - c.lastPlayCursor
                                                  : cursor + static_cast<uint32_t>(c.bufferBytes) - c.lastPlayCursor;
      c.lastPlayCursor = cursor;
    }
    if (c.voice) stopVoice(rt.sound.mixer, c.voice);
    releaseStream(c, &rt.sound.mixer);
    // 0 means not paused, so a clock reading of 0 is stored as 1.
    c.pauseTime = std::max<uint32_t>(now(rt), 1);
  });
}

int resumeSubtree(Runtime& rt, TreeNode* node) {
  if (node->isGroup) {
    for (TreeNode* child = node->firstChild; child; child = child->next) {
      if (const int result = resumeSubtree(rt, child); result < 0) return result;
    }
    return 0;
  }
  if (!node->payload) return 0;
  SoundChannel& c = channelOf(node);
  if (c.pauseTime == 0 || !audibleChain(node) || pausedByScript(node)) return 0;
  const int64_t played = c.playedBytes;
  c.startPosition = c.bytesPerSecond ? static_cast<int32_t>(played * 1000 / c.bytesPerSecond) : 0;
  // The end position is kept, since a request may have set it.
  if (const int open = openStream(c, &rt.sound.mixer, true); open != 0) return open;
  if (const int start = startAtStartPosition(rt, c); start != 0) return start;
  // The millisecond of the start position loses the bytes below it: the tracker
  // goes on from exactly where it stopped.
  if (c.startPosition < c.endPosition) c.playedBytes = played;
  if (!c.voice) return -kSoundNoBuffer;
  applyVolume(rt, node);
  applyPanAndFrequency(rt, c);
  playVoice(rt.sound.mixer, c.voice);
  // Cleared last, so an error return above leaves the channel marked as paused.
  c.pauseTime = 0;
  return 0;
}

}  // namespace tamsel
