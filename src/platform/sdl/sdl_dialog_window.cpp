// The window of the engine-drawn dialog: opened on top of its owner, fed with the
// engine's pixels, its keyboard, pointer and input-method events translated.
#include "platform/sdl/sdl_dialog_window.h"

#include <algorithm>

#include "platform/sdl/sdl_keys.h"

namespace tamsel::sdl {
namespace {

// Far more than a player produces while answering; beyond it pointer movement and
// the like are dropped rather than kept without bound.
constexpr size_t kDeferredLimit = 4096;

SdlDialog& dialog(Platform& p) { return data(p).dialog; }

// With no dialog open this is false for each id, including the 0 that windowIdOf gives for events
// without a window.
bool isDialogEvent(Platform& p, Uint32 windowId) {
  return dialog(p).window && SDL_GetWindowID(dialog(p).window) == windowId;
}

int modifiersOf(Uint16 mod) {
  return ((mod & KMOD_ALT) ? kKeyAltHeld : 0) | ((mod & KMOD_CTRL) ? kKeyCtrlHeld : 0) |
         ((mod & KMOD_SHIFT) ? kDialogShiftHeld : 0);
}

// Translates an event of the dialog window; false for one the dialog ignores.
bool translate(const SDL_Event& e, DialogEvent& out) {
  // waitDialogEvent may call this several times with the same out, so what an ignored event left
  // there is wiped first.
  out = DialogEvent{};
  switch (e.type) {
    case SDL_KEYDOWN:
      out.kind = DialogEventKind::Key;
      out.key = virtualKeyOf(e.key.keysym.scancode, e.key.keysym.sym, (e.key.keysym.mod & KMOD_NUM) != 0);
      out.modifiers = modifiersOf(e.key.keysym.mod);
      // A key without a virtual key code is ignored here; text it types still arrives on its own
      // as SDL_TEXTINPUT.
      return out.key != 0;
    case SDL_TEXTINPUT:
      out.kind = DialogEventKind::Text;
      out.textUtf8 = e.text.text;
      return true;
    case SDL_TEXTEDITING:
      out.kind = DialogEventKind::Composition;
      out.textUtf8 = e.edit.text;
      return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (e.button.button != SDL_BUTTON_LEFT) return false;
      out.kind = e.type == SDL_MOUSEBUTTONDOWN ? DialogEventKind::PointerDown : DialogEventKind::PointerUp;
      out.x = e.button.x;
      out.y = e.button.y;
      return true;
    case SDL_MOUSEMOTION:
      out.kind = DialogEventKind::PointerMoved;
      out.x = e.motion.x;
      out.y = e.motion.y;
      return true;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) out.kind = DialogEventKind::Close;
      else if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SHOWN)
        out.kind = DialogEventKind::Exposed;
      else return false;
      return true;
    default: return false;
  }
}

// Events not listed, such as SDL_QUIT or joystick changes, give 0, which is no window's id in SDL,
// so waitDialogEvent defers them. SDL_KEYUP is listed although translate ignores it: the dialog's
// own key releases end here and are not handed on to the other windows.
Uint32 windowIdOf(const SDL_Event& e) {
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: return e.key.windowID;
    case SDL_TEXTINPUT: return e.text.windowID;
    case SDL_TEXTEDITING: return e.edit.windowID;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: return e.button.windowID;
    case SDL_MOUSEMOTION: return e.motion.windowID;
    case SDL_MOUSEWHEEL: return e.wheel.windowID;
    case SDL_WINDOWEVENT: return e.window.windowID;
    default: return 0;
  }
}

}  // namespace

