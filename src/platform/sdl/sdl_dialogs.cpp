/*
 * Answers the engine's requests for message boxes and the clipboard with SDL's own calls, and puts
 * them in one table with the functions of the engine-drawn dialog window. A message box blocks
 * until it is answered and gives back the id of a button. If SDL cannot show it, an answer is
 * chosen from the request, so the caller gets an id either way.
 */
#include "platform/sdl/sdl_dialog_window.h"
#include "platform/sdl/sdl_state.h"

namespace tamsel::sdl {
namespace {

int showMessageBox(Platform& p, const MessageBoxRequest& request) {
  std::vector<SDL_MessageBoxButtonData> buttons;
  if (request.buttons.empty()) {
    // A request without buttons gets a single OK with id 1 that answers both Return and Escape.
    // The list is thus never empty, which buttons.back() below relies on.
    buttons.push_back({SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 1, "OK"});
  }
  for (const MessageBoxButton& b : request.buttons) {
    Uint32 flags = 0;
    if (b.isDefault) flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
    if (b.isEscape) flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    // SDL gets a pointer into the request's string, so the request must outlive the box.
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
  // SDL leaves -1 here when the box is closed without a button.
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

bool setClipboardText(Platform&, const std::string& text) { return SDL_SetClipboardText(text.c_str()) == 0; }

bool clipboardText(Platform&, std::string& text) {
  // SDL answers "" both for an empty clipboard and for one that holds no text.
  if (!SDL_HasClipboardText()) return false;
  char* got = SDL_GetClipboardText();
  if (!got) return false;
  text = got;
  // The string belongs to SDL's allocator, so it is copied first and then released with SDL_free.
  SDL_free(got);
  return !text.empty();
}

}  // namespace

const DialogArea kDialogs = {
    .showMessageBox = showMessageBox,
    .setClipboardText = setClipboardText,
    .clipboardText = clipboardText,
    .openDialogWindow = openDialogWindow,
    .presentDialogWindow = presentDialogWindow,
    .waitDialogEvent = waitDialogEvent,
    .setDialogTextArea = setDialogTextArea,
    .closeDialogWindow = closeDialogWindow,
};

}  // namespace tamsel::sdl
