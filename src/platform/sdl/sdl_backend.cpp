#include "platform/sdl/sdl_backend.h"

#include <SDL.h>
#include <SDL_shape.h>

#include <algorithm>
#include <cstring>

#include "platform/sdl/sdl_keys.h"
#include "platform/sdl/sdl_x11.h"

namespace tamsel {
namespace {

constexpr int kWindows = 4;
constexpr int kJoystickSlots = 16;
// Raw stick values this close to the middle read as centred: real sticks never
// rest exactly on the middle value, and the engine counts any other value as a
// direction held.
constexpr int kStickDeadZone = 8000;

struct SdlWindow {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  int textureWidth = 0;
  int textureHeight = 0;
  bool shaped = false;
  // Where the window was before full screen, for putting it back where no window
  // manager does.
  SDL_Rect windowed{0, 0, 0, 0};
  bool placedByUs = false;
  HitTestCallback hitTest = nullptr;
  void* hitTestContext = nullptr;
};

struct SdlData {
  SdlWindow windows[kWindows];
  SDL_Joystick* joysticks[kJoystickSlots] = {};
  bool joysticksReady = false;
};

SdlData& data(Platform& p) { return *static_cast<SdlData*>(p.backendData); }

bool validIndex(int index) { return index >= 0 && index < kWindows; }

SDL_Window* sdlWindow(Platform& p, int index) {
  return validIndex(index) && p.backendData ? data(p).windows[index].window : nullptr;
}

int indexOfWindowId(Platform& p, Uint32 id) {
  for (int i = 0; i < kWindows; ++i) {
    if (data(p).windows[i].window && SDL_GetWindowID(data(p).windows[i].window) == id) return i;
  }
  return -1;
}

void openJoystick(SdlData& d, int deviceIndex) {
  SDL_Joystick* stick = SDL_JoystickOpen(deviceIndex);
  if (!stick) return;
  for (SDL_Joystick*& slot : d.joysticks) {
    if (slot == stick) return;  // already open (SDL hands out the same handle)
    if (!slot) {
      slot = stick;
      return;
    }
  }
  SDL_JoystickClose(stick);  // all slots taken
}

void closeJoystick(SdlData& d, SDL_JoystickID id) {
  for (SDL_Joystick*& slot : d.joysticks) {
    if (slot && SDL_JoystickInstanceID(slot) == id) {
      SDL_JoystickClose(slot);
      slot = nullptr;
    }
  }
}

bool start(Platform& p, std::string& error) {
  // Keep the screen saver allowed as the desktop user set it; the close box of the
  // last window is the engine's to handle, not a quit.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "0");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
    error = SDL_GetError();
    return false;
  }
  // Without a desktop SDL falls back to drivers that draw nowhere; the engine then
  // has no display (the headless backend is the way to run without one) unless the
  // user named such a driver on purpose.
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* requested = SDL_getenv("SDL_VIDEODRIVER");
  if (driver && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0) &&
      !(requested && SDL_strcasecmp(requested, driver) == 0)) {
    error = "no desktop to open windows on";
    SDL_Quit();
    return false;
  }
  auto* d = new SdlData();
  p.backendData = d;
  // A machine without joystick support still runs games.
  d->joysticksReady = SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0;
  if (d->joysticksReady) {
    for (int i = 0; i < SDL_NumJoysticks(); ++i) openJoystick(*d, i);
  }
  SDL_StopTextInput();
  return true;
}

void releaseWindow(SdlWindow& w) {
  if (w.texture) SDL_DestroyTexture(w.texture);
  if (w.renderer) SDL_DestroyRenderer(w.renderer);
  if (w.window) SDL_DestroyWindow(w.window);
  w = SdlWindow{};
}

void stop(Platform& p) {
  if (!p.backendData) return;
  for (SdlWindow& w : data(p).windows) releaseWindow(w);
  for (SDL_Joystick*& stick : data(p).joysticks) {
    if (stick) SDL_JoystickClose(stick);
    stick = nullptr;
  }
  delete static_cast<SdlData*>(p.backendData);
  p.backendData = nullptr;
  SDL_Quit();
}

