#pragma once
// Shift-JIS (code page 932) byte rules shared by every routine that walks game text.
// One table decides lead bytes for the whole program: 0x81..0x9F and 0xE0..0xFC.
// The half-width katakana 0xA1..0xDF are single-byte characters.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tamsel {

// True for 0x81..0x9F and 0xE0..0xFC: the byte starts a two-byte character.
bool isLeadByte(uint8_t byte);

// Length in bytes of the character starting at text[index] (1 or 2; 1 at the end
// of the text even after a lead byte).
size_t sjisCharLength(std::string_view text, size_t index);

// The longest start of `text` of at most `maxBytes` bytes that does not cut a
// two-byte character in half.
std::string_view cutToBytes(std::string_view text, size_t maxBytes);

// ASCII 'A'..'Z' become 'a'..'z'; the byte after a lead byte is left alone.
std::string foldAsciiLower(std::string_view text);
void foldAsciiLowerInPlace(std::string& text);

// Turns every '/' into the '\\' that game file names use ('/' is never the second
// byte of a character).
void slashesToBackslashes(std::string& name);

// Splits a game file name at '\\' and '/', stepping over the second byte of
// two-byte characters (which may be 0x5C); empty parts are kept.
std::vector<std::string> splitGameName(std::string_view name);

// Case-insensitive comparison of ASCII letters only, byte by byte, as the
// C library's stricmp does (lead bytes are not special there).
bool equalsIgnoreAsciiCase(std::string_view a, std::string_view b);

// True when `text` ends with `suffix`, ignoring ASCII case.
bool endsWithIgnoreAsciiCase(std::string_view text, std::string_view suffix);

}  // namespace tamsel
