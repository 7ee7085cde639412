#include "app/frame.h"

#include <cstdio>
#include <string>

#include "app/input.h"
#include "app/runtime.h"
#include "display/menu_view.h"
#include "display/presenter.h"
#include "display/windows.h"
#include "graphics/graphics_startup.h"
#include "media/media_startup.h"
#include "script/script_startup.h"
#include "sound/sound_startup.h"

namespace tamsel {
namespace {

// A late frame at or beyond this is a stall (a dialog, a dragged window): the frame
// clock restarts from now instead of hurrying to catch up.
constexpr uint32_t kStallMs = 250;

void countFrameRate(FramePacing& pacing) {
  if (pacing.frameTime / 1000 != pacing.counterStart / 1000) {
    pacing.framesPerSecond = pacing.framesCounted;
    pacing.drawsPerSecond = pacing.drawsCounted;
    pacing.framesCounted = 0;
    pacing.drawsCounted = 0;
    pacing.counterStart = pacing.frameTime;
  }
  ++pacing.framesCounted;
}

void writeSnapshotsOfFrame(Runtime& rt) {
  for (const SnapshotRequest& request : rt.settings.snapshotsAt) {
    if (request.frame == rt.app.frameNumber) writeRequestedSnapshot(rt, request.path);
  }
}

}  // namespace

void writeRequestedSnapshot(Runtime& rt, const std::string& path) {
  std::string problem;
  if (writeSnapshot(rt, path, problem)) return;
  std::fprintf(stderr, "tamsel: no snapshot written to %s: %s\n", path.c_str(), problem.c_str());
  rt.app.snapshotFailed = true;
}

void startFrameClock(Runtime& rt) {
  FramePacing& pacing = rt.app.pacing;
  const uint32_t now = platformNow(rt.platform);
  pacing.frameClock = now;
  pacing.frameTime = now;
  pacing.counterStart = now;
  pacing.fraction = 0;
}

bool paceFrame(Runtime& rt) {
  FramePacing& pacing = rt.app.pacing;
  const uint32_t fps = rt.settings.framesPerSecond ? rt.settings.framesPerSecond : 60;
  // The period in 16.16 fixed point; the fraction carries over so that periods
  // alternate (16, 17, 17 at 60 fps) and average 1000 / fps. The step is rounded up:
  // truncated, 60 periods would add up to 999 ms.
  const uint32_t step = (1000u * 65536u + fps - 1) / fps;
  const uint32_t sum = pacing.fraction + step;
  const uint32_t period = sum >> 16;
  pacing.fraction = sum & 0xFFFF;
  pacing.lastPeriod = period;

  bool skipNext = false;
  const uint32_t now = platformNow(rt.platform);
  const uint32_t elapsed = now - pacing.frameClock;
  if (elapsed < period) {
    platformSleep(rt.platform, period - elapsed);
    pacing.frameClock += period;
    pacing.frameTime = platformNow(rt.platform);
  } else {
    uint32_t late = elapsed - period;
    if (late >= kStallMs) late = 0;
    skipNext = late >= 3 * period && rt.settings.frameSkip;
    // The next period starts where this one should have ended, so the frames that
    // follow run without sleeping until the schedule is met again.
    pacing.frameClock = now - late;
    pacing.frameTime = now;
  }
  countFrameRate(pacing);
  return skipNext;
}

void requestQuit(Runtime& rt) {
  rt.app.stop = true;
  rt.display.windows[0].closeAction = 2;
  if (!rt.app.quitRequested) {
    rt.app.quitRequested = true;
    rt.app.messages.push_back(AppMessage::CloseMainWindow);
  }
}

namespace {

bool frameLimitReached(Runtime& rt) {
  AppState& app = rt.app;
  if (rt.settings.frameLimit > 0 && app.frameNumber >= static_cast<uint64_t>(rt.settings.frameLimit)) {
    app.frameLimitReached = true;
    return true;
  }
  return false;
}

// A frame while one of the engine's menus is open: the game waits for the menu as
// it would for a desktop's modal one; input reaches the menu and the main window
// shows it.
int runMenuFrame(Runtime& rt) {
  AppState& app = rt.app;
  app.skipDrawing = paceFrame(rt);
  advanceSoundFrame(rt);
  updateMenuStrip(rt);
  presentWindow(rt, 0);
  if (frameLimitReached(rt)) return 1;
  return app.stop ? 1 : 0;
}

}  // namespace

int runFrame(Runtime& rt) {
  AppState& app = rt.app;
  if (app.framesSuspended) return 0;
  if (app.stop) return 1;
  ++app.frameNumber;

  countDownWindowTimers(rt);
  updateInput(rt);
  if (menuSessionOpen(rt)) return runMenuFrame(rt);

  do {
    app.anotherPassRequest = 0;
    ++app.taskPassCounter;
    runTaskTreePass(rt);
    if (app.stop) return 1;
  } while (app.anotherPassRequest != 0);

  // A movie over the game screen: the game is neither composed nor presented, the
  // movie's pictures are (its layer flags stay for the composition after it).
  const bool draw = !app.skipDrawing;
  const bool covered = beginMovieFrame(rt);
  if (draw && !covered && composeWindows(rt) != 0) return 1;
  if (draw) drawMovies(rt);
  writeSnapshotsOfFrame(rt);

  if (!app.firstFrameDone) {
    app.firstFrameDone = true;
    if (rt.display.windows[0].visible) showMainWindow(rt);
  }

  app.skipDrawing = paceFrame(rt);
  advanceSoundFrame(rt);
  updateMenuStrip(rt);

  if (draw && covered) {
    presentWindow(rt, 0);
    moviePresented(rt);
  } else if (draw) {
    presentWindows(rt);
    ++app.pacing.drawsCounted;
    resetLayerDirtyState(rt);
  }
  // A popup a command asked for opens over the frame just shown.
  openRequestedPopup(rt);
  if (menuSessionOpen(rt)) presentWindow(rt, 0);

  if (frameLimitReached(rt)) return 1;
  return app.stop ? 1 : 0;
}

}  // namespace tamsel