uint32_t nowMs(Platform&) { return SDL_GetTicks(); }

void sleepMs(Platform&, uint32_t ms) { SDL_Delay(ms); }

SDL_HitTestResult SDLCALL hitTestThunk(SDL_Window* window, const SDL_Point* point, void* context) {
  auto& p = *static_cast<Platform*>(context);
  const int index = indexOfWindowId(p, SDL_GetWindowID(window));
  if (index < 0) return SDL_HITTEST_NORMAL;
  const SdlWindow& w = data(p).windows[index];
  if (!w.hitTest) return SDL_HITTEST_NORMAL;
  return w.hitTest(w.hitTestContext, index, point->x, point->y) == HitTestResult::Draggable ? SDL_HITTEST_DRAGGABLE
                                                                                            : SDL_HITTEST_NORMAL;
}

bool attachRenderer(Platform& p, SdlWindow& w, std::string& error) {
  w.renderer = SDL_CreateRenderer(w.window, -1, 0);
  if (!w.renderer) w.renderer = SDL_CreateRenderer(w.window, -1, SDL_RENDERER_SOFTWARE);
  if (!w.renderer) {
    error = SDL_GetError();
    return false;
  }
  if (w.hitTest) SDL_SetWindowHitTest(w.window, hitTestThunk, &p);
  return true;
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
  SDL_Window* window = SDL_CreateWindow(request.titleUtf8.c_str(), x, y, std::max(request.width, 1),
                                        std::max(request.height, 1), flags);
  if (!window) {
    error = SDL_GetError();
    return false;
  }
  SdlWindow& w = data(p).windows[index];
  releaseWindow(w);
  w.window = window;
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

bool translateWindowEvent(Platform& p, const SDL_WindowEvent& e, PlatformEvent& out) {
  const int index = indexOfWindowId(p, e.windowID);
  if (index < 0) return false;
  out.window = index;
  out.a = e.data1;
  out.b = e.data2;
  switch (e.event) {
    case SDL_WINDOWEVENT_CLOSE: out.kind = PlatformEventKind::WindowClose; return true;
    case SDL_WINDOWEVENT_FOCUS_GAINED: out.kind = PlatformEventKind::WindowActivated; return true;
    case SDL_WINDOWEVENT_FOCUS_LOST: out.kind = PlatformEventKind::WindowDeactivated; return true;
    case SDL_WINDOWEVENT_MINIMIZED: out.kind = PlatformEventKind::WindowMinimized; return true;
    case SDL_WINDOWEVENT_MAXIMIZED: out.kind = PlatformEventKind::WindowMaximized; return true;
    case SDL_WINDOWEVENT_RESTORED: out.kind = PlatformEventKind::WindowRestored; return true;
    case SDL_WINDOWEVENT_SIZE_CHANGED: out.kind = PlatformEventKind::WindowResized; return true;
    case SDL_WINDOWEVENT_MOVED: out.kind = PlatformEventKind::WindowMoved; return true;
    case SDL_WINDOWEVENT_EXPOSED: out.kind = PlatformEventKind::WindowExposed; return true;
    default: return false;
  }
}

int mouseButtonCode(Uint8 button) {
  switch (button) {
    case SDL_BUTTON_LEFT: return 1;
    case SDL_BUTTON_RIGHT: return 2;
    case SDL_BUTTON_MIDDLE: return 4;
    case SDL_BUTTON_X1: return 5;
    case SDL_BUTTON_X2: return 6;
    default: return 0;
  }
}

bool translate(Platform& p, SDL_Event& e, PlatformEvent& out) {
  switch (e.type) {
    case SDL_QUIT: out.kind = PlatformEventKind::QuitRequested; return true;
    case SDL_WINDOWEVENT: return translateWindowEvent(p, e.window, out);
    case SDL_KEYDOWN: {
      const uint8_t vk = virtualKeyOf(e.key.keysym.scancode, e.key.keysym.sym, (e.key.keysym.mod & KMOD_NUM) != 0);
      if (!vk) return false;
      out.kind = PlatformEventKind::KeyDown;
      out.window = std::max(indexOfWindowId(p, e.key.windowID), 0);
      out.a = vk;
      out.b = (e.key.keysym.mod & KMOD_ALT) ? 1 : 0;
      return true;
    }
    case SDL_MOUSEMOTION:
      out.kind = PlatformEventKind::MouseMoved;
      out.window = indexOfWindowId(p, e.motion.windowID);
      out.a = e.motion.x;
      out.b = e.motion.y;
      return out.window >= 0;
    case SDL_MOUSEBUTTONDOWN:
      out.kind = PlatformEventKind::MouseButtonDown;
      out.window = indexOfWindowId(p, e.button.windowID);
      out.a = mouseButtonCode(e.button.button);
      return out.window >= 0 && out.a != 0;
    case SDL_MOUSEWHEEL: {
      int turn = e.wheel.y;
      if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) turn = -turn;
      if (turn == 0) return false;
      out.kind = PlatformEventKind::MouseWheel;
      out.window = indexOfWindowId(p, e.wheel.windowID);
      out.a = turn > 0 ? 120 : -120;
      return out.window >= 0;
    }
    case SDL_DROPFILE:
      out.kind = PlatformEventKind::FileDropped;
      out.window = std::max(indexOfWindowId(p, e.drop.windowID), 0);
      if (e.drop.file) {
        out.text = e.drop.file;
        SDL_free(e.drop.file);
      }
      return true;
    case SDL_DROPCOMPLETE:
      out.kind = PlatformEventKind::DropComplete;
      out.window = std::max(indexOfWindowId(p, e.drop.windowID), 0);
      return true;
    case SDL_DROPTEXT:
      if (e.drop.file) SDL_free(e.drop.file);
      return false;
    case SDL_JOYDEVICEADDED:
      if (data(p).joysticksReady) openJoystick(data(p), e.jdevice.which);
      return false;
    case SDL_JOYDEVICEREMOVED:
      closeJoystick(data(p), e.jdevice.which);
      return false;
    default: return false;
  }
}

