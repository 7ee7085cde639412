/*
 * Turns named files into a pack: the names are checked, each file is encoded with its repair
 * record, and the header and directory are produced last, once the data offsets are known. The
 * in-memory builder reserves the head as zeros, appends the encoded entries behind it and then
 * copies the finished head over the reserved bytes. That works only while packDirectorySize and
 * encodePackHead agree on the length of a directory record. Failures come back as false with a
 * text in error.
 */
#include "resource/pack_writer.h"

#include <zlib.h>

#include <unordered_set>

#include "resource/pack_repair.h"
#include "resource/pack_tables.h"
#include "shared/byte_writer.h"
#include "shared/checksum.h"

namespace tamsel {

bool checkPackNames(const std::vector<std::string>& names, std::string& error) {
  if (names.size() > kMaxPackEntries) {
    error = std::to_string(names.size()) + " files: a pack holds at most " + std::to_string(kMaxPackEntries);
    return false;
  }
  std::unordered_set<std::string> seen;
  for (const std::string& name : names) {
    if (name.size() > kMaxPackNameLength) {
      error = "name longer than " + std::to_string(kMaxPackNameLength) + " bytes: " + name;
      return false;
    }
    // Names are compared byte for byte, so two that differ only in letter case both pass.
    if (!seen.insert(name).second) {
      error = "name given twice: " + name;
      return false;
    }
  }
  return true;
}

uint64_t packDirectorySize(const std::vector<std::string>& names) {
  uint64_t size = 0;
  for (const std::string& name : names) size += kPackEntryFixedSize + name.size();
  return size;
}

bool encodePackEntry(const uint8_t* data, size_t size, const PackWriteOptions& options, PackDirectoryEntry& entry,
                     std::vector<uint8_t>& encoded, std::string& error) {
  if (size > UINT32_MAX) {
    error = "file larger than 4 GiB";
    return false;
  }
  // The hash covers the name exactly as given. findPackEntry searches by the same CRC-32, so an
  // entry is found only under the letter case used here.
  entry.hash = crc32(entry.name);
  entry.size = static_cast<uint32_t>(size);
  entry.compression = kPackStored;
  encoded.assign(data, data + size);
  if (options.compress && size > 0) {
    uLongf packedSize = compressBound(static_cast<uLong>(size));
    std::vector<uint8_t> packed(packedSize);
    const int result = compress2(packed.data(), &packedSize, data, static_cast<uLong>(size), options.level);
    if (result != Z_OK) {
      error = "zlib failed (" + std::to_string(result) + ")";
      return false;
    }
    // Only a strictly smaller result is kept: 100 bytes that pack to 100 or more stay
    // uncompressed.
    if (packedSize < size) {
      packed.resize(packedSize);
      encoded = std::move(packed);
      entry.compression = kPackZlib;
    }
  }
  // Taken before the record is appended, so the stored size and the Adler-32 cover the data alone,
  // and a reader that has read storedSize bytes stands right at the record.
  entry.storedSize = static_cast<uint32_t>(encoded.size());
  entry.adler = adler32(1, encoded.data(), encoded.size());
  std::vector<uint8_t> record;
  if (options.repairRecords) {
    record = buildRepairRecord(encoded);
  } else {
    record.assign(4, 0);  // parity length 0: no record
  }
  encoded.insert(encoded.end(), record.begin(), record.end());
  return true;
}

std::vector<uint8_t> encodePackHead(const std::vector<PackDirectoryEntry>& entries) {
  static const std::array<uint8_t, 256> kPermutation = makeNamePermutation();
  std::vector<std::string> names;
  names.reserve(entries.size());
  for (const PackDirectoryEntry& entry : entries) names.push_back(entry.name);
  ByteWriter out;
  out.bytes.reserve(kPackHeaderSize + packDirectorySize(names));
  out.raw(kPackMagic, sizeof kPackMagic);
  out.u32(kPackWriterVersion);
  out.u32(static_cast<uint32_t>(entries.size()));
  out.u32(static_cast<uint32_t>(packDirectorySize(names)));
  out.zeros(16);
  // A record takes 23 bytes plus the name: 4 for the hash, 1 each for length, media kind and
  // compression, and four 32-bit fields.
  for (const PackDirectoryEntry& entry : entries) {
    out.u32(entry.hash);
    out.u8(encodeNameLength(kPermutation, entry.name.size()));
    // Names are stored complemented, 41 hex as BE; the reader complements them again.
    for (char c : entry.name) out.u8(static_cast<uint8_t>(~static_cast<uint8_t>(c)));
    out.u8(entry.mediaKind);
    out.u8(entry.compression);
    out.u32(entry.size);
    out.u32(entry.storedSize);
    out.u32(entry.dataOffset);
    out.u32(entry.adler);
  }
  return out.bytes;
}

bool buildPack(const std::vector<PackSource>& sources, const PackWriteOptions& options, std::vector<uint8_t>& pack,
               std::string& error) {
  std::vector<std::string> names;
  names.reserve(sources.size());
  for (const PackSource& source : sources) names.push_back(source.name);
  if (!checkPackNames(names, error)) return false;
  const uint64_t dataStart = kPackHeaderSize + packDirectorySize(names);
  std::vector<PackDirectoryEntry> entries(sources.size());
  pack.assign(dataStart, 0);
  std::vector<uint8_t> encoded;
  for (size_t i = 0; i < sources.size(); ++i) {
    PackDirectoryEntry& entry = entries[i];
    entry.name = sources[i].name;
    entry.mediaKind = sources[i].mediaKind;
    if (!encodePackEntry(sources[i].data.data(), sources[i].data.size(), options, entry, encoded, error)) {
      error = sources[i].name + ": " + error;
      return false;
    }
    // Data offsets are 32-bit counts from the start of the pack, so the new size is checked before
    // the entry is appended.
    if (pack.size() + encoded.size() > UINT32_MAX) {
      error = "the pack would be larger than 4 GiB";
      return false;
    }
    entry.dataOffset = static_cast<uint32_t>(pack.size());
    pack.insert(pack.end(), encoded.begin(), encoded.end());
  }
  const std::vector<uint8_t> head = encodePackHead(entries);
  std::copy(head.begin(), head.end(), pack.begin());
  return true;
}

}  // namespace tamsel
