#pragma once
// Decoding the operands of expression instructions, shared by the evaluator and
// the prepared form.

#include <cstdint>

namespace tamsel {

// A little-endian signed integer of `bytes` bytes (1..8), sign-extended.
inline int64_t readSignedOperand(const uint8_t* p, int bytes) {
  uint64_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | p[i];
  const int shift = 64 - 8 * bytes;
  return shift > 0 ? static_cast<int64_t>(value << shift) >> shift : static_cast<int64_t>(value);
}

// The kind of a variable instruction's sigil byte: 1 for a back quote, 2 for '#',
// else 0.
inline uint8_t sigilKind(uint8_t sigil) {
  if (sigil == 0x60) return 1;
  if (sigil == '#') return 2;
  return 0;
}

}  // namespace tamsel