bool pollEvent(Platform& p, PlatformEvent& out) {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    out = PlatformEvent{};
    if (translate(p, e, out)) return true;
  }
  return false;
}

int showMessageBox(Platform& p, const MessageBoxRequest& request) {
  std::vector<SDL_MessageBoxButtonData> buttons;
  if (request.buttons.empty()) {
    buttons.push_back({SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 1, "OK"});
  }
  for (const MessageBoxButton& b : request.buttons) {
    Uint32 flags = 0;
    if (b.isDefault) flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
    if (b.isEscape) flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    buttons.push_back({flags, b.id, b.labelUtf8.c_str()});
  }
  Uint32 flags = 0;
  switch (request.icon) {
    case MessageBoxIcon::Error: flags = SDL_MESSAGEBOX_ERROR; break;
    case MessageBoxIcon::Warning: flags = SDL_MESSAGEBOX_WARNING; break;
    case MessageBoxIcon::Information:
    case MessageBoxIcon::Question: flags = SDL_MESSAGEBOX_INFORMATION; break;
    case MessageBoxIcon::None: break;
  }
  SDL_Window* owner = sdlWindow(p, request.ownerWindow);
  SDL_MessageBoxData box{flags, owner, request.titleUtf8.c_str(), request.textUtf8.c_str(),
                         static_cast<int>(buttons.size()), buttons.data(), nullptr};
  int chosen = -1;
  if (SDL_ShowMessageBox(&box, &chosen) != 0 || chosen < 0) {
    // No way to ask: take the escape answer, as closing the box would.
    for (const MessageBoxButton& b : request.buttons) {
      if (b.isEscape) return b.id;
    }
    return buttons.back().buttonid;
  }
  return chosen;
}

int modeBits(Uint32 format) {
  const int bits = static_cast<int>(SDL_BITSPERPIXEL(format));
  // A 24-bit colour mode of X11 is stored in 32-bit pixels: the desktop's "32 bits".
  return bits == 24 ? 32 : bits;
}

