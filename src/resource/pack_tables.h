#pragma once
// The mounted pack archives: the registered pack files and, per directory entry,
// the hash of its name, its pack and where its record starts. Built once at
// start-up, read-only afterwards.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tamsel {

constexpr int kMaxPacks = 100;
constexpr uint32_t kMaxPackEntries = 100000;
constexpr int kUpdatePackSlots = 9;

struct MountedPack {
  std::string name;           // Shift-JIS, as messages show it (".\pac\data.tpf")
  std::string path;           // UTF-8 host path the pack is opened by
  uint64_t base = 0;          // where the pack starts in that file
  uint64_t length = 0;        // bytes from `base` to the end of the file, at mount time
  uint32_t entryCount = 0;    // from the header read at registration
  uint32_t directorySize = 0;
};

struct UpdatePackSlot {
  std::string name;  // empty: no such update pack was found
  std::string path;
};

struct PackTables {
  std::vector<MountedPack> packs;  // registration order; at most kMaxPacks
  uint64_t totalEntries = 0;       // sum of the registered entry counts

  // One element per directory entry, sorted together by hash, ascending.
  std::vector<uint32_t> entryHashes;   // CRC-32 of the entry's plain name (0: replaced by an update pack)
  std::vector<uint16_t> entryPack;     // index into `packs`
  std::vector<uint32_t> entryOffsets;  // offset of the entry's encoded length byte

  std::array<UpdatePackSlot, kUpdatePackSlots> updateSlots;  // update1..update9 found by the scan

  bool compiledFilesInPacks = false;   // a pack holds "tmbin\tmcfg.tbn", or the packs are inside the executable
  bool duplicatesReplaced = false;     // two entries had the same hash

  // A pack appended to the executable.
  bool packsInsideExecutable = false;
  bool screenSaverFlag = false;
  uint64_t baseOffset = 0;

  // Encoded name length byte -> length: entry 255 - e of this table gives L.
  std::array<uint8_t, 256> namePermutation{};
};

}  // namespace tamsel
