#pragma once
// The two checksums of the data formats: the standard CRC-32 (reflected,
// polynomial 0xEDB88320) and Adler-32.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tamsel {

// CRC-32 with initial value 0xFFFFFFFF and final complement.
uint32_t crc32(const void* data, size_t size);
inline uint32_t crc32(std::string_view text) { return crc32(text.data(), text.size()); }

// Continues a CRC-32 over more bytes; start with crc = 0.
uint32_t crc32Update(uint32_t crc, const void* data, size_t size);

// Adler-32 with the given start value (1 for data checks, 0 for node names).
uint32_t adler32(uint32_t start, const void* data, size_t size);

}  // namespace tamsel
