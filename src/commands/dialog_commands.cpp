/*
 * Lets a script use the clipboard and ask the player something through a message box or a
 * text-input dialog. Each handler decodes its arguments first and then picks them out by
 * descriptor. Script text is CP932 and the dialogs take UTF-8, so texts are converted on the way
 * out and back. The dialog paths resolve their result variables before anything is shown and hold
 * framesSuspended only while the dialog is open. Once the program is stopping, they return -1.
 */
#include "commands/dialog_commands.h"

#include <cstdint>
#include <cstdio>
#include <string>

#include "app/dialogs.h"
#include "app/runtime.h"
#include "commands/arguments.h"
#include "platform/text_encoding.h"
#include "shared/command_ids.h"
#include "shared/sjis.h"
#include "shared/engine_texts.h"

namespace tamsel {
namespace {

constexpr size_t kClipboardLimit = 1024;
// Applied twice: to the characters the dialog accepts, and after conversion to the bytes that are
// stored.
constexpr size_t kInputTextLimit = 4096;

// MSGBOX's descriptors.
enum : int {
  kBoxText = 0,
  kBoxCaption = 1,
  kBoxInitialText = 9,
  kBoxInputResult = 10,
  kBoxAnswer = 11,
  kBoxOkCancel = 13,
  kBoxYesNo = 14,
  kBoxYesNoCancel = 15,
  kBoxInput = 16,
  kBoxInputLimit = 17,
  kBoxDefaultButton = 18,
  kBoxIcon = 19,
};

// Answers the script reads.
constexpr int kAnswerOkOrYes = 1;
constexpr int kAnswerCancelOrNo = 2;
constexpr int kAnswerThirdCancel = 3;

// At most `limit` bytes of `text` without the bytes 0..31; a two-byte character
// that would not fit whole is left out with everything after it.
std::string clipboardPart(const std::string& text, size_t limit) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    const size_t length = sjisCharLength(text, i);
    // Only one-byte characters are tested, so the second half of a pair is never taken for a
    // control byte. Without the cast, a signed char would make bytes from 128 up negative and drop
    // them too.
    if (length == 1 && static_cast<uint8_t>(text[i]) < 32) {
      ++i;
      continue;
    }
    // Dropped control bytes do not count towards the limit. With limit 3, "ab" and then a two-byte
    // character gives 2 + 2 > 3, so the result is "ab".
    if (out.size() + length > limit) break;
    out.append(text, i, length);
    i += length;
  }
  return out;
}

// The largest set is tested first, so it wins when a script gives several switches. The list is
// never empty, which lets commandMsgBox fall back to button 0.
std::vector<MessageBoxButton> boxButtons(Runtime& rt) {
  const Language language = rt.app.language;
  const char* kOk = engineText(EngineText::ButtonOk, language);
  const char* kCancel = engineText(EngineText::ButtonCancel, language);
  const char* kYes = engineText(EngineText::ButtonYes, language);
  const char* kNo = engineText(EngineText::ButtonNo, language);
  if (hasArgument(rt, kBoxYesNoCancel)) {
    return {{kAnswerOkOrYes, kYes, false, false},
            {kAnswerCancelOrNo, kNo, false, false},
            {kAnswerThirdCancel, kCancel, false, true}};
  }
  if (hasArgument(rt, kBoxYesNo)) return {{kAnswerOkOrYes, kYes, false, false}, {kAnswerCancelOrNo, kNo, false, true}};
  if (hasArgument(rt, kBoxOkCancel)) {
    return {{kAnswerOkOrYes, kOk, false, false}, {kAnswerCancelOrNo, kCancel, false, true}};
  }
  return {{kAnswerOkOrYes, kOk, false, true}};
}

MessageBoxIcon boxIcon(int64_t value) {
  switch (value) {
    case 1: return MessageBoxIcon::Information;
    case 2: return MessageBoxIcon::Question;
    case 3: return MessageBoxIcon::Warning;
    case 4: return MessageBoxIcon::Error;
    default: return MessageBoxIcon::None;
  }
}

// The integer of a present argument whatever its kind; false when the program stops.
bool numberOf(Runtime& rt, int descriptor, int64_t& value) {
  // Overwrites whatever the caller had, so a caller's default survives only when it skips this
  // call for an absent argument.
  value = 0;
  return readIntegerOfAnyKind(rt, descriptor, value);
}

