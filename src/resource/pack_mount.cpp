#include "resource/pack_mount.h"

#include <utility>

#include "app/runtime.h"

namespace tamsel {

void detectAppendedPacks(Runtime&) {
  // Appended packs are recognised once the pack format is read; until then an
  // executable is only ever a program.
}

void buildNamePermutation(Runtime& rt) {
  auto& permutation = rt.resource.packs.namePermutation;
  for (int i = 0; i < 256; ++i) permutation[i] = static_cast<uint8_t>(i);
  static const std::pair<int, int> kExchanged[] = {
      {1, 200}, {5, 77}, {8, 130}, {10, 33}, {14, 99}, {20, 61},
      {23, 180}, {30, 144}, {40, 222}, {47, 88}, {55, 123}, {66, 160},
  };
  for (const auto& [a, b] : kExchanged) std::swap(permutation[a], permutation[b]);
}

int mountPacks(Runtime&) {
  // No pack reader yet: every file comes from the game folder.
  return 0;
}

}  // namespace tamsel
