#pragma once
// The fuzz targets share one program: each registers its entry under a name, and
// the program runs the target named by the name it was started under (one link
// per target name points at it) or by TAMSEL_FUZZ_TARGET.
//
//   TAMSEL_FUZZ_TARGET(pack) { ... return 0; }   runs as pack_fuzzer

#include <cstddef>
#include <cstdint>

namespace tamsel::fuzz {

using FuzzEntry = int (*)(const uint8_t* data, size_t size);

bool registerTarget(const char* name, FuzzEntry entry);

}  // namespace tamsel::fuzz

#define TAMSEL_FUZZ_TARGET(name)                                                                 \
  static int fuzz_##name(const uint8_t* data, size_t size);                                      \
  [[maybe_unused]] static const bool registered_##name = ::tamsel::fuzz::registerTarget(#name, fuzz_##name); \
  static int fuzz_##name(const uint8_t* data, size_t size)