int askForInput(Runtime& rt) {
  TextInputRequest request;
  request.titleUtf8 = cp932ToUtf8(argumentText(rt, kBoxText));
  request.promptUtf8 = cp932ToUtf8(argumentText(rt, kBoxCaption));
  request.initialUtf8 = cp932ToUtf8(argumentText(rt, kBoxInitialText));
  int64_t limit = 0;
  if (hasArgument(rt, kBoxInputLimit) && !numberOf(rt, kBoxInputLimit, limit)) return -1;
  // Clamped while still 64 bits wide, so the cast to int cannot overflow: 5000 becomes 4096, and
  // -3 becomes 0.
  request.maxCharacters = limit > 0 ? static_cast<int>(std::min<int64_t>(limit, kInputTextLimit)) : 0;
  // Both variables are resolved before the dialog opens, so a bad reference ends the command
  // before the player has typed anything.
  const VariableRef textTarget = argumentReference(rt, kBoxInputResult);
  const VariableRef answerTarget = argumentReference(rt, kBoxAnswer);
  if (rt.app.stop) return -1;
  std::string answer;
  rt.app.framesSuspended = true;
  const bool shown = askForText(rt, request, answer);
  rt.app.framesSuspended = false;
  // Neither variable is written in this case.
  if (!shown) return -1;
  if (!platformHasDisplay(rt.platform)) {
    std::fprintf(stderr, "tamsel: text input \"%s\": %s -> \"%s\"\n", request.titleUtf8.c_str(),
                 request.promptUtf8.c_str(), answer.c_str());
  }
  std::string text = utf8ToCp932(answer);
  // The dialog's limit counts characters, this one bytes: 3000 two-byte characters are 6000 bytes
  // and are cut to 2048 characters.
  if (text.size() > kInputTextLimit) text = clipboardPart(text, kInputTextLimit);
  if (hasArgument(rt, kBoxInputResult)) storeResultText(rt, textTarget, text);
  if (hasArgument(rt, kBoxAnswer) && !rt.app.stop) storeResultInteger(rt, answerTarget, 1);
  return rt.app.stop ? -1 : 0;
}

}  // namespace

int commandClipSet(Runtime& rt) {
  if (readArguments(rt, kCommandClipSet) != 0) return -1;
  if (!hasArgument(rt, 0) || !hasArgument(rt, 1)) return 0;
  rt.platform.backend->dialogs->setClipboardText(rt.platform, cp932ToUtf8(argumentText(rt, 1)));
  return 0;
}

int commandClipGet(Runtime& rt) {
  if (readArguments(rt, kCommandClipGet) != 0) return -1;
  if (!hasArgument(rt, 0)) return 0;
  std::string utf8;
  if (!rt.platform.backend->dialogs->clipboardText(rt.platform, utf8)) return -1;
  const VariableRef target = argumentReference(rt, 1);
  if (rt.app.stop) return -1;
  if (!hasArgument(rt, 1)) return 0;
  // The cut comes after the conversion, so the limit counts CP932 bytes and room is left for 512
  // two-byte characters.
  storeResultText(rt, target, clipboardPart(utf8ToCp932(utf8), kClipboardLimit));
  return rt.app.stop ? -1 : 0;
}

int commandMsgBox(Runtime& rt) {
  if (readArguments(rt, kCommandMsgBox) != 0) return -1;
  // The input switch overrides the button switches. Descriptors 0 and 1 also trade places there: 0
  // is the title and 1 the prompt.
  if (hasArgument(rt, kBoxInput)) return askForInput(rt);
  MessageBoxRequest request;
  request.textUtf8 = cp932ToUtf8(argumentText(rt, kBoxText));
  request.titleUtf8 = cp932ToUtf8(argumentText(rt, kBoxCaption));
  request.buttons = boxButtons(rt);
  request.ownerWindow = 0;
  int64_t value = 1;
  if (hasArgument(rt, kBoxDefaultButton) && !numberOf(rt, kBoxDefaultButton, value)) return -1;
  // The script counts buttons from 1. With two buttons, 2 selects index 1, while 0 or 3 falls back
  // to the first button.
  const size_t defaultIndex = value >= 1 && static_cast<size_t>(value) <= request.buttons.size() ? value - 1 : 0;
  request.buttons[defaultIndex].isDefault = true;
  if (hasArgument(rt, kBoxIcon)) {
    if (!numberOf(rt, kBoxIcon, value)) return -1;
    request.icon = boxIcon(value);
  }
  const VariableRef target = argumentReference(rt, kBoxAnswer);
  if (rt.app.stop) return -1;
  rt.app.framesSuspended = true;
  const int answer = askQuestion(rt, request);
  rt.app.framesSuspended = false;
  if (!platformHasDisplay(rt.platform)) {
    std::fprintf(stderr, "tamsel: message box \"%s\": %s -> %d\n", request.titleUtf8.c_str(),
                 request.textUtf8.c_str(), answer);
  }
  if (hasArgument(rt, kBoxAnswer)) storeResultInteger(rt, target, answer);
  return rt.app.stop ? -1 : 0;
}

}  // namespace tamsel
