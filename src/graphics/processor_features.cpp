// Processor identification through the compiler's intrinsics. This file gets no
// instruction-set flags of its own: it must run on every processor.

#include "graphics/processor_features.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace tamsel {

ProcessorFeatures detectProcessor() {
  ProcessorFeatures f;
#if defined(__x86_64__) || defined(__i386__)
  unsigned a = 0, b = 0, c = 0, d = 0;
  if (!__get_cpuid(1, &a, &b, &c, &d)) return f;
  f.detected = true;
  f.mmx = d & (1u << 23);
  f.sse = d & (1u << 25);
  f.sse2 = d & (1u << 26);
  f.sse3 = c & (1u << 0);
  f.ssse3 = c & (1u << 9);
  f.sse41 = c & (1u << 19);
  f.sse42 = c & (1u << 20);
  if (__get_cpuid(0x80000001u, &a, &b, &c, &d)) {
    f.amd3dNow = d & (1u << 31);
    f.amd3dNowExt = d & (1u << 30);
    f.sse4a = c & (1u << 6);
    f.xop = c & (1u << 11);
  }
  // The library check also asks whether the system saves the wide registers.
  __builtin_cpu_init();
  f.avx2 = __builtin_cpu_supports("avx2");
#endif
  return f;
}

}  // namespace tamsel
