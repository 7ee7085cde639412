#pragma once
// What the SDL backend's area files share: its windows and joysticks.

#include <SDL.h>

#include <string>
#include <vector>

#include "platform/platform.h"

namespace tamsel::sdl {

constexpr int kWindows = 4;

struct GlPresenter;  // sdl_gpu.cpp

constexpr int kJoystickSlots = 16;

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
  GlPresenter* gl = nullptr;  // while the GPU area presents the window (then no renderer)
};

// The audio device and the mixer it pulls from.
struct SdlAudio {
  SDL_AudioDeviceID device = 0;
  AudioPull pull = nullptr;
  void* context = nullptr;
};

// The engine-drawn dialog's window; events of other windows wait in `deferred`
// while it is open.
struct SdlDialog {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  int textureWidth = 0;
  int textureHeight = 0;
  bool textInputWasActive = false;
  std::vector<SDL_Event> deferred;
};

struct SdlData {
  SdlWindow windows[kWindows];
  SdlDialog dialog;
  SDL_Joystick* joysticks[kJoystickSlots] = {};
  bool joysticksReady = false;
  SdlAudio audio;
  SDL_Cursor* cursor = nullptr;  // the engine's current cursor; null: SDL's default
  bool gpuOnlyOpenGlEs = false;  // the GPU area tries no desktop OpenGL context
};

// Makes `cursor` the current cursor and frees the one it replaces.
inline void replaceCursor(SdlData& d, SDL_Cursor* cursor) {
  SDL_SetCursor(cursor);
  if (d.cursor) SDL_FreeCursor(d.cursor);
  d.cursor = cursor;
}

// A surface over 0xAARRGGBB pixels (not copied: free it before the pixels go).
inline SDL_Surface* surfaceOver(const uint32_t* pixels, int width, int height) {
  return SDL_CreateRGBSurfaceFrom(const_cast<uint32_t*>(pixels), width, height, 32, width * 4, 0x00FF0000,
                                  0x0000FF00, 0x000000FF, 0xFF000000);
}

inline SdlData& data(Platform& p) { return *static_cast<SdlData*>(p.backendData); }

inline bool validIndex(int index) { return index >= 0 && index < kWindows; }

inline SDL_Window* sdlWindow(Platform& p, int index) {
  return validIndex(index) && p.backendData ? data(p).windows[index].window : nullptr;
}

inline int indexOfWindowId(Platform& p, Uint32 id) {
  for (int i = 0; i < kWindows; ++i) {
    if (data(p).windows[i].window && SDL_GetWindowID(data(p).windows[i].window) == id) return i;
  }
  return -1;
}

inline void openJoystick(SdlData& d, int deviceIndex) {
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

inline void closeJoystick(SdlData& d, SDL_JoystickID id) {
  for (SDL_Joystick*& slot : d.joysticks) {
    if (slot && SDL_JoystickInstanceID(slot) == id) {
      SDL_JoystickClose(slot);
      slot = nullptr;
    }
  }
}

// Drops the window's GPU presentation, if any (sdl_gpu.cpp).
void releaseGpu(SdlWindow& w);
// Clears a window the GPU area presents to black; false when it presents none.
bool presentBlackThroughGpu(SdlWindow& w);
// Gives the window a renderer for the video area's present (sdl_video.cpp).
bool attachRenderer(Platform& p, SdlWindow& w, std::string& error);

inline void releaseWindow(SdlWindow& w) {
  releaseGpu(w);
  if (w.texture) SDL_DestroyTexture(w.texture);
  if (w.renderer) SDL_DestroyRenderer(w.renderer);
  if (w.window) SDL_DestroyWindow(w.window);
  w = SdlWindow{};
}

// The area tables, one file each.
extern const ClockArea kClock;
extern const VideoArea kVideo;
extern const InputArea kInput;
extern const DialogArea kDialogs;
extern const AudioArea kAudio;
extern const GpuArea kGpu;

}  // namespace tamsel::sdl
