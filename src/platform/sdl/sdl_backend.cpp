#include "platform/sdl/sdl_backend.h"

#include <SDL.h>

namespace tamsel {
namespace {

struct SdlData {
  SDL_Window* windows[4] = {};
};

SdlData& data(Platform& p) { return *static_cast<SdlData*>(p.backendData); }

bool validIndex(int index) { return index >= 0 && index < 4; }

int indexOfWindowId(Platform& p, Uint32 id) {
  for (int i = 0; i < 4; ++i) {
    if (data(p).windows[i] && SDL_GetWindowID(data(p).windows[i]) == id) return i;
  }
  return -1;
}

bool start(Platform& p, std::string& error) {
  // Windows' F10 and Alt keys must not steal focus into a menu bar; SDL has none, but
  // keep the screen saver allowed as the desktop user set it.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
    error = SDL_GetError();
    return false;
  }
  p.backendData = new SdlData();
  return true;
}

void stop(Platform& p) {
  if (!p.backendData) return;
  for (SDL_Window*& w : data(p).windows) {
    if (w) SDL_DestroyWindow(w);
    w = nullptr;
  }
  delete static_cast<SdlData*>(p.backendData);
  p.backendData = nullptr;
  SDL_Quit();
}

uint32_t nowMs(Platform&) { return SDL_GetTicks(); }

void sleepMs(Platform&, uint32_t ms) { SDL_Delay(ms); }

bool createWindow(Platform& p, int index, const WindowRequest& request, std::string& error) {
  if (!validIndex(index)) {
    error = "window index out of range";
    return false;
  }
  Uint32 flags = 0;
  if (!request.visible) flags |= SDL_WINDOW_HIDDEN;
  if (request.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (!request.framed) flags |= SDL_WINDOW_BORDERLESS;
  SDL_Window* window = SDL_CreateWindow(request.titleUtf8.c_str(), SDL_WINDOWPOS_CENTERED,
                                        SDL_WINDOWPOS_CENTERED, request.width, request.height, flags);
  if (!window) {
    error = SDL_GetError();
    return false;
  }
  if (data(p).windows[index]) SDL_DestroyWindow(data(p).windows[index]);
  data(p).windows[index] = window;
  return true;
}

void destroyWindow(Platform& p, int index) {
  if (!validIndex(index) || !data(p).windows[index]) return;
  SDL_DestroyWindow(data(p).windows[index]);
  data(p).windows[index] = nullptr;
}

void setWindowTitle(Platform& p, int index, const std::string& title) {
  if (validIndex(index) && data(p).windows[index]) SDL_SetWindowTitle(data(p).windows[index], title.c_str());
}

void showWindow(Platform& p, int index, bool shown) {
  if (!validIndex(index) || !data(p).windows[index]) return;
  if (shown) SDL_ShowWindow(data(p).windows[index]);
  else SDL_HideWindow(data(p).windows[index]);
}

bool translateWindowEvent(Platform& p, const SDL_WindowEvent& e, PlatformEvent& out) {
  const int index = indexOfWindowId(p, e.windowID);
  if (index < 0) return false;
  out.window = index;
  switch (e.event) {
    case SDL_WINDOWEVENT_CLOSE: out.kind = PlatformEventKind::WindowClose; return true;
    case SDL_WINDOWEVENT_FOCUS_GAINED: out.kind = PlatformEventKind::WindowActivated; return true;
    case SDL_WINDOWEVENT_FOCUS_LOST: out.kind = PlatformEventKind::WindowDeactivated; return true;
    case SDL_WINDOWEVENT_MINIMIZED: out.kind = PlatformEventKind::WindowMinimized; return true;
    case SDL_WINDOWEVENT_RESTORED: out.kind = PlatformEventKind::WindowRestored; return true;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      out.kind = PlatformEventKind::WindowResized;
      out.a = e.data1;
      out.b = e.data2;
      return true;
    default: return false;
  }
}

bool pollEvent(Platform& p, PlatformEvent& out) {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    out = PlatformEvent{};
    switch (e.type) {
      case SDL_QUIT: out.kind = PlatformEventKind::QuitRequested; return true;
      case SDL_WINDOWEVENT:
        if (translateWindowEvent(p, e.window, out)) return true;
        break;
      default: break;
    }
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
  SDL_Window* owner = nullptr;
  if (p.backendData && validIndex(request.ownerWindow)) owner = data(p).windows[request.ownerWindow];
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

DesktopInfo desktopInfo(Platform&) {
  DesktopInfo info;
  SDL_DisplayMode mode;
  if (SDL_GetDesktopDisplayMode(0, &mode) == 0) {
    info.width = mode.w;
    info.height = mode.h;
    info.bitsPerPixel = static_cast<int>(SDL_BITSPERPIXEL(mode.format));
    if (info.bitsPerPixel == 24) info.bitsPerPixel = 32;
    info.refreshRate = mode.refresh_rate < 60 ? -1 : mode.refresh_rate;
  }
  return info;
}

const PlatformBackend kSdl = {
    "sdl", true, start, stop, nowMs, sleepMs, createWindow, destroyWindow,
    setWindowTitle, showWindow, pollEvent, showMessageBox, desktopInfo,
};

}  // namespace

const PlatformBackend& sdlBackend() { return kSdl; }

}  // namespace tamsel
