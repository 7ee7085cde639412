#include "sound/sound_startup.h"

#include "app/runtime.h"

namespace tamsel {

// The sound engine is not built yet: games run silent.
void registerSoundTables(Runtime&) {}
void openSoundDevice(Runtime&) {}
void startSoundThread(Runtime&) {}
void stopSound(Runtime&) {}

}  // namespace tamsel
