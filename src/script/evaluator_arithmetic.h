#pragma once
// Script integer arithmetic: signed 64-bit values that wrap instead of overflowing,
// with defined results where the processor would trap.

#include <cstdint>

namespace tamsel {

inline int64_t wrapAdd(int64_t a, int64_t b) {
  return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
}
inline int64_t wrapSubtract(int64_t a, int64_t b) {
  return static_cast<int64_t>(static_cast<uint64_t>(a) - static_cast<uint64_t>(b));
}
inline int64_t wrapMultiply(int64_t a, int64_t b) {
  return static_cast<int64_t>(static_cast<uint64_t>(a) * static_cast<uint64_t>(b));
}
// Callers decide what a zero divisor means; INT64_MIN / -1 wraps to INT64_MIN.
inline int64_t wrapDivide(int64_t a, int64_t b) { return b == -1 ? wrapSubtract(0, a) : a / b; }
inline int64_t wrapRemainder(int64_t a, int64_t b) { return b == -1 ? 0 : a % b; }
// Expression division and remainder: a zero divisor gives 0.
inline int64_t divideOrZero(int64_t a, int64_t b) { return b == 0 ? 0 : wrapDivide(a, b); }
inline int64_t remainderOrZero(int64_t a, int64_t b) { return b == 0 ? 0 : wrapRemainder(a, b); }

// A double to a 64-bit integer, toward zero; NaN and values outside the integer
// range give INT64_MIN, as the processor's truncating conversion does.
inline int64_t truncateToInteger(double value) {
  // -2^63 and 2^63 are exact doubles.
  if (!(value >= -9223372036854775808.0 && value < 9223372036854775808.0)) return INT64_MIN;
  return static_cast<int64_t>(value);
}

}  // namespace tamsel
