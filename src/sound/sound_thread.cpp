// One pass of the sound engine (requests, fades, positions, refills), the sound
// thread that runs it, and the request queue's main-thread side.
#include <chrono>

#include "app/runtime.h"
#include "sound/sound_engine.h"
#include "sound/sound_laws.h"
#include "sound/sound_stream.h"

namespace tamsel {
namespace {

// The thread sleeps less while requests wait. Both times must stay far below the one second that
// half a ring lasts at normal speed, or refill would miss a half.
constexpr int kBusySleepMs = 3;
constexpr int kIdleSleepMs = 20;
constexpr int kWaitPollMs = 1;
// A frame-clocked engine completes a request within a few passes (Load and Play
// on a busy channel take two); a request that never completes must not hang.
constexpr int kMostPassesForAWait = 64;

bool playingState(const SoundChannel& c) { return c.state >= kChannelFadingIn && c.state <= kChannelFadingOut; }

int applyActivationPause(Runtime& rt) {
  SoundState& sound = rt.sound;
  const bool wanted = sound.pauseRequested.load();
  if (wanted == sound.pausedGlobally) return 0;
  sound.pausedGlobally = wanted;
  if (wanted) {
    pauseSubtree(rt, sound.root);
    return 0;
  }
  return resumeSubtree(rt, sound.root);
}

int runQueuedRequests(Runtime& rt) {
  SoundState& sound = rt.sound;
  while (sound.readIndex != sound.writeIndex) {
    SoundRequest& request = sound.queue[sound.readIndex];
    const int op = static_cast<int>(request.op);
    int result = 1;
    if (request.node && request.node->payload && op > 0 && op < kSoundOpCount && sound.handlers[op]) {
      result = sound.handlers[op](rt, request.node, channelOf(request.node), request);
    }
    if (result < 0) return result;
    // Not yet: the index stays, and the same request runs again in the next pass before those
    // behind it.
    if (result == 0) return 0;
    request.image = {};
    // Ends the poll in waitSoundRequest, which reads the flag without the lock.
    request.done.store(1);
    sound.readIndex = (sound.readIndex + 1) % kSoundQueueSlots;
  }
  return 0;
}

void finishFadeOut(Runtime& rt, SoundChannel& c) {
  // Back to 256, because a later Play ramps up to fadeTo and would otherwise go from 0 to 0.
  c.volume = 256;
  c.fadeFrom = 0;
  c.fadeTo = 256;
  c.previousFadeTo = 256;
  stopChannel(rt, c);
}

void runFades(Runtime& rt, uint32_t now, uint32_t sinceLastPass) {
  forEachChannel(rt.sound.root, [&](TreeNode* node, SoundChannel& c) {
    if (c.state != kChannelFadingIn && c.state != kChannelFadingOut) return;
    if (rt.sound.pausedGlobally || pausedByScript(node) || c.pauseTime != 0) {
      // Moving the start along by the length of the pass freezes the fade, so it goes on from the
      // same volume after the pause.
      c.fadeStart += sinceLastPass;
      return;
    }
    // Signed, because a request of this pass may have set fadeStart from a clock read after now;
    // that gives a small negative time, not a huge one.
    const int64_t elapsed = static_cast<int32_t>(now - c.fadeStart);
    int64_t volume = elapsed * c.fadeSlope / 1024 + c.fadeFrom;
    // A falling slope reaches its target from above. Clamping to fadeTo hides the overshoot of a
    // late pass.
    const bool reached = c.fadeSlope >= 0 ? volume >= c.fadeTo : volume <= c.fadeTo;
    if (reached) {
      volume = c.fadeTo;
      c.fadeDone = now ? now : 1;
    }
    c.volume = static_cast<int32_t>(volume);
    applyVolume(rt, node);
    if (c.fadeDone == 0) return;
    c.fadeDone = 0;
    if (c.state == kChannelFadingIn) c.state = kChannelPlaying;
    else finishFadeOut(rt, c);
  });
}

bool readCursor(Runtime& rt, SoundChannel& c, uint32_t& cursor) {
  return c.voice && c.pauseTime == 0 && voiceCursor(rt.sound.mixer, c.voice, cursor);
}

void trackPositions(Runtime& rt) {
  forEachChannel(rt.sound.root, [&](TreeNode*, SoundChannel& c) {
    uint32_t cursor = 0;
    if (!playingState(c) || !readCursor(rt, c, cursor)) return;
    // The ring wraps at bufferBytes, so a cursor below the last one has gone round once. Passes
    // more than a ring apart would lose whole rounds.
    const uint32_t moved = cursor >= c.lastPlayCursor
                               ? cursor - c.lastPlayCursor
                               : cursor + static_cast<uint32_t>(c.bufferBytes) - c.lastPlayCursor;
    c.lastPlayCursor = cursor;
    c.playedBytes += moved;
    // A wrap in fillHalf may have saved the bounds it used; those win over the current end
    // position, which a request can have changed since.
    const int64_t passEnd = c.trackerEnd ? c.trackerEnd : c.endPosition;
    if (c.bytesPerSecond == 0 || c.playedBytes * 1000 / c.bytesPerSecond < passEnd) return;
    // The pass just ended is not yet counted: a limit of 1 stops at the first end, and 0 sets no
    // limit.
    if (c.passCount + 1 == c.playLimit) {
      c.passCount = 0;
      c.playedBytes = 0;
      stopChannel(rt, c);
      return;
    }
    ++c.passCount;
    // The count restarts at the loop start, matching what fillHalf placed after the end.
    c.playedBytes = static_cast<int64_t>(c.trackerLoopStart ? c.trackerLoopStart : c.loopStart) * c.bytesPerSecond / 1000;
    c.trackerLoopStart = 0;
    c.trackerEnd = 0;
  });
}

int refill(Runtime& rt) {
  int code = 0;
  forEachChannel(rt.sound.root, [&](TreeNode*, SoundChannel& c) {
    uint32_t cursor = 0;
    if (code != 0 || !playingState(c) || !readCursor(rt, c, cursor)) return;
    const uint32_t half = static_cast<uint32_t>(c.bufferBytes / 2);
    // A half is written only while the cursor is in the other one. Flipping nextHalf keeps it from
    // being filled again before the cursor crosses over.
    if (c.nextHalf == kSecondHalfNext && cursor < half) {
      c.writeOffset = static_cast<int32_t>(half);
      code = fillHalf(c, &rt.sound.mixer);
      c.nextHalf = kFirstHalfNext;
    } else if (c.nextHalf == kFirstHalfNext && cursor >= half) {
      c.writeOffset = 0;
      code = fillHalf(c, &rt.sound.mixer);
      c.nextHalf = kSecondHalfNext;
    }
  });
  return code;
}

bool requestsWaiting(SoundState& sound) {
  std::lock_guard<std::mutex> hold(sound.globalLock);
  return sound.readIndex != sound.writeIndex;
}

bool threadDriven(const SoundState& sound) {
  return sound.output == SoundOutput::Device || sound.output == SoundOutput::SilentClock;
}

// A frame-clocked engine has no thread: the waiting command runs the passes.
bool runPassForWait(Runtime& rt) {
  int code;
  {
    std::lock_guard<std::mutex> hold(rt.sound.globalLock);
    code = runSoundPass(rt);
  }
  if (code >= 0) return true;
  rt.sound.errorCode = -code;
  rt.app.stop = true;
  return false;
}

}  // namespace

int runSoundPass(Runtime& rt) {
  SoundState& sound = rt.sound;
  // After an error the engine has ended, as the sound thread does: nothing runs again.
  if (!sound.root || sound.errorCode.load() != 0) return 0;
  const uint32_t now = platformNow(rt.platform);
  const uint32_t sinceLastPass = now - sound.lastPassClock;
  sound.lastPassClock = now;
  if (const int code = applyActivationPause(rt); code < 0) return code;
  // Order matters: requests before fades, so a Play gets its first volume in this pass; positions
  // before refill, so a channel that has just ended is not decoded again.
  if (const int code = runQueuedRequests(rt); code < 0) return code;
  runFades(rt, now, sinceLastPass);
  trackPositions(rt);
  return refill(rt);
}

void soundThreadMain(Runtime& rt) {
  SoundState& sound = rt.sound;
  int code = 0;
  while (!sound.quit.load() && !rt.app.stop) {
    // requestsWaiting gives the lock back before the sleep, so the main thread can post meanwhile.
    const int sleep = requestsWaiting(sound) ? kBusySleepMs : kIdleSleepMs;
    std::this_thread::sleep_for(std::chrono::milliseconds(sleep));
    std::lock_guard<std::mutex> hold(sound.globalLock);
    code = runSoundPass(rt);
    if (code < 0) break;
  }
  if (code < 0) {
    sound.errorCode = -code;
    rt.app.stop = true;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(kIdleSleepMs));
  {
    std::lock_guard<std::mutex> hold(sound.globalLock);
    forEachChannel(sound.root, [&](TreeNode*, SoundChannel& c) { releaseStream(c, &sound.mixer); });
  }
  // Set last: waiting commands return once they read false.
  sound.threadRunning = false;
}

int postSoundRequest(Runtime& rt, TreeNode* node, SoundOp op, int32_t argument, std::string text,
                     std::vector<uint8_t> image) {
  SoundState& sound = rt.sound;
  int slot = -1;
  {
    std::lock_guard<std::mutex> hold(sound.globalLock);
    // One slot always stays empty, as equal indices mean an empty queue; 1023 requests fit. With
    // no room the request is dropped and -1 returned.
    const int next = (sound.writeIndex + 1) % kSoundQueueSlots;
    if (next != sound.readIndex) {
      slot = sound.writeIndex;
      SoundRequest& request = sound.queue[slot];
      request.node = node;
      request.op = op;
      request.argument = argument;
      request.text = std::move(text);
      request.image = std::move(image);
      request.done.store(0);
      sound.writeIndex = next;
    }
  }
  return slot;
}

void waitSoundRequest(Runtime& rt, int slot) {
  if (slot < 0 || slot >= kSoundQueueSlots) return;
  SoundState& sound = rt.sound;
  for (int pass = 0; !sound.queue[slot].done.load(); ++pass) {
    if (threadDriven(sound)) {
      // Returns without the request done when the engine has ended, or the command would wait for
      // ever.
      if (!sound.threadRunning.load() || rt.app.stop) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(kWaitPollMs));
    } else if (pass >= kMostPassesForAWait || rt.app.stop || !runPassForWait(rt)) {
      return;
    }
  }
}

void waitChannelIdle(Runtime& rt, TreeNode* node) {
  SoundState& sound = rt.sound;
  // The channel's state is guarded by the lock, so it is read under it. The lock is gone when the
  // lambda returns, as runPassForWait takes the same mutex.
  auto idle = [&] {
    std::lock_guard<std::mutex> hold(sound.globalLock);
    return channelOf(node).state == kChannelIdle;
  };
  for (int pass = 0; !idle(); ++pass) {
    if (threadDriven(sound)) {
      if (!sound.threadRunning.load() || rt.app.stop) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(kWaitPollMs));
    } else if (pass >= kMostPassesForAWait || rt.app.stop || !runPassForWait(rt)) {
      return;
    }
  }
}

}  // namespace tamsel