DesktopInfo desktopInfo(Platform&) {
  DesktopInfo info;
  SDL_DisplayMode mode;
  if (SDL_GetDesktopDisplayMode(0, &mode) == 0) {
    info.width = mode.w;
    info.height = mode.h;
    info.bitsPerPixel = modeBits(mode.format);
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
  return w && SDL_SetWindowOpacity(w, static_cast<float>(std::clamp(alpha, 0, 255)) / 255.0f) == 0;
}

// SDL shapes only windows born shaped: the first shape request re-creates the
// window as a shaped one in the same place, with the same title and size.
bool makeShaped(Platform& p, int index) {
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
  if (!shaped) return false;
  const HitTestCallback hitTest = w.hitTest;
  void* hitTestContext = w.hitTestContext;
  releaseWindow(w);
  w.window = shaped;
  w.shaped = true;
  w.hitTest = hitTest;
  w.hitTestContext = hitTestContext;
  std::string error;
  if (!attachRenderer(p, w, error)) return false;
  SDL_SetWindowPosition(shaped, x, y);
  return true;
}

bool setWindowShape(Platform& p, int index, const uint8_t* mask, int maskWidth, int maskHeight) {
  if (!sdlWindow(p, index) || !makeShaped(p, index)) return false;
  SDL_Window* window = data(p).windows[index].window;
  if (!SDL_IsShapedWindow(window)) return false;
  int width = 0, height = 0;
  SDL_GetWindowSize(window, &width, &height);
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!surface) return false;
  // Without a mask the whole window is kept; with one, what lies outside it is cut.
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<Uint32*>(static_cast<uint8_t*>(surface->pixels) + y * surface->pitch);
    for (int x = 0; x < width; ++x) {
      const bool inside = !mask || (x < maskWidth && y < maskHeight && mask[y * maskWidth + x] != 0);
      row[x] = inside ? 0xFF000000u : 0;
    }
  }
  SDL_WindowShapeMode mode;
  mode.mode = ShapeModeBinarizeAlpha;
  mode.parameters.binarizationCutoff = 1;
  const bool ok = SDL_SetWindowShape(window, surface, &mode) == 0;
  SDL_FreeSurface(surface);
  return ok;
}

bool flashWindow(Platform& p, int index, int count) {
  SDL_Window* w = sdlWindow(p, index);
  return w && SDL_FlashWindow(w, count > 1 ? SDL_FLASH_UNTIL_FOCUSED : SDL_FLASH_BRIEFLY) == 0;
}

void setHitTest(Platform& p, int index, HitTestCallback callback, void* context) {
  SDL_Window* window = sdlWindow(p, index);
  if (!window) return;
  SdlWindow& w = data(p).windows[index];
  w.hitTest = callback;
  w.hitTestContext = context;
  SDL_SetWindowHitTest(window, callback ? hitTestThunk : nullptr, callback ? &p : nullptr);
}

int monitorCount(Platform&) { return std::max(SDL_GetNumVideoDisplays(), 0); }

bool monitorBounds(Platform&, int monitor, DesktopRect& bounds) {
  SDL_Rect r;
  if (SDL_GetDisplayBounds(monitor, &r) != 0) return false;
  bounds = {r.x, r.y, r.w, r.h};
  return true;
}

bool monitorWorkArea(Platform&, int monitor, DesktopRect& area) {
  SDL_Rect r;
  if (SDL_GetDisplayUsableBounds(monitor, &r) != 0) return false;
  area = {r.x, r.y, r.w, r.h};
  return true;
}

int windowMonitor(Platform& p, int index) {
  SDL_Window* w = sdlWindow(p, index);
  return w ? SDL_GetWindowDisplayIndex(w) : -1;
}

