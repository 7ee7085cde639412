#pragma once
// Conversion between the engine's Shift-JIS (code page 932) text and the UTF-8 of
// the desktop, file names and terminals. Bytes that cannot be converted become
// U+FFFD in UTF-8 and '?' in Shift-JIS; conversion never fails.

#include <string>
#include <string_view>

namespace tamsel {

std::string cp932ToUtf8(std::string_view text);
std::string utf8ToCp932(std::string_view text);

// Like utf8ToCp932, but reports whether every character had a Shift-JIS form.
bool utf8ToCp932Exact(std::string_view text, std::string& out);

}  // namespace tamsel
