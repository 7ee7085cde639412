#include "commands/csv_text.h"

namespace tamsel {

std::vector<std::string_view> csvLines(std::string_view data) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  for (size_t i = 0; i < data.size(); ++i) {
    if (data[i] != '\r' && data[i] != '\n') continue;
    lines.push_back(data.substr(start, i - start));
    if (data[i] == '\r' && i + 1 < data.size() && data[i + 1] == '\n') ++i;
    start = i + 1;
  }
  lines.push_back(data.substr(start));
  return lines;
}

size_t csvFieldCount(std::string_view line) {
  size_t count = 0;
  forEachCsvField(line, [&](std::string_view) {
    ++count;
    return true;
  });
  return count;
}

}  // namespace tamsel
