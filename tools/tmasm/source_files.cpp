/*
 * Loads source files into memory in the order given, stopping at the first that cannot be read.
 */
#include "source_files.h"

#include "tool_support.h"

namespace tamsel::tmasm {

// Appends to sources, so after a failure the files read before it are still there.
bool readSourceFiles(const std::vector<std::string>& paths, std::vector<SourceFile>& sources) {
  for (const std::string& path : paths) {
    SourceFile source{path, {}};
    std::vector<uint8_t> bytes;
    std::string error;
    if (!tools::readWholeFile(path, bytes, error)) {
      tools::complain("tmasm", path + ": " + error);
      return false;
    }
    source.text.assign(bytes.begin(), bytes.end());
    // A text shorter than three bytes simply compares unequal.
    if (source.text.compare(0, 3, "\xEF\xBB\xBF") == 0) source.text.erase(0, 3);
    sources.push_back(std::move(source));
  }
  return true;
}

}  // namespace tamsel::tmasm
