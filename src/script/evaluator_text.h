#pragma once
// Conversions between numbers and texts shared by the evaluator's "s" and "i"
// instructions and the variable utility command, and the decoding of text
// literals shared by the evaluator's "M" instruction and the prepared forms.

#include <cstddef>
#include <cstdint>

namespace tamsel {

enum class NumberText : uint8_t {
  Integer,     // hexadecimal, or decimal without "."
  Real,        // decimal with "."
  NotANumber,  // a character other than a digit, "." or "-" (message 108210)
  BadHex,      // "0x" followed by no or more than 16 hex digits (no message)
};

// Reads `text` (`length` bytes followed by a zero byte):
//   "0x" and a run of 1..16 hex digits: that value (anything after the run is ignored);
//   otherwise only digits, "." and "-" are allowed; with a "." the text is read as a
//   decimal double (as strtod reads it), else as a signed 64-bit decimal (as far as
//   the digits go, saturating on overflow).
NumberText parseNumberText(const char* text, size_t length, int64_t& integer, double& real);

// Decodes the operand of a text literal (`length` bytes, the delimiter first) into
// `out`, which has room for kTextBufferSize bytes. A backslash makes "\\" a
// backslash, "\n" a line feed and "\t" a tab; before any other character it is
// dropped and that character read as if it stood alone (so it cannot escape the
// delimiter). A lead byte takes the byte after it unexamined. A zero byte ends the
// text. Returns the length (no terminator written), or -1 when the operand is
// empty or the text is longer than kMaxTextLength.
int32_t decodeTextLiteral(const uint8_t* operand, uint32_t length, char* out);

// Decimal text of `value` with a leading "-" when negative. `out` has room for at
// least 21 bytes; returns the length (no terminator written).
size_t formatInteger(int64_t value, char* out);

// printf "%f" text of `value` into `out` of `capacity` bytes (zero-terminated);
// returns the length, or the length it would need when it does not fit.
size_t formatReal(double value, char* out, size_t capacity);

}  // namespace tamsel
