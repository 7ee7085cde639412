/*
 * Answers message boxes without showing them and keeps the clipboard in memory. Each request is
 * recorded, then answered from the queue that tests fill, else from its own buttons.
 */
#include "platform/headless/headless_state.h"

namespace tamsel::headless {
namespace {

int showMessageBox(Platform& p, const MessageBoxRequest& request) {
  // The engine has already written the text to stderr; here only the answer is chosen.
  HeadlessData& d = data(p);
  d.messageBoxes.push_back(request);
  if (!d.messageBoxAnswers.empty()) {
    const int answer = d.messageBoxAnswers.front();
    d.messageBoxAnswers.pop_front();
    return answer;
  }
  for (const MessageBoxButton& b : request.buttons) {
    if (b.isDefault) return b.id;
  }
  // Without a marked default the first button answers; a box with no buttons gives 1.
  return request.buttons.empty() ? 1 : request.buttons.front().id;
}

bool setClipboardText(Platform& p, const std::string& text) {
  data(p).clipboard = text;
  data(p).clipboardHasText = true;
  return true;
}

// When the clipboard holds no text, the caller's string is left as it was.
bool clipboardText(Platform& p, std::string& text) {
  if (!data(p).clipboardHasText) return false;
  text = data(p).clipboard;
  return true;
}

}  // namespace

const DialogArea kDialogs = {
    .showMessageBox = showMessageBox,
    .setClipboardText = setClipboardText,
    .clipboardText = clipboardText,
    .openDialogWindow = nullptr,
    .presentDialogWindow = nullptr,
    .waitDialogEvent = nullptr,
    .setDialogTextArea = nullptr,
    .closeDialogWindow = nullptr,
};

}  // namespace tamsel::headless
