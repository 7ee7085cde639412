#pragma once
// Handlers of the window commands, on the main window (0) and sub-windows 1..3:
//   WINSET (88)   0 window; 7, 8 size; a new sub-window needs 1 (101320); 1 title,
//                 2 translucency, 3 shown, 4, 5 position, 6 z-order (0 top,
//                 1 topmost, 2 bottom, 3 behind the main window; 3 for the main
//                 window: 101310), 16, 17 minimize and maximize allowed, 18 close
//                 action (the main window 0..2, else 101310), 19, 20 flashing, 21
//                 display layer, 23 window shape layer, 24 drag layer (missing
//                 layers: 101250), 11 foreground, 13 screen mode, 14 minimize,
//                 15 maximize or restore
//   WINHIDE (89)  hides sub-window 0 (the main window: 101330)
//   WINGET (90)   0 window, 1 result variable, the first of selectors 2..17
// Each returns 0, or -1 after a reported error.

namespace tamsel {

struct Runtime;

int commandWinSet(Runtime& rt);
int commandWinHide(Runtime& rt);
int commandWinGet(Runtime& rt);

}  // namespace tamsel