void displayModes(Platform&, int monitor, std::vector<DisplayModeInfo>& modes) {
  modes.clear();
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
  if (!w || SDL_GetDisplayBounds(monitor, &bounds) != 0) {
    error = w ? SDL_GetError() : "no such window";
    return FullScreenResult::Refused;
  }
  int oldX = 0, oldY = 0;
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
    flags = SDL_WINDOW_FULLSCREEN;
  }
  // Full screen happens on the monitor that holds the window. Moving a window that
  // is there already would race with the switch on X11, so only a stray one moves.
  if (SDL_GetWindowDisplayIndex(w) != monitor) SDL_SetWindowPosition(w, bounds.x, bounds.y);
  SdlWindow& record = data(p).windows[index];
  record.windowed = {oldX, oldY, 0, 0};
  SDL_GetWindowSize(w, &record.windowed.w, &record.windowed.h);
  if ((mode && SDL_SetWindowDisplayMode(w, &found) != 0) || SDL_SetWindowFullscreen(w, flags) != 0) {
    error = SDL_GetError();
    SDL_SetWindowFullscreen(w, 0);
    SDL_SetWindowPosition(w, oldX, oldY);
    return FullScreenResult::Refused;
  }
  // Without a window manager the request goes unanswered: the window would keep its
  // size and place while SDL believes it covers the monitor.
  record.placedByUs = false;
  if (x11WithoutWindowManager(w) && SDL_GetDisplayBounds(monitor, &bounds) == 0) {
    record.placedByUs = x11PlaceWindow(w, bounds.x, bounds.y, bounds.w, bounds.h);
  }
  return FullScreenResult::Entered;
}

void leaveFullScreen(Platform& p, int index) {
  SDL_Window* w = sdlWindow(p, index);
  if (!w) return;
  SDL_SetWindowFullscreen(w, 0);
  SdlWindow& record = data(p).windows[index];
  if (record.placedByUs) {
    const SDL_Rect& r = record.windowed;
    x11PlaceWindow(w, r.x, r.y, r.w, r.h);
    record.placedByUs = false;
  }
}

void warpPointer(Platform&, int x, int y) { SDL_WarpMouseGlobal(x, y); }

void allowScreenSaver(Platform&, bool allowed) {
  if (allowed) SDL_EnableScreenSaver();
  else SDL_DisableScreenSaver();
}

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
  SDL_SetTextureBlendMode(w.texture, SDL_BLENDMODE_NONE);
  w.textureWidth = width;
  w.textureHeight = height;
  return true;
}

void present(Platform& p, int index, const PresentRequest& r) {
  if (!sdlWindow(p, index)) return;
  SdlWindow& w = data(p).windows[index];
  SDL_SetRenderDrawColor(w.renderer, 0, 0, 0, 255);
  SDL_RenderClear(w.renderer);
  if (r.pixels && r.width > 0 && r.height > 0 && ensureTexture(w, r.width, r.height)) {
    SDL_UpdateTexture(w.texture, nullptr, r.pixels, r.stride);
    const SDL_Rect dst{r.dstX, r.dstY, r.dstWidth, r.dstHeight};
    SDL_RenderCopy(w.renderer, w.texture, nullptr, &dst);
  }
  SDL_RenderPresent(w.renderer);
}

void presentBlack(Platform& p, int index) {
  if (!sdlWindow(p, index)) return;
  SdlWindow& w = data(p).windows[index];
  SDL_SetRenderDrawColor(w.renderer, 0, 0, 0, 255);
  SDL_RenderClear(w.renderer);
  SDL_RenderPresent(w.renderer);
}

void readKeyboard(Platform&, uint8_t keys[256]) {
  std::memset(keys, 0, 256);
  readHeldKeys(keys);
  int x = 0, y = 0;
  const Uint32 buttons = SDL_GetGlobalMouseState(&x, &y);
  if (buttons & SDL_BUTTON_LMASK) keys[1] = 0x80;
  if (buttons & SDL_BUTTON_RMASK) keys[2] = 0x80;
  if (buttons & SDL_BUTTON_MMASK) keys[4] = 0x80;
  if (buttons & SDL_BUTTON_X1MASK) keys[5] = 0x80;
  if (buttons & SDL_BUTTON_X2MASK) keys[6] = 0x80;
}

