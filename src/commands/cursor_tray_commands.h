#pragma once
// Handlers of the mouse-cursor and tray commands.
//   CURSORSET (55)  0 mode (0 hide, 1 automatic hiding, 2 show), 1 hide delay in ms,
//                   2..4 reveal on pointer movement, buttons, wheel, 5, 6 move the
//                   pointer to a logical x, y, 7 system shape (1..13, other: the
//                   arrow), 8, 9 hot spot and 10 layer of an image cursor
//   TRAYSET (82)    0 show (1) or remove, 1 tooltip, 2 icon layer (16 x 16), 3 the
//                   menu path of the tray menu
// The desktop here has no tray: TRAYSET keeps the state, the layer icon becomes the
// main window's icon and the tray menu opens over the main window on request.
// Each returns 0, or -1 after a reported error.

namespace tamsel {

struct Runtime;

int commandCursorSet(Runtime& rt);
int commandTraySet(Runtime& rt);

}  // namespace tamsel
