#pragma once
// What the desktop does with documents: opening them with the program the player
// chose for their kind, and telling which program that is (xdg-open, xdg-mime and
// the desktop entries of the XDG data folders).

#include <string>
#include <vector>

#include "platform/process.h"

namespace tamsel {

// The command that opens `target` (a file path or a URL) with its program:
// argv for startChild or startDetached; empty when the desktop has no opener.
std::vector<std::string> openerCommand(const std::string& target);

// The path of the program that opens files like `fileUtf8`; "" when the desktop
// does not tell (no xdg-mime, no default, a folder).
std::string associatedProgram(const std::string& fileUtf8);

}  // namespace tamsel