bool pointerInWindow(Platform& p, int index, int& x, int& y) {
  SDL_Window* w = sdlWindow(p, index);
  if (!w) return false;
  int globalX = 0, globalY = 0, windowX = 0, windowY = 0;
  SDL_GetGlobalMouseState(&globalX, &globalY);
  SDL_GetWindowPosition(w, &windowX, &windowY);
  x = globalX - windowX;
  y = globalY - windowY;
  return true;
}

int joystickSlots(Platform& p) { return p.backendData && data(p).joysticksReady ? kJoystickSlots : 0; }

uint32_t axisValue(Sint16 raw) {
  if (raw > -kStickDeadZone && raw < kStickDeadZone) return 0x7FFF;
  return static_cast<uint32_t>(std::clamp(static_cast<int>(raw) + 0x7FFF, 0, 0xFFFF));
}

bool readJoystick(Platform& p, int slot, JoystickSample& sample) {
  sample = JoystickSample{};
  if (slot < 0 || slot >= kJoystickSlots || !data(p).joysticks[slot]) return false;
  SDL_Joystick* stick = data(p).joysticks[slot];
  if (!SDL_JoystickGetAttached(stick)) return false;
  if (SDL_JoystickNumAxes(stick) >= 2) {
    sample.x = axisValue(SDL_JoystickGetAxis(stick, 0));
    sample.y = axisValue(SDL_JoystickGetAxis(stick, 1));
  }
  // Pads that report their cross keys as a hat steer like the stick.
  if (SDL_JoystickNumHats(stick) > 0) {
    const Uint8 hat = SDL_JoystickGetHat(stick, 0);
    if (hat & SDL_HAT_LEFT) sample.x = 0;
    if (hat & SDL_HAT_RIGHT) sample.x = 0xFFFF;
    if (hat & SDL_HAT_UP) sample.y = 0;
    if (hat & SDL_HAT_DOWN) sample.y = 0xFFFF;
  }
  const int buttons = std::min(SDL_JoystickNumButtons(stick), 32);
  for (int b = 0; b < buttons; ++b) {
    if (SDL_JoystickGetButton(stick, b)) sample.buttons |= 1u << b;
  }
  return true;
}

void showCursor(Platform&, bool shown) { SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE); }

bool injectInput(Platform&, const InjectedInput&) { return false; }

const PlatformBackend kSdl = {
    .name = "sdl",
    .hasDisplay = true,
    .start = start,
    .stop = stop,
    .nowMs = nowMs,
    .sleepMs = sleepMs,
    .createWindow = createWindow,
    .destroyWindow = destroyWindow,
    .setWindowTitle = setWindowTitle,
    .showWindow = showWindow,
    .pollEvent = pollEvent,
    .showMessageBox = showMessageBox,
    .desktopInfo = desktopInfo,
    .windowPosition = windowPosition,
    .setWindowPosition = setWindowPosition,
    .clientSize = clientSize,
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
    .setHitTest = setHitTest,
    .monitorCount = monitorCount,
    .monitorBounds = monitorBounds,
    .monitorWorkArea = monitorWorkArea,
    .windowMonitor = windowMonitor,
    .displayModes = displayModes,
    .enterFullScreen = enterFullScreen,
    .leaveFullScreen = leaveFullScreen,
    .warpPointer = warpPointer,
    .allowScreenSaver = allowScreenSaver,
    .present = present,
    .presentBlack = presentBlack,
    .readKeyboard = readKeyboard,
    .pointerInWindow = pointerInWindow,
    .joystickSlots = joystickSlots,
    .readJoystick = readJoystick,
    .showCursor = showCursor,
    .injectInput = injectInput,
};

}  // namespace

const PlatformBackend& sdlBackend() { return kSdl; }

bool sdlWindowGeometryOnServer(Platform& p, int index, DesktopRect& geometry) {
  SDL_Window* w = sdlWindow(p, index);
  return w && x11WindowGeometry(w, geometry.x, geometry.y, geometry.width, geometry.height);
}

}  // namespace tamsel
