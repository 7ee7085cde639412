#pragma once
// The message texts built into the engine. They cover the codes that can occur
// before or while the game's own texts are read, and they win over the game's
// texts for the same codes.

#include <cstdint>
#include <string>

#include "shared/message_codes.h"

namespace tamsel {


// Shift-JIS built-in text for `code`, or null when the code has none.
const std::string* builtinText(uint32_t code);

// Shift-JIS text shown for a code that has no text anywhere.
const std::string& missingText();

// The licence notice in UTF-8 (also printed by --info).
const char* licenceNoticeUtf8();

}  // namespace tamsel
