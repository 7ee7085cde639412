/*
 * Builds a Runtime on a backend and takes it down again: createRuntime starts the platform before
 * it fills in the rest, and the destructor stops sound and movies before the backend beneath them.
 */
#include "app/runtime.h"

#include "media/media_startup.h"
#include "platform/files.h"
#include "script/script_location.h"
#include "sound/sound_startup.h"

namespace tamsel {

Runtime::~Runtime() {
  stopSound(*this);
  stopMovies(*this);
  if (platform.backend && platform.backendData) platform.backend->stop(platform);
}

void resetPacingReference(Runtime& rt) { rt.app.pacing.frameClock = platformNow(rt.platform); }

std::unique_ptr<Runtime> createRuntime(const PlatformBackend& backend, const std::string& gameFolder,
                                       std::string& error) {
  auto rt = std::make_unique<Runtime>();
  rt->platform.backend = &backend;
  if (!backend.start(rt->platform, error)) {
    // The destructor runs when `rt` is dropped here; null data keeps it from stopping a backend
    // that never started.
    rt->platform.backendData = nullptr;
    return nullptr;
  }
  const std::string canonical = canonicalPath(gameFolder);
  rt->app.gameFolder = canonical.empty() ? gameFolder : canonical;
  rt->app.workFolder = rt->app.gameFolder;
  rt->settings.headless = !backend.hasDisplay;
  rt->errors.location = currentScriptLocation;
  return rt;
}

}  // namespace tamsel
