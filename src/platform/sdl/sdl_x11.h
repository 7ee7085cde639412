#pragma once
// What SDL does not do on an X server without a window manager: nobody answers its
// full-screen and size requests there, so the backend places such windows itself.

#include <SDL.h>

namespace tamsel {

// True when the window lives on an X server where no window manager runs.
bool x11WithoutWindowManager(SDL_Window* window);

// Moves and resizes the window directly on the X server; false when it is not an
// X11 window.
bool x11PlaceWindow(SDL_Window* window, int x, int y, int width, int height);

// The desktop's Xft.dpi resource on the window's X server; 0 when not set or not X11.
double x11ResourceDpi(SDL_Window* window);

// The window's position on the screen and its size as the X server has them.
bool x11WindowGeometry(SDL_Window* window, int& x, int& y, int& width, int& height);

}  // namespace tamsel
