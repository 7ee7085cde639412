/*
 * Implements the engine's window, monitor and frame output operations on SDL 2 and hands them out
 * through the kVideo table. Window operations take a slot index, and sdlWindow turns a bad or
 * empty slot into null, on which they do nothing or report failure. A slot's record holds the
 * window with its renderer, texture, hit test and full-screen bookkeeping; creating or shaping a
 * window replaces the SDL window behind the slot, so SDL handles must be fetched again afterwards.
 * Frames go from present through a streaming texture to the renderer that attachRenderer made.
 */
#include "platform/sdl/sdl_state.h"
#include "platform/sdl/sdl_x11.h"

#include "platform/environment.h"

#include <SDL_shape.h>
#include <algorithm>
#include <cstdlib>

namespace tamsel::sdl {
namespace {

// SDL calls this with the Platform given at registration. The slot is looked up by window id on
// each call, so the callback comes from the current record; an unknown window or a cleared
// callback counts as an ordinary client area.
SDL_HitTestResult SDLCALL hitTestThunk(SDL_Window* window, const SDL_Point* point, void* context) {
  auto& p = *static_cast<Platform*>(context);
  const int index = indexOfWindowId(p, SDL_GetWindowID(window));
  if (index < 0) return SDL_HITTEST_NORMAL;
  const SdlWindow& w = data(p).windows[index];
  if (!w.hitTest) return SDL_HITTEST_NORMAL;
  return w.hitTest(w.hitTestContext, index, point->x, point->y) == HitTestResult::Draggable ? SDL_HITTEST_DRAGGABLE
                                                                                            : SDL_HITTEST_NORMAL;
}

bool createWindow(Platform& p, int index, const WindowRequest& request, std::string& error) {
  if (!validIndex(index)) {
    error = "window index out of range";
    return false;
  }
  Uint32 flags = 0;
  if (!request.visible) flags |= SDL_WINDOW_HIDDEN;
  if (request.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (!request.framed) flags |= SDL_WINDOW_BORDERLESS;
  if (request.topmost) flags |= SDL_WINDOW_ALWAYS_ON_TOP;
  if (request.skipTaskbar) flags |= SDL_WINDOW_SKIP_TASKBAR;
  const int x = request.centred ? SDL_WINDOWPOS_CENTERED : request.x;
  const int y = request.centred ? SDL_WINDOWPOS_CENTERED : request.y;
  // The new window is made before the slot's old one is released, so a failure here leaves the old
  // window in place. Sizes below 1 are raised to 1.
  SDL_Window* window = SDL_CreateWindow(request.titleUtf8.c_str(), x, y, std::max(request.width, 1),
                                        std::max(request.height, 1), flags);
  if (!window) {
    error = SDL_GetError();
    return false;
  }
  SdlWindow& w = data(p).windows[index];
  // Resets the whole record, so a hit test or shape of the previous window does not carry over to
  // the new one.
  releaseWindow(w);
  w.window = window;
  // A window without a renderer could show no frames, so creation fails as a whole and the slot
  // ends up empty.
  if (!attachRenderer(p, w, error)) {
    releaseWindow(w);
    return false;
  }
  return true;
}

void destroyWindow(Platform& p, int index) {
  if (validIndex(index) && p.backendData) releaseWindow(data(p).windows[index]);
}

void setWindowTitle(Platform& p, int index, const std::string& title) {
  if (SDL_Window* w = sdlWindow(p, index)) SDL_SetWindowTitle(w, title.c_str());
}

void showWindow(Platform& p, int index, bool shown) {
  SDL_Window* w = sdlWindow(p, index);
  if (!w) return;
  if (shown) SDL_ShowWindow(w);
  else SDL_HideWindow(w);
}

// Both the mode list and the search in enterFullScreen use this conversion, so a depth taken from
// the list compares equal later. A format with 24 colour bits gives 32, while a 16-bit one stays
// 16.
int modeBits(Uint32 format) {
  const int bits = static_cast<int>(SDL_BITSPERPIXEL(format));
  // A 24-bit colour mode of X11 is stored in 32-bit pixels: the desktop's "32 bits".
  return bits == 24 ? 32 : bits;
}

DesktopInfo desktopInfo(Platform&) {
  DesktopInfo info;
  SDL_DisplayMode mode;
  // Display 0 stands for the desktop. If SDL cannot tell its mode, info keeps its default values.
  if (SDL_GetDesktopDisplayMode(0, &mode) == 0) {
    info.width = mode.w;
    info.height = mode.h;
    info.bitsPerPixel = modeBits(mode.format);
    // Rates below 60, including the 0 SDL uses for an unknown rate, are reported as -1: 59 becomes
    // -1 and 60 stays 60.
    info.refreshRate = mode.refresh_rate < 60 ? -1 : mode.refresh_rate;
  }
  return info;
}

bool windowPosition(Platform& p, int index, int& x, int& y) {
  SDL_Window* w = sdlWindow(p, index);
  if (!w) return false;
  SDL_GetWindowPosition(w, &x, &y);
  return true;
}

bool frameExtents(Platform& p, int index, int& left, int& top, int& right, int& bottom) {
  SDL_Window* w = sdlWindow(p, index);
  // SDL takes the borders in the order top, left, bottom, right, unlike this function's own
  // parameters. The result is false when SDL cannot tell them, so the outputs count only on true.
  return w && SDL_GetWindowBordersSize(w, &top, &left, &bottom, &right) == 0;
}

void setWindowPosition(Platform& p, int index, int x, int y) {
  if (SDL_Window* w = sdlWindow(p, index)) SDL_SetWindowPosition(w, x, y);
}

bool clientSize(Platform& p, int index, int& width, int& height) {
  SDL_Window* w = sdlWindow(p, index);
  if (!w) return false;
  SDL_GetWindowSize(w, &width, &height);
  return true;
}

void setClientSize(Platform& p, int index, int width, int height) {
  if (SDL_Window* w = sdlWindow(p, index)) SDL_SetWindowSize(w, std::max(width, 1), std::max(height, 1));
}

void setClientSizeLimits(Platform& p, int index, int minWidth, int minHeight, int maxWidth, int maxHeight) {
  SDL_Window* w = sdlWindow(p, index);
  if (!w) return;
  // A minimum of 0 or less becomes 1, as SDL accepts only positive limits.
  SDL_SetWindowMinimumSize(w, std::max(minWidth, 1), std::max(minHeight, 1));
  // SDL has no "no limit": a very large maximum stands for it.
  SDL_SetWindowMaximumSize(w, maxWidth > 0 ? maxWidth : 16384, maxHeight > 0 ? maxHeight : 16384);
}

void setWindowStyle(Platform& p, int index, bool framed, bool resizable) {
  SDL_Window* w = sdlWindow(p, index);
  if (!w) return;
  SDL_SetWindowBordered(w, framed ? SDL_TRUE : SDL_FALSE);
  SDL_SetWindowResizable(w, resizable ? SDL_TRUE : SDL_FALSE);
}

void setWindowTopmost(Platform& p, int index, bool topmost) {
  if (SDL_Window* w = sdlWindow(p, index)) SDL_SetWindowAlwaysOnTop(w, topmost ? SDL_TRUE : SDL_FALSE);
}

void raiseWindow(Platform& p, int index) {
  if (SDL_Window* w = sdlWindow(p, index)) SDL_RaiseWindow(w);
}

WindowShowState windowShowState(Platform& p, int index) {
  SDL_Window* w = sdlWindow(p, index);
  if (!w) return WindowShowState::Normal;
  const Uint32 flags = SDL_GetWindowFlags(w);
  // Minimized is tested first, so a window that carries both flags counts as minimized.
  if (flags & SDL_WINDOW_MINIMIZED) return WindowShowState::Minimized;
  if (flags & SDL_WINDOW_MAXIMIZED) return WindowShowState::Maximized;
  return WindowShowState::Normal;
}

void setWindowShowState(Platform& p, int index, WindowShowState state) {
  SDL_Window* w = sdlWindow(p, index);
  if (!w) return;
  switch (state) {
    case WindowShowState::Minimized: SDL_MinimizeWindow(w); break;
    case WindowShowState::Maximized: SDL_MaximizeWindow(w); break;
    case WindowShowState::Normal: SDL_RestoreWindow(w); break;
  }
}

bool setWindowOpacity(Platform& p, int index, int alpha) {
  SDL_Window* w = sdlWindow(p, index);
  // The alpha is clamped before scaling: 128 gives about 0.5, and 300 counts as 255, fully opaque.
  // False also covers a platform where SDL cannot change opacity.
  return w && SDL_SetWindowOpacity(w, static_cast<float>(std::clamp(alpha, 0, 255)) / 255.0f) == 0;
}

// SDL shapes only windows born shaped: the first shape request re-creates the
// window as a shaped one in the same place, with the same title and size.
bool makeShaped(Platform& p, int index) {
  // Relies on the caller having checked that the slot holds a window. Once a window is shaped,
  // later calls return at once.
  SdlWindow& w = data(p).windows[index];
  if (w.shaped) return true;
  int x = 0, y = 0, width = 0, height = 0;
  SDL_GetWindowPosition(w.window, &x, &y);
  SDL_GetWindowSize(w.window, &width, &height);
  const std::string title = SDL_GetWindowTitle(w.window);
  // Born with OpenGL, so that the renderer need not re-create it (which loses the shape).
  const Uint32 flags =
      (SDL_GetWindowFlags(w.window) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_SHOWN | SDL_WINDOW_ALWAYS_ON_TOP)) | SDL_WINDOW_OPENGL;
  SDL_Window* shaped = SDL_CreateShapedWindow(title.c_str(), static_cast<unsigned>(x), static_cast<unsigned>(y),
                                              static_cast<unsigned>(width), static_cast<unsigned>(height), flags);
  // The old window is still untouched here, so a failure costs only the shape.
  if (!shaped) return false;
  // releaseWindow wipes the record, so the hit test is saved first and put back before
  // attachRenderer, which registers it with the new SDL window.
  const HitTestCallback hitTest = w.hitTest;
  void* hitTestContext = w.hitTestContext;
  releaseWindow(w);
  w.window = shaped;
  w.shaped = true;
  w.hitTest = hitTest;
  w.hitTestContext = hitTestContext;
  std::string error;
  if (!attachRenderer(p, w, error)) return false;
  // SDL 2 does not open a shaped window at the position passed to it, so the old place is set
  // again.
  SDL_SetWindowPosition(shaped, x, y);
  return true;
}

// The mask has one byte per pixel in rows of maskWidth bytes without padding; any nonzero byte
// keeps its pixel.
bool setWindowShape(Platform& p, int index, const uint8_t* mask, int maskWidth, int maskHeight) {
  if (!sdlWindow(p, index) || !makeShaped(p, index)) return false;
  // Fetched only now, because makeShaped may have replaced the window.
  SDL_Window* window = data(p).windows[index].window;
  if (!SDL_IsShapedWindow(window)) return false;
  int width = 0, height = 0;
  SDL_GetWindowSize(window, &width, &height);
  // SDL wants the shape surface to be exactly as large as the window, whatever the size of the
  // mask.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!surface) return false;
  // Without a mask the whole window is kept; with one, what lies outside it is cut.
  for (int y = 0; y < height; ++y) {
    // The pitch counts bytes and may exceed width * 4, so the row address is worked out in bytes
    // before the cast.
    auto* row = reinterpret_cast<Uint32*>(static_cast<uint8_t*>(surface->pixels) + y * surface->pitch);
    for (int x = 0; x < width; ++x) {
      // With a mask 100 wide, pixel (5, 2) reads mask[205]. In a window 120 wide, columns 100 to
      // 119 fail the bounds test and are cut, without reading past the row.
      const bool inside = !mask || (x < maskWidth && y < maskHeight && mask[y * maskWidth + x] != 0);
      row[x] = inside ? 0xFF000000u : 0;
    }
  }
  SDL_WindowShapeMode mode;
  mode.mode = ShapeModeBinarizeAlpha;
  // Alpha of at least 1 is kept, so 0xFF pixels stay and 0 pixels go; the colour bits play no
  // part.
  mode.parameters.binarizationCutoff = 1;
  const bool ok = SDL_SetWindowShape(window, surface, &mode) == 0;
  SDL_FreeSurface(surface);
  return ok;
}

bool flashWindow(Platform& p, int index, int count) {
  SDL_Window* w = sdlWindow(p, index);
  // SDL has no flash count: more than one flash becomes flashing until the window gets focus,
  // anything else one brief flash.
  return w && SDL_FlashWindow(w, count > 1 ? SDL_FLASH_UNTIL_FOCUSED : SDL_FLASH_BRIEFLY) == 0;
}

void setHitTest(Platform& p, int index, HitTestCallback callback, void* context) {
  SDL_Window* window = sdlWindow(p, index);
  if (!window) return;
  SdlWindow& w = data(p).windows[index];
  // The record is filled before SDL learns of the thunk, which reads the callback from there. SDL
  // keeps the address of p, so the Platform must stay where it is while the hit test is set.
  w.hitTest = callback;
  w.hitTestContext = context;
  SDL_SetWindowHitTest(window, callback ? hitTestThunk : nullptr, callback ? &p : nullptr);
}

// SDL reports an error as a negative number, which becomes 0 monitors.
int monitorCount(Platform&) { return std::max(SDL_GetNumVideoDisplays(), 0); }

bool monitorBounds(Platform&, int monitor, DesktopRect& bounds) {
  SDL_Rect r;
  if (SDL_GetDisplayBounds(monitor, &r) != 0) return false;
  bounds = {r.x, r.y, r.w, r.h};
  return true;
}

bool monitorWorkArea(Platform&, int monitor, DesktopRect& area) {
  SDL_Rect r;
  // The usable bounds leave out what the desktop reserves, such as a taskbar. On failure the
  // caller's rectangle is left unchanged.
  if (SDL_GetDisplayUsableBounds(monitor, &r) != 0) return false;
  area = {r.x, r.y, r.w, r.h};
  return true;
}

// X11 desktops say their scale through GDK_SCALE (whole numbers) or the resource
// Xft.dpi (96 is 1); SDL 2 itself tells only the monitor's physical density, which
// is not what the desktop chose.
double displayScale(Platform& p) {
  const std::string gdkScale = environmentValue("GDK_SCALE");
  if (!gdkScale.empty()) {
    // atoi reads leading digits only: "2" gives 2, while text without a number gives 0, fails the
    // range test and falls through to the resource.
    const int scale = std::atoi(gdkScale.c_str());
    if (scale >= 1 && scale <= 8) return scale;
  }
  const double dpi = x11ResourceDpi(sdlWindow(p, 0));
  // The accepted range corresponds to scales from 0.5 to 10. A dpi of 144 gives 1.5, and a value
  // outside the range counts as no scaling.
  return dpi >= 48 && dpi <= 960 ? dpi / 96.0 : 1.0;
}

int windowMonitor(Platform& p, int index) {
  SDL_Window* w = sdlWindow(p, index);
  return w ? SDL_GetWindowDisplayIndex(w) : -1;
}

void displayModes(Platform&, int monitor, std::vector<DisplayModeInfo>& modes) {
  modes.clear();
  // A negative count on error skips the loop and leaves the list empty. Modes that differ only in
  // refresh rate show up as equal entries.
  const int count = SDL_GetNumDisplayModes(monitor);
  for (int i = 0; i < count; ++i) {
    SDL_DisplayMode mode;
    if (SDL_GetDisplayMode(monitor, i, &mode) != 0) break;
    modes.push_back({mode.w, mode.h, modeBits(mode.format)});
  }
}

FullScreenResult enterFullScreen(Platform& p, int index, int monitor, const DisplayModeInfo* mode,
                                 std::string& error) {
  SDL_Window* w = sdlWindow(p, index);
  SDL_Rect bounds;
  // Asking for the bounds also checks the monitor number, before anything about the window has
  // changed.
  if (!w || SDL_GetDisplayBounds(monitor, &bounds) != 0) {
    error = w ? SDL_GetError() : "no such window";
    return FullScreenResult::Refused;
  }
  int oldX = 0, oldY = 0;
  // Read before the window may be moved to another monitor, so that the place remembered is the
  // one the user had.
  SDL_GetWindowPosition(w, &oldX, &oldY);
  Uint32 flags = SDL_WINDOW_FULLSCREEN_DESKTOP;
  SDL_DisplayMode found{};
  if (mode) {
    // The first listed mode of that size and depth, as the engine chose it.
    bool listed = false;
    const int count = SDL_GetNumDisplayModes(monitor);
    for (int i = 0; i < count && !listed; ++i) {
      listed = SDL_GetDisplayMode(monitor, i, &found) == 0 && found.w == mode->width && found.h == mode->height &&
               modeBits(found.format) == mode->bitsPerPixel;
    }
    if (!listed) {
      error = "no display mode of that size and depth";
      return FullScreenResult::NoSuchMode;
    }
    // Real full screen switches the monitor to the mode found; without a requested mode, the
    // desktop variant keeps the current resolution.
    flags = SDL_WINDOW_FULLSCREEN;
  }
  // Full screen happens on the monitor that holds the window. Moving a window that
  // is there already would race with the switch on X11, so only a stray one moves.
  if (SDL_GetWindowDisplayIndex(w) != monitor) SDL_SetWindowPosition(w, bounds.x, bounds.y);
  SdlWindow& record = data(p).windows[index];
  record.windowed = {oldX, oldY, 0, 0};
  SDL_GetWindowSize(w, &record.windowed.w, &record.windowed.h);
  // The display mode must be set before the switch, since SDL_WINDOW_FULLSCREEN takes the mode
  // stored for the window.
  if ((mode && SDL_SetWindowDisplayMode(w, &found) != 0) || SDL_SetWindowFullscreen(w, flags) != 0) {
    // The message is copied before the rollback, whose own SDL calls could replace it.
    error = SDL_GetError();
    SDL_SetWindowFullscreen(w, 0);
    SDL_SetWindowPosition(w, oldX, oldY);
    return FullScreenResult::Refused;
  }
  // Without a window manager the request goes unanswered: the window would keep its
  // size and place while SDL believes it covers the monitor.
  record.placedByUs = false;
  // The bounds are read again because a mode switch can change them: a monitor of 1920x1080 set to
  // 640x480 now needs a window of 640x480.
  if (x11WithoutWindowManager(w) && SDL_GetDisplayBounds(monitor, &bounds) == 0) {
    record.placedByUs = x11PlaceWindow(w, bounds.x, bounds.y, bounds.w, bounds.h);
  }
  return FullScreenResult::Entered;
}

void leaveFullScreen(Platform& p, int index) {
  SDL_Window* w = sdlWindow(p, index);
  if (!w) return;
  // SDL leaves full screen first, which also restores the desktop's mode; only then is the window
  // put back by hand.
  SDL_SetWindowFullscreen(w, 0);
  SdlWindow& record = data(p).windows[index];
  if (record.placedByUs) {
    const SDL_Rect& r = record.windowed;
    x11PlaceWindow(w, r.x, r.y, r.w, r.h);
    // Cleared so that a second call does not move the window back to an outdated place.
    record.placedByUs = false;
  }
}

void allowScreenSaver(Platform&, bool allowed) {
  if (allowed) SDL_EnableScreenSaver();
  else SDL_DisableScreenSaver();
}

// Keeps one texture per window and re-creates it only when the frame size changes. The old texture
// is destroyed first, so after a failure there is none, and the zeroed size matches that.
bool ensureTexture(SdlWindow& w, int width, int height) {
  if (w.texture && w.textureWidth == width && w.textureHeight == height) return true;
  if (w.texture) SDL_DestroyTexture(w.texture);
  // ARGB8888 keeps the bytes blue, green, red, alpha in memory: the engine's own
  // pixel order, so frames are uploaded without conversion.
  w.texture = SDL_CreateTexture(w.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
  if (!w.texture) {
    w.textureWidth = w.textureHeight = 0;
    return false;
  }
  // Without blending the alpha byte is ignored, so a frame whose alpha is 0 still covers the black
  // background.
  SDL_SetTextureBlendMode(w.texture, SDL_BLENDMODE_NONE);
  w.textureWidth = width;
  w.textureHeight = height;
  return true;
}

void present(Platform& p, int index, const PresentRequest& r) {
  if (!sdlWindow(p, index)) return;
  SdlWindow& w = data(p).windows[index];
  // A window the GPU area presents has no renderer until it is given back.
  if (!w.renderer) return;
  // The whole window is cleared first because the frame may not fill it: a 640x480 frame scaled to
  // 1440x1080 in a 1920x1080 window leaves 240 black pixels on either side.
  SDL_SetRenderDrawColor(w.renderer, 0, 0, 0, 255);
  SDL_RenderClear(w.renderer);
  if (r.pixels && r.width > 0 && r.height > 0 && ensureTexture(w, r.width, r.height)) {
    // The stride is the distance between rows in bytes. SDL copies the pixels during this call, so
    // the caller may reuse them after present returns.
    SDL_UpdateTexture(w.texture, nullptr, r.pixels, r.stride);
    const SDL_Rect dst{r.dstX, r.dstY, r.dstWidth, r.dstHeight};
    SDL_RenderCopy(w.renderer, w.texture, nullptr, &dst);
  }
  SDL_RenderPresent(w.renderer);
}

void presentBlack(Platform& p, int index) {
  if (!sdlWindow(p, index)) return;
  SdlWindow& w = data(p).windows[index];
  // The GPU area gets the first try, since a window it presents has no renderer to clear.
  if (presentBlackThroughGpu(w) || !w.renderer) return;
  SDL_SetRenderDrawColor(w.renderer, 0, 0, 0, 255);
  SDL_RenderClear(w.renderer);
  SDL_RenderPresent(w.renderer);
}

}  // namespace

bool setWindowIcon(Platform& p, int index, const uint32_t* pixels, int width, int height) {
  SDL_Window* w = sdlWindow(p, index);
  if (!w) return false;
  // No pixels: the program's own icon, which is what the window had from the start.
  if (!pixels) return true;
  SDL_Surface* surface = surfaceOver(pixels, width, height);
  if (!surface) return false;
  // SDL makes its own copy of the icon, so the surface can be freed at once and the caller's
  // pixels need only last for this call.
  SDL_SetWindowIcon(w, surface);
  SDL_FreeSurface(surface);
  return true;
}

bool attachRenderer(Platform& p, SdlWindow& w, std::string& error) {
  // Takes the first driver SDL can start and falls back to software rendering, so a desktop
  // without acceleration still shows frames. If both fail, the renderer stays null, which present
  // and presentBlack check for.
  w.renderer = SDL_CreateRenderer(w.window, -1, 0);
  if (!w.renderer) w.renderer = SDL_CreateRenderer(w.window, -1, SDL_RENDERER_SOFTWARE);
  if (!w.renderer) {
    error = SDL_GetError();
    return false;
  }
  // The SDL window may be new while the record's hit test is older, as after makeShaped, so the
  // thunk is registered again here.
  if (w.hitTest) SDL_SetWindowHitTest(w.window, hitTestThunk, &p);
  return true;
}

// Designated initializers must follow the order in which VideoArea declares its members, so a new
// entry has to go in at the matching place. The extern declaration in sdl_state.h gives this
// constant external linkage; without it, a namespace-level const would be local to this source.
const VideoArea kVideo = {
    .desktopInfo = desktopInfo,
    .createWindow = createWindow,
    .destroyWindow = destroyWindow,
    .setWindowTitle = setWindowTitle,
    .showWindow = showWindow,
    .windowPosition = windowPosition,
    .setWindowPosition = setWindowPosition,
    .clientSize = clientSize,
    .frameExtents = frameExtents,
    .setClientSize = setClientSize,
    .setClientSizeLimits = setClientSizeLimits,
    .setWindowStyle = setWindowStyle,
    .setWindowTopmost = setWindowTopmost,
    .raiseWindow = raiseWindow,
    .windowShowState = windowShowState,
    .setWindowShowState = setWindowShowState,
    .setWindowOpacity = setWindowOpacity,
    .setWindowShape = setWindowShape,
    .flashWindow = flashWindow,
    .setWindowIcon = setWindowIcon,
    .setHitTest = setHitTest,
    .monitorCount = monitorCount,
    .monitorBounds = monitorBounds,
    .monitorWorkArea = monitorWorkArea,
    .displayScale = displayScale,
    .windowMonitor = windowMonitor,
    .displayModes = displayModes,
    .enterFullScreen = enterFullScreen,
    .leaveFullScreen = leaveFullScreen,
    .allowScreenSaver = allowScreenSaver,
    .present = present,
    .presentBlack = presentBlack,
};

}  // namespace tamsel::sdl
