/*
 * Turns raw pack bytes into header and directory structures, working on memory alone and telling
 * failure through return values. The permutation has to be made before a directory is parsed,
 * because parsePackDirectory needs it to learn how long each name is and so where the next field
 * starts.
 */
#include "resource/pack_format.h"

#include <cstring>
#include <utility>

#include "shared/byte_reader.h"

namespace tamsel {

std::array<uint8_t, 256> makeNamePermutation() {
  std::array<uint8_t, 256> permutation{};
  for (int i = 0; i < 256; ++i) permutation[i] = static_cast<uint8_t>(i);
  // No number occurs in two pairs, so applying the table twice gives back the start value.
  static const std::pair<int, int> kExchanged[] = {
      {1, 200}, {5, 77}, {8, 130}, {10, 33}, {14, 99}, {20, 61},
      {23, 180}, {30, 144}, {40, 222}, {47, 88}, {55, 123}, {66, 160},
  };
  for (const auto& [a, b] : kExchanged) std::swap(permutation[a], permutation[b]);
  return permutation;
}

// For length 5, permutation[5] is 77 and the byte is 178; decoding takes permutation[255 - 178],
// which is 5 again.
uint8_t encodeNameLength(const std::array<uint8_t, 256>& permutation, size_t length) {
  // permutation[255 - e] == length, and the permutation is its own inverse.
  return static_cast<uint8_t>(255 - permutation[length & 0xFF]);
}

PackHeaderResult parsePackHeader(const uint8_t* bytes, size_t size, PackHeader& header) {
  // The magic is judged before the full length: 3 bytes are NotAPack, 20 bytes opening with the
  // magic are Truncated.
  if (size < sizeof kPackMagic || std::memcmp(bytes, kPackMagic, sizeof kPackMagic) != 0) {
    return PackHeaderResult::NotAPack;
  }
  if (size < kPackHeaderSize) return PackHeaderResult::Truncated;
  header.version = readU32LE(bytes + 4);
  header.entryCount = readU32LE(bytes + 8);
  header.directorySize = readU32LE(bytes + 12);
  return PackHeaderResult::Ok;
}

bool parsePackDirectory(const uint8_t* directory, size_t directorySize, uint32_t entryCount,
                        const std::array<uint8_t, 256>& permutation, std::vector<PackDirectoryEntry>& entries) {
  entries.clear();
  // Every entry takes at least its fixed part: a count that cannot fit is refused
  // before anything is allocated for it.
  if (entryCount > directorySize / kPackEntryFixedSize) return false;
  entries.resize(entryCount);
  ByteReader reader(directory, directorySize);
  for (PackDirectoryEntry& entry : entries) {
    entry.hash = reader.u32();
    // The hash is already read here, so the first entry gives 32 + 4 = 36.
    entry.recordOffset = static_cast<uint32_t>(kPackHeaderSize + reader.position);
    const size_t length = permutation[255 - reader.u8()];
    const uint8_t* name = reader.take(length);
    if (!name) return false;
    entry.name.resize(length);
    for (size_t i = 0; i < length; ++i) entry.name[i] = static_cast<char>(~name[i]);
    entry.mediaKind = reader.u8();
    entry.compression = reader.u8();
    entry.size = reader.u32();
    entry.storedSize = reader.u32();
    entry.dataOffset = reader.u32();
    entry.adler = reader.u32();
    // After false, entries may be partly filled and must not be used.
    if (reader.failed) return false;
  }
  return true;
}

}  // namespace tamsel
