#pragma once
// The message text and font commands: FONTSET, FONTGET (font_commands.cpp), MSGSET,
// MSGGET, TEXT, TEXTVALUE and MSGEND (message_commands.cpp). The display itself is
// message_step.h.

namespace tamsel {

struct Runtime;

int commandFontSet(Runtime& rt);
int commandFontGet(Runtime& rt);
int commandMsgSet(Runtime& rt);
int commandMsgGet(Runtime& rt);
int commandText(Runtime& rt);
int commandTextValue(Runtime& rt);
int commandMessageEnd(Runtime& rt);

}  // namespace tamsel
