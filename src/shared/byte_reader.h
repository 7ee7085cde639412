#pragma once
// Bounds-checked little-endian reading of file images. Every read past the end
// sets `failed` and yields zero, so a parser reads its fields first and checks
// once; nothing is ever read outside the buffer.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace tamsel {

struct ByteReader {
  const uint8_t* data = nullptr;
  size_t size = 0;
  size_t position = 0;
  bool failed = false;

  ByteReader() = default;
  ByteReader(const void* bytes, size_t length) : data(static_cast<const uint8_t*>(bytes)), size(length) {}

  size_t remaining() const { return position <= size ? size - position : 0; }
  bool canRead(size_t count) const { return !failed && count <= remaining(); }

  bool seek(size_t offset) {
    if (offset > size) {
      failed = true;
      return false;
    }
    position = offset;
    return true;
  }

  bool skip(size_t count) {
    if (!canRead(count)) {
      failed = true;
      return false;
    }
    position += count;
    return true;
  }

  // Pointer to the next `count` bytes, advancing past them; null when they do not fit.
  const uint8_t* take(size_t count) {
    if (!canRead(count)) {
      failed = true;
      return nullptr;
    }
    const uint8_t* p = data + position;
    position += count;
    return p;
  }

  uint8_t u8() {
    const uint8_t* p = take(1);
    return p ? p[0] : 0;
  }
  uint16_t u16() {
    const uint8_t* p = take(2);
    return p ? static_cast<uint16_t>(p[0] | (p[1] << 8)) : 0;
  }
  uint32_t u32() {
    const uint8_t* p = take(4);
    return p ? static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                   (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24)
             : 0;
  }
  int32_t i32() { return static_cast<int32_t>(u32()); }
  uint64_t u64() {
    const uint64_t low = u32();
    const uint64_t high = u32();
    return low | (high << 32);
  }
  int64_t i64() { return static_cast<int64_t>(u64()); }
  double f64() {
    const uint64_t bits = u64();
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }

  // A zero-terminated string; fails when no terminator lies before the end.
  std::string_view cstring() {
    if (failed) return {};
    const void* end = std::memchr(data + position, 0, remaining());
    if (!end) {
      failed = true;
      return {};
    }
    const size_t length = static_cast<const uint8_t*>(end) - (data + position);
    std::string_view text(reinterpret_cast<const char*>(data + position), length);
    position += length + 1;
    return text;
  }

  std::string_view bytes(size_t count) {
    const uint8_t* p = take(count);
    return p ? std::string_view(reinterpret_cast<const char*>(p), count) : std::string_view();
  }
};

inline uint32_t readU32LE(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
inline uint16_t readU16LE(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline void writeU32LE(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}
inline void writeU16LE(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

}  // namespace tamsel
