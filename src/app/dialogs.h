#pragma once
// The engine's questions to the player: message boxes with buttons and the
// text-input dialog. Every engine question goes through here, so that one rule
// decides how it is asked:
//   1. an answer given ahead by scripted input (--input "answer" lines) is taken;
//   2. on a desktop, the dialog is drawn by the engine in a window of its own with
//      the glyph library (Japanese text everywhere, IME input in the text field);
//   3. otherwise the backend's own box: SDL's message box where no font can be
//      loaded (no text input there: the text dialog then cannot be shown), the
//      default answer on a headless run (the text it was opened with for the
//      text dialog).
// The callers keep frames from running while a dialog is open.

#include <cstdint>
#include <string>

#include "platform/area_dialogs.h"

namespace tamsel {

struct Runtime;

// Asks the question; returns the id of the chosen button (the default button's
// when nobody can answer).
int askQuestion(Runtime& rt, const MessageBoxRequest& request);

struct TextInputRequest {
  std::string titleUtf8;
  std::string promptUtf8;
  std::string initialUtf8;   // the field's text when the dialog opens
  int maxCharacters = 0;     // 0: no limit
  int ownerWindow = 0;
};

// Asks for a line of text; true with `answerUtf8` once the player confirmed it,
// false when no dialog could be shown.
bool askForText(Runtime& rt, const TextInputRequest& request, std::string& answerUtf8);

}  // namespace tamsel
