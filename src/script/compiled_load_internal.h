#pragma once
// Shared by the compiled-file loaders.

#include <string>
#include <string_view>

namespace tamsel {

struct Runtime;

// Writes the problem to stderr and reports 104010 (fatal) with the file's name.
void reportDamagedFile(Runtime& rt, std::string_view name, const std::string& problem);

}  // namespace tamsel