// One dialog can be open at a time: a second request fails and leaves the first as it is. When the
// window or its renderer cannot be made, nothing stays open and the text input state is not yet
// touched.
bool openDialogWindow(Platform& p, const DialogWindowRequest& request) {
  SdlDialog& d = dialog(p);
  if (d.window) return false;
  int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
  if (SDL_Window* owner = sdlWindow(p, request.ownerWindow)) {
    int ox, oy, ow, oh;
    SDL_GetWindowPosition(owner, &ox, &oy);
    SDL_GetWindowSize(owner, &ow, &oh);
    // Centres the dialog over its owner: an owner at 100 that is 800 wide and a dialog 300 wide
    // give 100 + (800 - 300) / 2 = 350. Without an owner SDL centres it on the screen.
    x = ox + (ow - request.width) / 2;
    y = oy + (oh - request.height) / 2;
  }
  d.window = SDL_CreateWindow(request.titleUtf8.c_str(), x, y, std::max(request.width, 1),
                              std::max(request.height, 1), SDL_WINDOW_ALWAYS_ON_TOP | SDL_WINDOW_SKIP_TASKBAR);
  if (!d.window) return false;
  d.renderer = SDL_CreateRenderer(d.window, -1, 0);
  if (!d.renderer) d.renderer = SDL_CreateRenderer(d.window, -1, SDL_RENDERER_SOFTWARE);
  if (!d.renderer) {
    SDL_DestroyWindow(d.window);
    d.window = nullptr;
    return false;
  }
  if (SDL_Window* owner = sdlWindow(p, request.ownerWindow)) SDL_SetWindowModalFor(d.window, owner);
  // Has to be read before the stop below, because closeDialogWindow restores this state. Text
  // input then stays off until setDialogTextArea gives a field.
  d.textInputWasActive = SDL_IsTextInputActive();
  SDL_StopTextInput();
  SDL_RaiseWindow(d.window);
  return true;
}

void presentDialogWindow(Platform& p, const uint32_t* pixels, int width, int height) {
  SdlDialog& d = dialog(p);
  if (!d.renderer || width <= 0 || height <= 0) return;
  // The texture is kept between frames and made anew when the frame size changes.
  if (!d.texture || d.textureWidth != width || d.textureHeight != height) {
    if (d.texture) SDL_DestroyTexture(d.texture);
    d.texture = SDL_CreateTexture(d.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
    d.textureWidth = width;
    d.textureHeight = height;
  }
  if (!d.texture) return;
  // The pitch is in bytes and the rows must be packed: 300 pixels of four bytes make 1200.
  SDL_UpdateTexture(d.texture, nullptr, pixels, width * 4);
  SDL_RenderClear(d.renderer);
  SDL_RenderCopy(d.renderer, d.texture, nullptr, nullptr);
  SDL_RenderPresent(d.renderer);
}

bool waitDialogEvent(Platform& p, DialogEvent& out, int timeoutMs) {
  SdlDialog& d = dialog(p);
  const Uint32 start = SDL_GetTicks();
  for (;;) {
    // The unsigned subtraction stays right when the tick counter wraps. Events of other windows do
    // not restart the wait: of 100 ms with 30 gone, 70 are left.
    const int left = timeoutMs - static_cast<int>(SDL_GetTicks() - start);
    SDL_Event e;
    if (!SDL_WaitEventTimeout(&e, std::max(left, 0))) return false;
    // Text events carry the focused window; while the dialog is open that is it.
    const bool ours = isDialogEvent(p, windowIdOf(e)) ||
                      ((e.type == SDL_TEXTINPUT || e.type == SDL_TEXTEDITING) && windowIdOf(e) == 0);
    if (ours) {
      if (translate(e, out)) return true;
    } else if (d.deferred.size() < kDeferredLimit) {
      d.deferred.push_back(e);
    }
    // Once the time is up the call ends after the event just handled, even if more are queued.
    // With a timeout of 0 it therefore takes at most one event from the queue.
    if (left <= 0) return false;
  }
}

void setDialogTextArea(Platform&, int x, int y, int width, int height) {
  // A width of zero or less means that no text field has the focus.
  if (width <= 0) {
    SDL_StopTextInput();
    return;
  }
  SDL_Rect area{x, y, width, height};
  SDL_SetTextInputRect(&area);
  SDL_StartTextInput();
}

void closeDialogWindow(Platform& p) {
  SdlDialog& d = dialog(p);
  // Texture, renderer and window go in this order, as each was made from the next.
  if (d.texture) SDL_DestroyTexture(d.texture);
  if (d.renderer) SDL_DestroyRenderer(d.renderer);
  if (d.window) SDL_DestroyWindow(d.window);
  d.texture = nullptr;
  d.renderer = nullptr;
  d.window = nullptr;
  d.textureWidth = d.textureHeight = 0;
  if (d.textInputWasActive) SDL_StartTextInput();
  else SDL_StopTextInput();
  // What the other windows were sent meanwhile is theirs again, in order.
  for (SDL_Event& e : d.deferred) SDL_PushEvent(&e);
  d.deferred.clear();
}

}  // namespace tamsel::sdl
