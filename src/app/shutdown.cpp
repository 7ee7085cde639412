#include "app/frame.h"
#include "app/lifecycle.h"
#include "app/runtime.h"
#include "display/windows.h"
#include "graphics/graphics_startup.h"
#include "media/media_startup.h"
#include "resource/error_report.h"
#include "sound/sound_startup.h"

namespace tamsel {

void shutDown(Runtime& rt) {
  if (!rt.settings.snapshotPath.empty()) writeRequestedSnapshot(rt, rt.settings.snapshotPath);
  stopSound(rt);
  // The sound engine's own error box, titled as its messages always were.
  if (const std::string text = takeSoundErrorText(rt); !text.empty()) showPlainMessage(rt, "DEBUG Message", text);
  rt.app.stop = true;
  stopBlendWorkers(rt);
  releaseGraphics(rt);
  restoreDisplayMode(rt);
  stopMovies(rt);
  destroyWindows(rt);
}

}  // namespace tamsel
