#pragma once
// The mounted pack archives: registered pack files and, per directory entry, the
// hash of its name, its pack and where its record starts. Built once at start-up,
// read-only afterwards.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tamsel {

constexpr int kMaxPacks = 100;
constexpr uint32_t kMaxPackEntries = 100000;

struct PackTables {
  std::vector<std::string> packNames;  // Shift-JIS names for messages, registration order
  std::vector<std::string> packPaths;  // where each pack is opened (UTF-8 host path)

  std::vector<uint32_t> entryHashes;   // CRC-32 of each entry's plain name (0: disabled)
  std::vector<uint16_t> entryPack;     // index into packNames
  std::vector<uint32_t> entryOffsets;  // offset of the entry's encoded length byte

  std::array<std::string, 9> updateSlots;  // paths of update1..update9 found by the scan

  bool compiledFilesInPacks = false;   // some pack holds "tmbin\tmcfg.tbn"
  bool duplicatesReplaced = false;

  // A pack appended to the executable.
  bool packsInsideExecutable = false;
  bool screenSaverFlag = false;
  uint64_t baseOffset = 0;

  // Encoded name length byte -> length: entry 255 - e of this table gives L.
  std::array<uint8_t, 256> namePermutation{};
};

}  // namespace tamsel
