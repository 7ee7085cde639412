/*
 * Answers the engine's questions by trying sources in a fixed order: a scripted answer, then a
 * window drawn by the engine, then a fallback. askQuestion falls back to the backend's box, also
 * when its window fails; askForText without a display returns the initial text.
 */
#include "app/dialogs.h"

#include "app/runtime.h"
#include "display/dialog_window.h"

namespace tamsel {
namespace {

// The first waiting answer of the wanted kind, taken from the queue.
bool takeScriptedAnswer(Runtime& rt, bool text, DialogAnswer& answer) {
  auto& queue = rt.app.dialogAnswers;
  for (auto it = queue.begin(); it != queue.end(); ++it) {
    if (it->isText != text) continue;
    answer = *it;
    // Erasing invalidates the iterator, so the loop must end here. Skipped answers of the other
    // kind keep their order.
    queue.erase(it);
    return true;
  }
  return false;
}

std::vector<MessageBoxButton> buttonsOf(const MessageBoxRequest& request) {
  if (!request.buttons.empty()) return request.buttons;
  return {{1, "OK", true, true}};
}

}  // namespace

int askQuestion(Runtime& rt, const MessageBoxRequest& request) {
  const std::vector<MessageBoxButton> buttons = buttonsOf(request);
  DialogAnswer scripted;
  if (takeScriptedAnswer(rt, false, scripted)) {
    // Scripted buttons count from 1: of three buttons, 2 picks the second, while 0 or 4 picks the
    // last. buttonsOf never returns an empty list, so back() is valid.
    const size_t position = static_cast<size_t>(scripted.button);
    const MessageBoxButton& chosen =
        position >= 1 && position <= buttons.size() ? buttons[position - 1] : buttons.back();
    return chosen.id;
  }
  if (platformHasDisplay(rt.platform)) {
    int chosen = 0;
    if (runQuestionWindow(rt, request, buttons, chosen)) return chosen;
  }
  return rt.platform.backend->dialogs->showMessageBox(rt.platform, request);
}

bool askForText(Runtime& rt, const TextInputRequest& request, std::string& answerUtf8) {
  DialogAnswer scripted;
  if (takeScriptedAnswer(rt, true, scripted)) {
    answerUtf8 = scripted.textUtf8;
    return true;
  }
  if (!platformHasDisplay(rt.platform)) {
    answerUtf8 = request.initialUtf8;
    return true;
  }
  return runTextInputWindow(rt, request, answerUtf8);
}

}  // namespace tamsel
