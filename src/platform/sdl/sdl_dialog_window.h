#pragma once
// The dialog window's entries of the SDL dialogs area.

#include "platform/sdl/sdl_state.h"

namespace tamsel::sdl {

bool openDialogWindow(Platform& p, const DialogWindowRequest& request);
void presentDialogWindow(Platform& p, const uint32_t* pixels, int width, int height);
bool waitDialogEvent(Platform& p, DialogEvent& out, int timeoutMs);
void setDialogTextArea(Platform& p, int x, int y, int width, int height);
void closeDialogWindow(Platform& p);

}  // namespace tamsel::sdl
