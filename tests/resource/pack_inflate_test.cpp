// Compressed entries are inflated by libdeflate, but every outcome must stay the one
// zlib's one-shot uncompress gives: the same data, or the same kind of failure (and
// so the same message). Each byte of a stream damaged, each cut and each recorded
// size near the real one is read both ways.

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <random>

#include "pack_fixtures.h"
#include "resource/pack_reader.h"

namespace tamsel::test {
namespace {

// What the entry came to when zlib alone inflated it.
PackReadStatus zlibVerdict(const std::vector<uint8_t>& stored, uint32_t size, std::vector<uint8_t>& out) {
  out.assign(size, 0);
  uLongf produced = size;
  Bytef scratch = 0;
  const int result = ::uncompress(out.empty() ? &scratch : out.data(), &produced,
                                  stored.empty() ? &scratch : stored.data(), static_cast<uLong>(stored.size()));
  out.resize(result == Z_OK ? produced : 0);
  switch (result) {
    case Z_OK: return PackReadStatus::Ok;
    case Z_BUF_ERROR: return PackReadStatus::InflateOverflow;
    case Z_DATA_ERROR: return PackReadStatus::Damaged;
    default: return PackReadStatus::InflateFailed;
  }
}

struct CompressedEntry {
  std::vector<uint8_t> pack;
  PackDirectoryEntry entry;

  CompressedEntry() {
    std::mt19937 random(4);
    std::string text(2000, ' ');
    for (char& c : text) c = static_cast<char>('a' + random() % 6);
    PackWriteOptions options;
    options.compress = true;
    options.repairRecords = false;
    pack = makePack({source("a.txt", text)}, options);
    entry = directoryOf(pack)[0];
  }

  std::vector<uint8_t> stored() const {
    return {pack.begin() + entry.dataOffset, pack.begin() + entry.dataOffset + entry.storedSize};
  }

  // Reads the entry of `bytes` (this pack, changed) with the engine's reader.
  PackReadStatus read(const std::vector<uint8_t>& bytes, std::vector<uint8_t>& out) const {
    std::FILE* file = std::tmpfile();
    EXPECT_NE(file, nullptr);
    if (!file) return PackReadStatus::Truncated;
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    const PackReadStatus status = readPackEntryData(file, 0, bytes.size(), infoOffsetOf(entry), false, out);
    std::fclose(file);
    return status;
  }
};

void expectZlibOutcome(const CompressedEntry& e, const std::vector<uint8_t>& pack, const std::vector<uint8_t>& stored,
                       uint32_t size) {
  std::vector<uint8_t> expected, actual;
  const PackReadStatus verdict = zlibVerdict(stored, size, expected);
  EXPECT_EQ(verdict, e.read(pack, actual));
  EXPECT_EQ(expected, actual);
}

TEST(PackInflate, DamagedStreamsFailAsZlibSays) {
  const CompressedEntry e;
  const size_t info = infoOffsetOf(e.entry);
  for (uint32_t at = 0; at < e.entry.storedSize; ++at) {
    SCOPED_TRACE(testing::Message() << "byte " << at);
    std::vector<uint8_t> pack = e.pack;
    pack[e.entry.dataOffset + at] ^= 0x55;
    std::vector<uint8_t> stored = e.stored();
    stored[at] ^= 0x55;
    expectZlibOutcome(e, pack, stored, e.entry.size);
  }
  for (uint32_t storedSize = 0; storedSize < e.entry.storedSize; ++storedSize) {
    SCOPED_TRACE(testing::Message() << "stored size " << storedSize);
    std::vector<uint8_t> pack = e.pack;
    putU32(pack, info + 5, storedSize);
    const std::vector<uint8_t> stored = e.stored();
    expectZlibOutcome(e, pack, {stored.begin(), stored.begin() + storedSize}, e.entry.size);
  }
  for (uint32_t size : {0u, 1u, e.entry.size - 1, e.entry.size, e.entry.size + 1, e.entry.size * 2}) {
    SCOPED_TRACE(testing::Message() << "recorded size " << size);
    std::vector<uint8_t> pack = e.pack;
    putU32(pack, info + 1, size);
    expectZlibOutcome(e, pack, e.stored(), size);
  }
}

}  // namespace
}  // namespace tamsel::test
