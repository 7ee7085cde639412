#pragma once
// Verifying the stored bytes of a pack entry against their Adler-32 and rebuilding
// one damaged 1024-byte block from the entry's repair record.
//
// Repair record, directly after the stored bytes (little-endian):
//   u32 parityLength            0: no record
//   u32 blockCount
//   blockCount x u16            low 16 bits of the CRC-32 of each 1024-byte block
//                               (the last block as long as it is)
//   parityLength bytes          XOR of all blocks, the last one zero-padded

#include <cstdint>
#include <cstdio>
#include <vector>

namespace tamsel {

constexpr size_t kRepairBlockSize = 1024;

enum class RepairResult { Intact, Repaired, Failed };

// `record` holds the bytes after the stored data (possibly fewer than a whole
// record: a short record fails the repair). `bytes` is repaired in place.
RepairResult verifyAndRepair(std::vector<uint8_t>& bytes, uint32_t expectedAdler, const uint8_t* record,
                             size_t recordSize);

// Reads the repair record that follows the stored bytes from `file` (positioned just
// after them) and calls verifyAndRepair. Reads nothing when the bytes are intact.
RepairResult verifyAndRepairFromFile(std::vector<uint8_t>& bytes, uint32_t expectedAdler, std::FILE* file);

// Builds the record for `bytes` (what the pack writer appends).
std::vector<uint8_t> buildRepairRecord(const std::vector<uint8_t>& bytes);

}  // namespace tamsel
