#pragma once
// Creating, presenting and closing the engine's windows.

namespace tamsel {

struct Runtime;

// Opens the main window with the configured title and client size; 0, or -1 after
// the failure has been shown.
int createMainWindow(Runtime& rt);

// Chooses the presenter: the GPU one when the settings ask for it and it starts,
// else software presentation; 0, or -1 when the program must stop.
int startPresenter(Runtime& rt);

// Counts down the window-style timers once per frame.
void countDownWindowTimers(Runtime& rt);

// The menu strip shown at the top of a full-screen window.
void updateMenuStrip(Runtime& rt);

// Gives the desktop back its display mode after full screen.
void restoreDisplayMode(Runtime& rt);

// Shows the main window (after the first frame, when the configuration asks).
void showMainWindow(Runtime& rt);

// Puts each window's display layer on screen.
void presentWindows(Runtime& rt);

// Closes every window the engine opened.
void destroyWindows(Runtime& rt);

}  // namespace tamsel
