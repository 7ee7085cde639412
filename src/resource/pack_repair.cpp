/*
 * Compares an entry's stored bytes with their Adler-32 and, on a mismatch, rebuilds what it can
 * from per-block checks and one XOR parity block; it also builds that record. The file variant
 * reads the record and hands it to the in-memory variant, which finds the blocks whose check
 * differs and corrects them in place. The final Adler-32 alone decides success, so after a failure
 * the buffer may hold altered bytes.
 */
#include "resource/pack_repair.h"

#include <algorithm>

#include "shared/byte_reader.h"
#include "shared/byte_writer.h"
#include "shared/checksum.h"

namespace tamsel {
namespace {

// Rounds up, so a short tail counts as a block: 2500 bytes give 3 blocks, 0 bytes give 0.
size_t blockCountOf(size_t size) { return (size + kRepairBlockSize - 1) / kRepairBlockSize; }

uint16_t blockCheck(const std::vector<uint8_t>& bytes, size_t block) {
  const size_t start = block * kRepairBlockSize;
  const size_t length = std::min(kRepairBlockSize, bytes.size() - start);
  return static_cast<uint16_t>(crc32(bytes.data() + start, length));
}

}  // namespace

RepairResult verifyAndRepair(std::vector<uint8_t>& bytes, uint32_t expectedAdler, const uint8_t* record,
                             size_t recordSize) {
  if (adler32(1, bytes.data(), bytes.size()) == expectedAdler) return RepairResult::Intact;

  ByteReader reader(record, recordSize);
  const uint32_t parityLength = reader.u32();
  if (reader.failed || parityLength == 0) return RepairResult::Failed;
  const uint32_t storedBlockCount = reader.u32();
  // Halving what remains, rather than doubling the count, keeps a huge count from wrapping where
  // size_t has 32 bits.
  if (reader.failed || storedBlockCount > reader.remaining() / 2) return RepairResult::Failed;
  const uint8_t* checks = reader.take(static_cast<size_t>(storedBlockCount) * 2);
  const uint8_t* parity = reader.take(parityLength);
  if (reader.failed) return RepairResult::Failed;

  const size_t blocks = blockCountOf(bytes.size());
  const size_t width = std::min<size_t>(parityLength, kRepairBlockSize);

  // XOR of all blocks at each position.
  std::vector<uint8_t> computed(width, 0);
  for (size_t b = 0; b < blocks; ++b) {
    const size_t start = b * kRepairBlockSize;
    const size_t length = std::min(width, bytes.size() - start);
    for (size_t k = 0; k < length; ++k) computed[k] ^= bytes[start + k];
  }

  // The record may list fewer checks than there are blocks; blocks beyond the list are left as
  // they are.
  for (size_t b = 0; b < blocks && b < storedBlockCount; ++b) {
    if (blockCheck(bytes, b) == readU16LE(checks + 2 * b)) continue;
    const size_t start = b * kRepairBlockSize;
    const size_t length = std::min(width, bytes.size() - start);
    for (size_t k = 0; k < length; ++k) {
      if (parity[k] == computed[k]) continue;
      // computed[k] includes this block's damaged byte; removing it leaves the XOR of the others.
      const uint8_t others = computed[k] ^ bytes[start + k];
      // With two blocks holding 11 and 22 hex, the parity is 33. If 22 was read as 20, computed is
      // 31, others is 11 and the rebuilt byte is 33 ^ 11 = 22.
      const uint8_t rebuilt = parity[k] ^ others;
      // computed now equals the parity here, so a later block with a wrong check is not changed at
      // this position.
      computed[k] = others ^ rebuilt;
      bytes[start + k] = rebuilt;
    }
  }
  return adler32(1, bytes.data(), bytes.size()) == expectedAdler ? RepairResult::Repaired : RepairResult::Failed;
}

RepairResult verifyAndRepairFromFile(std::vector<uint8_t>& bytes, uint32_t expectedAdler, std::FILE* file) {
  if (adler32(1, bytes.data(), bytes.size()) == expectedAdler) return RepairResult::Intact;
  uint8_t head[8];
  if (std::fread(head, 1, sizeof head, file) != sizeof head) return RepairResult::Failed;
  const uint32_t parityLength = readU32LE(head);
  const uint32_t blockCount = readU32LE(head + 4);
  // Bounds both counts before they size the buffer: 2500 data bytes allow at most 4 checks and
  // 1024 parity bytes.
  if (parityLength == 0 || parityLength > kRepairBlockSize || blockCount > blockCountOf(bytes.size()) + 1) {
    return RepairResult::Failed;
  }
  std::vector<uint8_t> record(sizeof head + static_cast<size_t>(blockCount) * 2 + parityLength);
  std::copy(head, head + sizeof head, record.begin());
  const size_t rest = record.size() - sizeof head;
  if (std::fread(record.data() + sizeof head, 1, rest, file) != rest) return RepairResult::Failed;
  return verifyAndRepair(bytes, expectedAdler, record.data(), record.size());
}

std::vector<uint8_t> buildRepairRecord(const std::vector<uint8_t>& bytes) {
  const size_t blocks = blockCountOf(bytes.size());
  ByteWriter out;
  const size_t parityLength = bytes.empty() ? 0 : std::min(kRepairBlockSize, bytes.size());
  out.u32(static_cast<uint32_t>(parityLength));
  if (parityLength == 0) return out.bytes;
  out.u32(static_cast<uint32_t>(blocks));
  for (size_t b = 0; b < blocks; ++b) out.u16(blockCheck(bytes, b));
  std::vector<uint8_t> parity(parityLength, 0);
  for (size_t i = 0; i < bytes.size(); ++i) parity[i % kRepairBlockSize] ^= bytes[i];
  out.raw(parity.data(), parity.size());
  return out.bytes;
}

}  // namespace tamsel
