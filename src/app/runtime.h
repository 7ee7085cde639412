#pragma once
// The runtime object: every piece of engine state, one plain struct per subsystem.
// Nothing the engine changes while it runs lives anywhere else, so a test can
// create a runtime, run a game in it and throw it away.

#include <memory>

#include "app/app_state.h"
#include "app/settings.h"
#include "commands/command_state.h"
#include "devsupport/devsupport_state.h"
#include "display/display_state.h"
#include "graphics/graphics_state.h"
#include "graphics/node_tree.h"
#include "media/media_state.h"
#include "platform/platform.h"
#include "resource/error_state.h"
#include "resource/resource_state.h"
#include "save/save_state.h"
#include "script/script_state.h"
#include "sound/sound_state.h"

namespace tamsel {

struct Runtime {
  Platform platform;
  Settings settings;
  AppState app;
  ErrorState errors;
  ResourceState resource;
  ScriptState script;
  CommandState commands;
  GraphicsState graphics;
  TreeBasePaths trees;
  DisplayState display;
  SoundState sound;
  MediaState media;
  SaveState save;
  DevSupportState devsupport;

  Runtime() = default;
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;
  ~Runtime();
};

// A runtime on the given backend, its platform started, for the game in `gameFolder`
// (a UTF-8 path that must exist). Returns null and fills `error` when the backend
// cannot start.
// Starts the current frame period now, so that time spent loading (images, saved
// layers) does not count as lateness of the next frame.
void resetPacingReference(Runtime& rt);

std::unique_ptr<Runtime> createRuntime(const PlatformBackend& backend, const std::string& gameFolder,
                                       std::string& error);

}  // namespace tamsel
