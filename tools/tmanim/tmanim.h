#pragma once
// The frame-file tool's commands. Each returns the program's exit status and prints
// its own messages, naming every layer it passed through ("create a.tma: b.png:
// cannot be decoded").

#include <string>
#include <vector>

#include "tool_support.h"

namespace tamsel::tmanim {

int createCommand(const std::vector<std::string>& args);
int listCommand(const std::vector<std::string>& args);
int extractCommand(const std::vector<std::string>& args);

inline void complain(const std::string& text) { tools::complain("tmanim", text); }

}  // namespace tamsel::tmanim
