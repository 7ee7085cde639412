/*
 * Checks that a repair record can restore a file with one damaged block and no more. Each test
 * takes the Adler-32 sum and the record from undamaged bytes, then damages the bytes and hands all
 * three to verifyAndRepair, which corrects the buffer in place.
 */
#include <gtest/gtest.h>

#include <random>

#include "resource/pack_repair.h"
#include "shared/checksum.h"

namespace tamsel {
namespace {

// A fixed seed gives the same bytes in each run, so a failure can be repeated.
std::vector<uint8_t> randomBytes(size_t size, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> bytes(size);
  for (uint8_t& b : bytes) b = static_cast<uint8_t>(rng());
  return bytes;
}

TEST(PackRepairTest, OneDamagedBlockIsRebuiltTwoAreNot) {
  for (size_t size : {size_t{1}, size_t{1023}, size_t{1024}, size_t{5000}}) {
    const std::vector<uint8_t> original = randomBytes(size, static_cast<uint32_t>(size));
    const uint32_t adler = adler32(1, original.data(), original.size());
    const std::vector<uint8_t> record = buildRepairRecord(original);

    std::vector<uint8_t> bytes = original;
    EXPECT_EQ(RepairResult::Intact, verifyAndRepair(bytes, adler, record.data(), record.size()));

    // Subtracting 1 first keeps a size that is an exact multiple of the block size from pointing
    // past the end.
    const size_t lastBlock = (size - 1) / kRepairBlockSize;
    bytes[lastBlock * kRepairBlockSize] ^= 0x5A;  // the last block, which may be short
    // With size 1 both changes hit the same byte; 0x5A and 0x01 combine to 0x5B, so they do not
    // cancel out.
    bytes[size - 1] ^= 0x01;
    EXPECT_EQ(RepairResult::Repaired, verifyAndRepair(bytes, adler, record.data(), record.size())) << size;
    EXPECT_EQ(original, bytes);

    if (size > kRepairBlockSize) {
      // The buffer was restored just above, so these are its only two errors, one in the first
      // block and one in the last.
      bytes[0] ^= 1;
      bytes[size - 1] ^= 1;
      EXPECT_EQ(RepairResult::Failed, verifyAndRepair(bytes, adler, record.data(), record.size()));
    }
  }
}

TEST(PackRepairTest, MissingOrShortRecordFails) {
  std::vector<uint8_t> bytes = randomBytes(3000, 1);
  const uint32_t adler = adler32(1, bytes.data(), bytes.size());
  std::vector<uint8_t> record = buildRepairRecord(bytes);
  // One bad byte is within what a full record can mend, so the failures below are due to the
  // record alone.
  bytes[10] ^= 0xFF;
  const uint8_t none[4] = {0, 0, 0, 0};
  EXPECT_EQ(RepairResult::Failed, verifyAndRepair(bytes, adler, none, sizeof none));
  EXPECT_EQ(RepairResult::Failed, verifyAndRepair(bytes, adler, record.data(), record.size() - 1));
  EXPECT_EQ(RepairResult::Failed, verifyAndRepair(bytes, adler, record.data(), 6));
}

}  // namespace
}  // namespace tamsel
