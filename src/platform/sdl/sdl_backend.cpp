#include "platform/sdl/sdl_backend.h"

#include "platform/sdl/sdl_state.h"
#include "platform/fonts/freetype_fonts.h"
#include "platform/movie/ffmpeg_movie.h"
#include "platform/sdl/sdl_x11.h"

namespace tamsel {
namespace sdl {
namespace {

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

void stop(Platform& p) {
  if (!p.backendData) return;
  kAudio.closeOutput(p);
  for (SdlWindow& w : data(p).windows) releaseWindow(w);
  replaceCursor(data(p), nullptr);
  for (SDL_Joystick*& stick : data(p).joysticks) {
    if (stick) SDL_JoystickClose(stick);
    stick = nullptr;
  }
  delete static_cast<SdlData*>(p.backendData);
  p.backendData = nullptr;
  SDL_Quit();
}

}  // namespace

const PlatformBackend kBackend = {
    .name = "sdl",
    .hasDisplay = true,
    .start = start,
    .stop = stop,
    .clock = &kClock,
    .video = &kVideo,
    .input = &kInput,
    .dialogs = &kDialogs,
    .audio = &kAudio,
    .gpu = &kGpu,
    .fonts = &fonts::kFontArea,
    .movie = &movie::kMovieArea,
};

}  // namespace sdl

const PlatformBackend& sdlBackend() { return sdl::kBackend; }

bool sdlWindowGeometryOnServer(Platform& p, int index, DesktopRect& geometry) {
  SDL_Window* w = sdl::sdlWindow(p, index);
  return w && x11WindowGeometry(w, geometry.x, geometry.y, geometry.width, geometry.height);
}

}  // namespace tamsel
