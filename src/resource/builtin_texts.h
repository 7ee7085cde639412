#pragma once
// The engine's own texts in Shift-JIS, as messages and dialogs use them, in the
// language chosen for the run. The coded ones cover the codes that can occur
// before or while the game's own texts are read, and they win over the game's
// texts for the same codes.

#include <cstdint>
#include <string>

#include "shared/engine_texts.h"
#include "shared/message_codes.h"

namespace tamsel {

// Built-in text for `code`, or null when the code has none.
const std::string* builtinText(uint32_t code, Language language);

const std::string& engineTextCp932(EngineText text, Language language);

// The licence notice in UTF-8 (also printed by --info).
std::string licenceNoticeUtf8(Language language);

}  // namespace tamsel
