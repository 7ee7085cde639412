#pragma once
// The processor's instruction-set features, detected once at start-up.

#include <cstdint>

namespace tamsel {

struct ProcessorFeatures {
  bool detected = false;  // the identification instruction answered
  // leaf 1
  bool mmx = false, sse = false, sse2 = false, sse3 = false, ssse3 = false, sse41 = false, sse42 = false;
  // extended leaf 0x80000001
  bool amd3dNow = false, amd3dNowExt = false, sse4a = false, xop = false;
  // leaf 7, with the system saving the 256-bit registers
  bool avx2 = false;
};

ProcessorFeatures detectProcessor();

}  // namespace tamsel
