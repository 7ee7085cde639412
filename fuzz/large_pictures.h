#pragma once
// Large pictures only cost the fuzzers time (the size checks have their own
// tests), so targets skip inputs that announce one.

#include <cstddef>
#include <cstdint>

namespace tamsel::fuzz {

constexpr uint64_t kLargestPixelsTried = 1u << 16;

// Any JPEG frame-header marker announcing a large picture, wherever it stands.
inline bool jpegAnnouncesLargePicture(const uint8_t* data, size_t size) {
  for (size_t i = 0; i + 8 < size; ++i) {
    if (data[i] != 0xFF || data[i + 1] < 0xC0 || data[i + 1] > 0xCF) continue;
    const uint32_t height = uint32_t{data[i + 5]} << 8 | data[i + 6];
    const uint32_t width = uint32_t{data[i + 7]} << 8 | data[i + 8];
    if (uint64_t{width} * height > kLargestPixelsTried) return true;
  }
  return false;
}

}  // namespace tamsel::fuzz
