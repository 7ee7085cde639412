#pragma once
// The engine-drawn dialog window: a plain desktop dialog (panel, prompt text,
// buttons, a text field) drawn with the glyph library into a window of its own and
// run modally with keyboard and mouse. Used by app/dialogs.h on a desktop.

#include <string>
#include <vector>

#include "app/dialogs.h"

namespace tamsel {

// Shows the question until a button is chosen; false (nothing shown) when the
// dialog cannot be drawn here: no font, no window.
bool runQuestionWindow(Runtime& rt, const MessageBoxRequest& request, const std::vector<MessageBoxButton>& buttons,
                       int& chosenId);

// Shows the text-input dialog until OK; false when it cannot be shown.
bool runTextInputWindow(Runtime& rt, const TextInputRequest& request, std::string& answerUtf8);

}  // namespace tamsel
