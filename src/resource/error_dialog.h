#pragma once
// The modal error dialog: the first message of a run, with a button that opens the
// failing script in the author's editor when debug mode is on.

#include <string>

namespace tamsel {

struct Runtime;

// Shows `messageCp932` unless a message was already shown this run.
void showErrorDialog(Runtime& rt, const std::string& messageCp932);

// Opens the script file (Shift-JIS name relative to the game folder) at `line` in the
// editor named by $VISUAL or $EDITOR, else in the desktop's associated program.
bool openScriptInEditor(Runtime& rt, const std::string& scriptFileCp932, int line);

}  // namespace tamsel
