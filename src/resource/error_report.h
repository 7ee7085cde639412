#pragma once
// Reporting errors by message code. A message is the code's text (the game's own
// from "tmbin\tme.tbn", or a built-in one), formatted with the caller's arguments
// and, for the "At" variants, preceded by the script file and line of the running
// command. Every message is written to stderr as "tamsel: error CODE text"; the
// first of a run is also shown in the error dialog. A fatal message sets the stop
// flag, and the program ends at the next check.
//
// Report once, where the fault is found; callers only pass the failure on.

#include <cstdint>
#include <string>
#include <string_view>

#include "shared/text_format.h"

namespace tamsel {

struct Runtime;

// Shift-JIS text for `code`: a built-in text wins, then the game's text, then the
// text for codes without one.
const std::string& messageText(const Runtime& rt, uint32_t code);

void reportMessage(Runtime& rt, uint32_t code, bool fatal, bool withLocation, bool withArguments,
                   const FormatArg* args, size_t count);

template <typename... Args>
void reportAt(Runtime& rt, uint32_t code, bool fatal, const Args&... args) {
  const FormatArg list[] = {FormatArg(args)..., FormatArg(0)};
  reportMessage(rt, code, fatal, true, true, list, sizeof...(Args));
}

template <typename... Args>
void report(Runtime& rt, uint32_t code, bool fatal, const Args&... args) {
  const FormatArg list[] = {FormatArg(args)..., FormatArg(0)};
  reportMessage(rt, code, fatal, false, true, list, sizeof...(Args));
}

inline void reportAtPlain(Runtime& rt, uint32_t code, bool fatal) {
  reportMessage(rt, code, fatal, true, false, nullptr, 0);
}

inline void reportPlain(Runtime& rt, uint32_t code, bool fatal) {
  reportMessage(rt, code, fatal, false, false, nullptr, 0);
}

// A plain message box with a fixed text (UTF-8), not a coded message; also written
// to stderr as "tamsel: TITLE: text".
void showPlainMessage(Runtime& rt, std::string_view titleUtf8, std::string_view textUtf8);

// Frequently used: 100010 "out of memory", fatal.
void reportOutOfMemory(Runtime& rt);

}  // namespace tamsel
