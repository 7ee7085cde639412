/*
 * Turns a message code into finished text and passes it to the run's history, stderr and the error
 * dialog, in that order. The text is looked up and formatted first, then given its location prefix
 * if one is wanted, and the stop flags are set before anything is output. The location, history
 * and shown-once state live in rt.errors. Plain messages skip codes and history and go straight to
 * stderr and a message box.
 */
#include "resource/error_report.h"

#include <cstdio>

#include "app/dialogs.h"
#include "app/runtime.h"
#include "platform/text_encoding.h"
#include "resource/builtin_texts.h"
#include "resource/error_dialog.h"

namespace tamsel {
namespace {

// Bounds the memory used by a run that keeps reporting; later messages still reach stderr.
constexpr size_t kReportHistoryLimit = 256;

// One stderr line per message: line breaks become spaces.
void writeStderrLine(uint32_t code, const std::string& textCp932) {
  std::string line = cp932ToUtf8(textCp932);
  std::string flat;
  flat.reserve(line.size());
  bool lastWasBreak = false;
  for (char c : line) {
    if (c == '\n' || c == '\r') {
      // A run of breaks gives one space and leading breaks give none, so "\r\nA\r\n\r\nB\n" ends
      // up as "A B" once the trailing space is trimmed.
      if (!lastWasBreak && !flat.empty()) flat += ' ';
      lastWasBreak = true;
      continue;
    }
    lastWasBreak = false;
    flat += c;
  }
  while (!flat.empty() && flat.back() == ' ') flat.pop_back();
  std::fprintf(stderr, "tamsel: error %u %s\n", code, flat.c_str());
  std::fflush(stderr);
}

}  // namespace

// The result refers into the built-in table or into rt.errors.fileTexts, so in the latter case it
// lasts only while that list is unchanged. When the list holds a code twice, the first entry wins.
const std::string& messageText(const Runtime& rt, uint32_t code) {
  if (const std::string* builtin = builtinText(code, rt.app.language)) return *builtin;
  for (const ErrorText& entry : rt.errors.fileTexts) {
    if (entry.code == code) return entry.text;
  }
  return engineTextCp932(EngineText::MissingMessage, rt.app.language);
}

// Without `withArguments` the formatter gets a null list and a count of 0, whatever the caller
// passed. The function returns normally even for a fatal message, so the caller still has to give
// up its own work.
void reportMessage(Runtime& rt, uint32_t code, bool fatal, bool withLocation, bool withArguments,
                   const FormatArg* args, size_t count) {
  ErrorState& errors = rt.errors;
  // The arguments are formatted into the text alone, before the location is added:
  // a script file name is data, never part of the format.
  const std::string body = formatText(messageText(rt, code), withArguments ? args : nullptr,
                                      withArguments ? count : 0);
  std::string message;
  if (withLocation) {
    // Reset before the hook is asked, so that a failed look-up cannot leave an earlier message's
    // place behind for the dialog's editor button. Messages that want no location leave the stored
    // one alone.
    errors.lastLocationFile = "none";
    errors.lastLocationLine = 1;
    errors.lastLocationKnown = false;
    std::string file;
    int32_t line = 0;
    if (errors.location && errors.location(rt, file, line)) {
      const Language language = rt.app.language;
      message = engineTextCp932(EngineText::LocationFile, language);
      message += file;
      message += formatText(engineTextCp932(EngineText::LocationLine, language), {line});
      message += engineTextCp932(EngineText::LocationText, language);
      errors.lastLocationFile = file;
      errors.lastLocationLine = line;
      errors.lastLocationKnown = true;
    }
  }
  message += body;

  // A non-fatal message never clears a stop that an earlier fatal one requested.
  if (fatal) {
    rt.app.stop = true;
    rt.app.fatalErrorSeen = true;
  }
  if (errors.reported.size() < kReportHistoryLimit) errors.reported.push_back({code, fatal, message});
  writeStderrLine(code, message);
  // Last because the dialog can wait for the user; by now the stop flags, the history entry and
  // the stderr line are in place.
  showErrorDialog(rt, message);
}

void showPlainMessage(Runtime& rt, std::string_view titleUtf8, std::string_view textUtf8) {
  // The views need not end in a null character, so their lengths are passed as precisions. An
  // empty title drops its colon too, leaving "tamsel: text".
  std::fprintf(stderr, "tamsel: %.*s%s%.*s\n", static_cast<int>(titleUtf8.size()), titleUtf8.data(),
               titleUtf8.empty() ? "" : ": ", static_cast<int>(textUtf8.size()), textUtf8.data());
  std::fflush(stderr);
  if (!rt.platform.backend) return;
  MessageBoxRequest request;
  request.titleUtf8 = std::string(titleUtf8);
  request.textUtf8 = std::string(textUtf8);
  askQuestion(rt, request);
}

void reportOutOfMemory(Runtime& rt) { reportPlain(rt, kOutOfMemoryCode, true); }

}  // namespace tamsel
