#pragma once
// The SDL2 backend: real windows, desktop events, SDL message boxes and the
// millisecond tick clock.

#include "platform/platform.h"

namespace tamsel {

const PlatformBackend& sdlBackend();

// The window's place and size as the X server has them (what SDL reports can lag
// behind or, without a window manager, differ); false when not on X11.
bool sdlWindowGeometryOnServer(Platform& platform, int index, DesktopRect& geometry);

// The GPU area makes only OpenGL ES 2.0 contexts from now on, as on a machine
// without desktop OpenGL (for tests of that path).
void sdlGpuOnlyOpenGlEs(Platform& platform, bool only);
// Whether window `index` is presented through an OpenGL ES context.
bool sdlGpuUsesOpenGlEs(Platform& platform, int index);

}  // namespace tamsel
