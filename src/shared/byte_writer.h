#pragma once
// Little-endian writing into a growing byte vector, for the file writers that the
// runtime and the tools share.

#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace tamsel {

struct ByteWriter {
  std::vector<uint8_t> bytes;

  size_t size() const { return bytes.size(); }
  void u8(uint8_t v) { bytes.push_back(v); }
  void u16(uint16_t v) {
    u8(static_cast<uint8_t>(v));
    u8(static_cast<uint8_t>(v >> 8));
  }
  void u32(uint32_t v) {
    u16(static_cast<uint16_t>(v));
    u16(static_cast<uint16_t>(v >> 16));
  }
  void i32(int32_t v) { u32(static_cast<uint32_t>(v)); }
  void u64(uint64_t v) {
    u32(static_cast<uint32_t>(v));
    u32(static_cast<uint32_t>(v >> 32));
  }
  void i64(int64_t v) { u64(static_cast<uint64_t>(v)); }
  void f64(double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    u64(bits);
  }
  void raw(const void* data, size_t count) {
    const auto* p = static_cast<const uint8_t*>(data);
    bytes.insert(bytes.end(), p, p + count);
  }
  void raw(std::string_view text) { raw(text.data(), text.size()); }
  void cstring(std::string_view text) {
    raw(text);
    u8(0);
  }
  void zeros(size_t count) { bytes.insert(bytes.end(), count, 0); }

  // Overwrites a u32 written earlier, for sizes and offsets known only later.
  void patchU32(size_t offset, uint32_t v) {
    bytes[offset] = static_cast<uint8_t>(v);
    bytes[offset + 1] = static_cast<uint8_t>(v >> 8);
    bytes[offset + 2] = static_cast<uint8_t>(v >> 16);
    bytes[offset + 3] = static_cast<uint8_t>(v >> 24);
  }
};

}  // namespace tamsel
