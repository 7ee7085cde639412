/*
 * Walks Shift-JIS text byte by byte, with a 256-entry table built at compile time to tell where
 * two-byte characters start. The second byte of a character can equal an ASCII letter, a backslash
 * or even a lead byte, so a byte's role is known only by stepping forward from a character
 * boundary. The folding, cutting and splitting loops therefore start at index 0.
 */
#include "shared/sjis.h"

#include <array>

namespace tamsel {
namespace {

constexpr std::array<bool, 256> buildLeadByteTable() {
  std::array<bool, 256> table{};
  for (int b = 0x81; b <= 0x9F; ++b) table[b] = true;
  for (int b = 0xE0; b <= 0xFC; ++b) table[b] = true;
  return table;
}

constexpr std::array<bool, 256> kLeadBytes = buildLeadByteTable();

char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c; }

}  // namespace

bool isLeadByte(uint8_t byte) { return kLeadBytes[byte]; }

size_t sjisCharLength(std::string_view text, size_t index) {
  if (index + 1 < text.size() && isLeadByte(static_cast<uint8_t>(text[index]))) return 2;
  return 1;
}

void foldAsciiLowerInPlace(std::string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (isLeadByte(static_cast<uint8_t>(text[i]))) {
      // Skips the second byte: in 0x83 0x41 the 0x41 looks like 'A', and folding it to 0x61 would
      // make another character.
      ++i;
      continue;
    }
    text[i] = asciiLower(text[i]);
  }
}

std::string_view cutToBytes(std::string_view text, size_t maxBytes) {
  if (text.size() <= maxBytes) return text;
  size_t end = 0;
  while (end < text.size()) {
    const size_t step = sjisCharLength(text, end);
    // With the bytes 41 82 A0 and a limit of 2, the second step would reach 3, so only 41 is kept.
    if (end + step > maxBytes) break;
    end += step;
  }
  return text.substr(0, end);
}

std::string foldAsciiLower(std::string_view text) {
  std::string result(text);
  foldAsciiLowerInPlace(result);
  return result;
}

bool equalsIgnoreAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (asciiLower(a[i]) != asciiLower(b[i])) return false;
  }
  return true;
}

bool endsWithIgnoreAsciiCase(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() &&
         equalsIgnoreAsciiCase(text.substr(text.size() - suffix.size()), suffix);
}

void slashesToBackslashes(std::string& name) {
  for (char& c : name) {
    if (c == '/') c = '\\';
  }
}

std::vector<std::string> splitGameName(std::string_view name) {
  std::vector<std::string> parts;
  std::string current;
  for (size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    if (isLeadByte(static_cast<uint8_t>(c)) && i + 1 < name.size()) {
      current += c;
      current += name[++i];
      continue;
    }
    if (c == '\\' || c == '/') {
      parts.push_back(std::move(current));
      // A moved-from string has unspecified contents, so it is emptied before the next part.
      current.clear();
      continue;
    }
    current += c;
  }
  // Runs even without a separator: an empty name gives one empty part, and "a/" gives "a" and "".
  parts.push_back(std::move(current));
  return parts;
}

}  // namespace tamsel
