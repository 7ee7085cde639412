#pragma once
// Comma-separated text as the data-file commands read it.
//
// Lines end at CR LF, a lone CR or a lone LF; the text after the last line end is
// one more line, empty when the data ends with a line end. Fields are separated by
// commas outside double quotes and outside single quotes. Each quote character
// toggles its own state whatever the other's state is, and stays in the field's
// text: in 'a"b',c",d the first comma is inside the still open double quote and
// the second separates. Blanks and tabs before a field are skipped. A line without
// such a comma is one field, so an empty line is one empty field. Both data-file
// commands see the same lines and fields.

#include <cstddef>
#include <string_view>

namespace tamsel {

// Calls `line` for each line of `data` in order, until it returns false.
template <typename LineFunction>
void forEachCsvLine(std::string_view data, LineFunction&& line) {
  size_t start = 0;
  for (size_t i = 0; i < data.size(); ++i) {
    if (data[i] != '\r' && data[i] != '\n') continue;
    if (!line(data.substr(start, i - start))) return;
    if (data[i] == '\r' && i + 1 < data.size() && data[i + 1] == '\n') ++i;
    start = i + 1;
  }
  line(data.substr(start));
}

// Calls `field` for each field of `line` in order, until it returns false.
template <typename FieldFunction>
void forEachCsvField(std::string_view line, FieldFunction&& field) {
  size_t start = 0;
  bool inDouble = false, inSingle = false;
  for (size_t i = 0;; ++i) {
    const bool end = i == line.size();
    if (!end) {
      const char c = line[i];
      if (c == '"') inDouble = !inDouble;
      if (c == '\'') inSingle = !inSingle;
      if (c != ',' || inDouble || inSingle) continue;
    }
    size_t first = start;
    while (first < i && (line[first] == ' ' || line[first] == '\t')) ++first;
    if (!field(line.substr(first, i - first)) || end) return;
    start = i + 1;
  }
}

// Number of fields of `line` (at least 1).
size_t csvFieldCount(std::string_view line);

}  // namespace tamsel
