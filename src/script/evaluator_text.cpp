/*
 * Converts between numbers and their texts and turns literal operands into plain text bytes. The
 * functions hold no state and issue no messages; the return value tells the outcome, and the
 * caller decides what a failure means.
 */
#include "script/evaluator_text.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "script/evaluator_state.h"
#include "shared/sjis.h"

namespace tamsel {
namespace {

int hexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

NumberText parseNumberText(const char* text, size_t length, int64_t& integer, double& real) {
  integer = 0;
  real = 0.0;
  if (length >= 2 && text[0] == '0' && text[1] == 'x') {
    uint64_t value = 0;
    size_t digits = 0;
    for (size_t i = 2; i < length; ++i) {
      const int digit = hexDigitValue(text[i]);
      if (digit < 0) break;
      // Leading zeros count as digits too. Sixteen digits fill the 64 bits exactly, so no bit is
      // shifted out: "0xFFFFFFFFFFFFFFFF" becomes -1.
      if (++digits > 16) return NumberText::BadHex;
      value = (value << 4) | static_cast<uint64_t>(digit);
    }
    if (digits == 0) return NumberText::BadHex;
    integer = static_cast<int64_t>(value);
    real = static_cast<double>(integer);
    return NumberText::Integer;
  }
  bool hasPoint = false;
  for (size_t i = 0; i < length; ++i) {
    const char c = text[i];
    if (c == '.') {
      hasPoint = true;
    } else if ((c < '0' || c > '9') && c != '-') {
      return NumberText::NotANumber;
    }
  }
  if (hasPoint) {
    // The scan above allows "." and "-" anywhere, and strtod stops at the first character that
    // does not fit, so "1.5-2" reads as 1.5; `integer` stays 0.
    real = std::strtod(text, nullptr);
    return NumberText::Real;
  }
  // An empty text gets here as well and gives 0.
  integer = std::strtoll(text, nullptr, 10);
  real = static_cast<double>(integer);
  return NumberText::Integer;
}

size_t formatInteger(int64_t value, char* out) {
  // INT64_MIN needs 20 characters, so 21 bytes cannot run short.
  const auto result = std::to_chars(out, out + 21, value);
  return static_cast<size_t>(result.ptr - out);
}

size_t formatReal(double value, char* out, size_t capacity) {
  const int written = std::snprintf(out, capacity, "%f", value);
  return written < 0 ? 0 : static_cast<size_t>(written);
}

int32_t decodeTextLiteral(const uint8_t* operand, uint32_t length, char* out) {
  if (length < 1) return -1;
  const uint8_t delimiter = operand[0];
  size_t written = 0;
  uint32_t i = 1;
  while (i < length) {
    uint8_t c = operand[i];
    if (c == delimiter) break;
    if (c == '\\') {
      if (++i >= length) break;
      c = operand[i];
      if (c == '\\' || c == 'n' || c == 't') {
        if (written >= kMaxTextLength) return -1;
        out[written++] = c == 'n' ? '\n' : c == 't' ? '\t' : '\\';
        ++i;
        continue;
      }
      if (c == delimiter) break;
    }
    // A Shift-JIS trail byte can equal the backslash 0x5C, so the pair is copied whole; a lead
    // byte at the end goes alone.
    const uint32_t size = (isLeadByte(c) && i + 1 < length) ? 2 : 1;
    if (written + size > kMaxTextLength) return -1;
    std::memcpy(out + written, operand + i, size);
    written += size;
    i += size;
  }
  return static_cast<int32_t>(strnlen(out, written));
}

}  // namespace tamsel
