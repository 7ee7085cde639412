#include <cstdio>

#include "app/lifecycle.h"
#include "app/runtime.h"
#include "display/windows.h"
#include "graphics/graphics_startup.h"
#include "media/media_startup.h"
#include "sound/sound_startup.h"

namespace tamsel {

void shutDown(Runtime& rt) {
  if (!rt.settings.snapshotPath.empty() && !writeSnapshot(rt, rt.settings.snapshotPath)) {
    std::fprintf(stderr, "tamsel: no snapshot written to %s: there is no game screen yet\n",
                 rt.settings.snapshotPath.c_str());
  }
  stopSound(rt);
  rt.app.stop = true;
  stopBlendWorkers(rt);
  releaseGraphics(rt);
  restoreDisplayMode(rt);
  stopMovies(rt);
  destroyWindows(rt);
}

}  // namespace tamsel
