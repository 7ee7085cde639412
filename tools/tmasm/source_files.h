#pragma once
// Reading the assembler's source files from disk.

#include <string>
#include <vector>

#include "assembler.h"

namespace tamsel::tmasm {

// Reads each file as UTF-8 text (a leading byte-order mark dropped), named by its
// path. False after telling the person on stderr which file could not be read.
bool readSourceFiles(const std::vector<std::string>& paths, std::vector<SourceFile>& sources);

}  // namespace tamsel::tmasm
