#pragma once
// The runtime's share for save files: the staged save blocks.

#include <array>
#include <cstdint>
#include <vector>

namespace tamsel {

constexpr uint32_t kSaveBlockCount = 1024;

struct SaveState {
  // Slot n - 1 holds block n as SAVE built it: the 12-byte block header and the
  // compressed payload (everything of a file block after its number). A slot is in
  // use while it is not empty. Blocks stay staged until SAVE writes them to a file,
  // MEMSAVECLEAR drops them, or the runtime goes away.
  std::array<std::vector<uint8_t>, kSaveBlockCount> staged;

  // Tests: the save writer fails as a full disk would (error number 28) once the file
  // it writes would grow beyond this many bytes; negative for no limit.
  int64_t simulatedDiskSpace = -1;
};

}  // namespace tamsel
