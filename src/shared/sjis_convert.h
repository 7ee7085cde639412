#pragma once
// Width and case conversions of Shift-JIS (code page 932) text, from the engine's
// own tables: single-byte ASCII and half-width katakana against their two-byte
// (full-width) forms, and ASCII and full-width Latin letters between cases.

#include <cstdint>
#include <string>
#include <string_view>

namespace tamsel {

// The two-byte form of a single byte (0x20..0x7E, 0xA1..0xDF) as lead << 8 | trail,
// or 0 when it has none.
uint16_t fullWidthForm(uint8_t byte);

// The single byte of a two-byte character that has one, or 0.
uint8_t halfWidthForm(uint16_t character);

// Each single byte with a two-byte form becomes that form; a lead byte is copied
// with the byte after it.
std::string toFullWidth(std::string_view text);

// Each two-byte character with a single-byte form becomes that byte.
std::string toHalfWidth(std::string_view text);

// ASCII letters only; the byte after a lead byte is left alone.
std::string toUpperAscii(std::string_view text);
std::string toLowerAscii(std::string_view text);

// ASCII letters and the full-width Latin letters (0x8260..0x8279 upper,
// 0x8281..0x829A lower) change case.
std::string toUpperMultibyte(std::string_view text);
std::string toLowerMultibyte(std::string_view text);

}  // namespace tamsel
