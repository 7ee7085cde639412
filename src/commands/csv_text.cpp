/*
 * Counts a line's fields with the same splitter that reads them.
 */
#include "commands/csv_text.h"

namespace tamsel {

size_t csvFieldCount(std::string_view line) {
  size_t count = 0;
  forEachCsvField(line, [&](std::string_view) {
    ++count;
    return true;
  });
  return count;
}

}  // namespace tamsel
