/*
 * Each query or request first resolves the SDL window to Xlib handles, and a null window or one
 * that is not on X11 ends there with the function's failure value. The rest then works over SDL's
 * own display connection: following a root-window property to detect a manager, moving the window,
 * reading a resource, or translating coordinates. No state is kept between calls. Builds without
 * SDL's X11 driver get stubs with the same failure values, so callers need no conditional code.
 */
#include "platform/sdl/sdl_x11.h"

#include <SDL_syswm.h>

#include <cstdlib>
#include <cstring>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace tamsel {

#if defined(SDL_VIDEO_DRIVER_X11)
namespace {

bool x11Handles(SDL_Window* window, Display*& display, Window& xwindow) {
  SDL_SysWMinfo info;
  // SDL reads this version to learn which structure layout the caller was built with, so it must
  // be set before SDL_GetWindowWMInfo.
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  display = info.info.x11.display;
  xwindow = info.info.x11.window;
  return display != nullptr;
}

int ignoreXError(Display*, XErrorEvent*) { return 0; }

// The window a window property names, or None.
Window windowProperty(Display* display, Window owner, Atom property) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, remaining = 0;
  unsigned char* value = nullptr;
  Window named = None;
  if (XGetWindowProperty(display, owner, property, 0, 1, False, XA_WINDOW, &type, &format, &count, &remaining,
                         &value) == Success &&
      type == XA_WINDOW && format == 32 && count == 1 && value) {
    // Xlib delivers format-32 items as unsigned long even where long has 64 bits, so the buffer
    // must not be read as uint32_t.
    named = static_cast<Window>(*reinterpret_cast<unsigned long*>(value));
  }
  // Outside the test above because a property of the wrong type or length can still come with an
  // allocated buffer.
  if (value) XFree(value);
  return named;
}

}  // namespace

bool x11WithoutWindowManager(SDL_Window* window) {
  Display* display = nullptr;
  Window xwindow = 0;
  if (!x11Handles(window, display, xwindow)) return false;
  // A running manager names its check window on the root, and the check window
  // names itself; a stale name left by a manager that quit fails the second test
  // (possibly with an X error for the vanished window, which must not end us).
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
  // Errors of requests sent earlier must still reach the previous handler, so they are drained
  // before it is replaced.
  XSync(display, False);
  int (*previous)(Display*, XErrorEvent*) = XSetErrorHandler(ignoreXError);
  const Window named = windowProperty(display, DefaultRootWindow(display), check);
  // If the root names window 0x400007, that window must name 0x400007 as well; a vanished one
  // yields None and the comparison fails.
  const bool running = named != None && windowProperty(display, named, check) == named;
  // Drains errors again while they are still ignored; the handler applies to the whole process, so
  // it is put back straight after.
  XSync(display, False);
  XSetErrorHandler(previous);
  return !running;
}

bool x11PlaceWindow(SDL_Window* window, int x, int y, int width, int height) {
  Display* display = nullptr;
  Window xwindow = 0;
  // The sizes are checked before the casts below: X rejects a zero size, and a negative one would
  // become a huge unsigned value.
  if (!x11Handles(window, display, xwindow) || width <= 0 || height <= 0) return false;
  XMoveResizeWindow(display, xwindow, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height));
  XRaiseWindow(display, xwindow);
  // Sends the buffered requests without waiting for the server, so true means requested, not yet
  // carried out.
  XFlush(display);
  return true;
}

double x11ResourceDpi(SDL_Window* window) {
  Display* display = nullptr;
  Window xwindow = 0;
  if (!x11Handles(window, display, xwindow)) return 0;
  // The string belongs to Xlib and must not be freed.
  const char* resources = XResourceManagerString(display);
  if (!resources) return 0;
  // One resource per line, "Xft.dpi:\t192".
  for (const char* line = resources; *line;) {
    // strtod skips the tab and stops at the line end, so "Xft.dpi:\t192" gives 192; a value that
    // is not a number gives 0, the same as a missing resource.
    if (std::strncmp(line, "Xft.dpi:", 8) == 0) return std::strtod(line + 8, nullptr);
    const char* end = std::strchr(line, '\n');
    if (!end) break;
    line = end + 1;
  }
  return 0;
}

bool x11WindowGeometry(SDL_Window* window, int& x, int& y, int& width, int& height) {
  Display* display = nullptr;
  Window xwindow = 0;
  if (!x11Handles(window, display, xwindow)) return false;
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, xwindow, &attributes)) return false;
  Window child = 0;
  // The position in the attributes is relative to the parent, which may be a manager's frame, so
  // the window's own origin is translated to the root instead.
  if (!XTranslateCoordinates(display, xwindow, attributes.root, 0, 0, &x, &y, &child)) return false;
  width = attributes.width;
  height = attributes.height;
  return true;
}

#else

bool x11WithoutWindowManager(SDL_Window*) { return false; }
bool x11PlaceWindow(SDL_Window*, int, int, int, int) { return false; }
bool x11WindowGeometry(SDL_Window*, int&, int&, int&, int&) { return false; }
double x11ResourceDpi(SDL_Window*) { return 0; }

#endif

}  // namespace tamsel
