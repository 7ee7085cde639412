#include "app/frame.h"
#include "app/lifecycle.h"
#include "app/runtime.h"
#include "display/windows.h"
#include "graphics/graphics_startup.h"
#include "media/media_startup.h"
#include "sound/sound_startup.h"

namespace tamsel {

void shutDown(Runtime& rt) {
  if (!rt.settings.snapshotPath.empty()) writeRequestedSnapshot(rt, rt.settings.snapshotPath);
  stopSound(rt);
  rt.app.stop = true;
  stopBlendWorkers(rt);
  releaseGraphics(rt);
  restoreDisplayMode(rt);
  stopMovies(rt);
  destroyWindows(rt);
}

}  // namespace tamsel
