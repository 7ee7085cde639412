#pragma once
// Handlers of the desktop commands that talk to the player or the clipboard:
//   CLIPSET (5)   0 switch, 1 text: the text goes on the clipboard
//   CLIPGET (6)   0 switch, 1 result variable: the clipboard's text (at most 1024
//                 bytes, control bytes dropped); a clipboard without text leaves the
//                 variable alone and the task continues next frame
//   MSGBOX (10)   0 text, 1 caption, 13..15 OK/Cancel, Yes/No, Yes/No/Cancel,
//                 18 default button 1..3, 19 icon 1..4, 11 answer variable (1 OK or
//                 Yes, 2 Cancel or No, 3 Cancel of three buttons); with 16 the
//                 text-input dialog instead: 0 caption, 1 prompt, 9 initial text,
//                 17 length limit, 10 text variable, 11 gets 1
// Each returns 0, or -1 after a reported error or to end the task's turn.

namespace tamsel {

struct Runtime;

int commandClipSet(Runtime& rt);
int commandClipGet(Runtime& rt);
int commandMsgBox(Runtime& rt);

}  // namespace tamsel
