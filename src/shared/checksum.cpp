/*
 * Computes CRC-32 from a 256-entry table built at compile time and leaves Adler-32 to zlib; both
 * can continue over successive pieces.
 */
#include "shared/checksum.h"

#include <zlib.h>

#include <array>
#include <climits>

namespace tamsel {
namespace {

constexpr std::array<uint32_t, 256> buildCrcTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    // Each round shifts one bit out, and a set bit folds in the polynomial; eight rounds make one
    // byte's entry.
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}

constexpr std::array<uint32_t, 256> kCrcTable = buildCrcTable();

}  // namespace

uint32_t crc32Update(uint32_t crc, const void* data, size_t size) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  // Undoing the final complement of the previous call lets a CRC resume where it stopped; 0
  // becomes the 0xFFFFFFFF start.
  uint32_t c = ~crc;
  for (size_t i = 0; i < size; ++i) c = kCrcTable[(c ^ bytes[i]) & 0xFF] ^ (c >> 8);
  return ~c;
}

uint32_t crc32(const void* data, size_t size) { return crc32Update(0, data, size); }

uint32_t adler32(uint32_t start, const void* data, size_t size) {
  // zlib takes the length as uInt; feed very large buffers in pieces.
  const auto* bytes = static_cast<const Bytef*>(data);
  uLong value = start;
  while (size > 0) {
    const uInt piece = size > UINT_MAX / 2 ? UINT_MAX / 2 : static_cast<uInt>(size);
    value = ::adler32(value, bytes, piece);
    bytes += piece;
    size -= piece;
  }
  return static_cast<uint32_t>(value);
}

}  // namespace tamsel
