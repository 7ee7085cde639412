#pragma once
// The SDL2 backend: real windows, desktop events, SDL message boxes and the
// millisecond tick clock.

#include "platform/platform.h"

namespace tamsel {

const PlatformBackend& sdlBackend();

}  // namespace tamsel
