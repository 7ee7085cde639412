#pragma once
// The error texts the assembler writes into "tmbin\tme.tbn" unless a game says
// otherwise: one for every message code the engine reports from that file, with
// the arguments each message is given, in order.

#include <vector>

#include "script/compiled_files.h"

namespace tamsel::tmasm {

// Codes and texts (Shift-JIS, here plain ASCII) in table order.
const std::vector<ErrorTextEntry>& defaultErrorTexts();

}  // namespace tamsel::tmasm
