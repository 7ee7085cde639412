/*
 * Packs payloads into staged blocks, reads single blocks back, checks what they hold, and composes
 * a complete new save file from an old one plus the staged blocks. A block starts with its number,
 * its kind and two lengths, followed by zlib data; the index in the file header maps block numbers
 * to offsets. For loading, readSaveBlock inflates a payload, which then goes through
 * checkVariablePayload or checkLayerPayload; both return pointers into that payload, so it must
 * outlive their results. Failures come back as result codes, with the error number of a failed
 * write left in the sink.
 */
#include "save/save_format.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "shared/byte_reader.h"

namespace tamsel {
namespace {

constexpr uint32_t kMaxDimensions = 8;
constexpr int kCompressionLevel = 1;
// Deflate cannot expand data by more than this factor, so a payload length above it
// belongs to a damaged block.
constexpr uint64_t kMaxInflateRatio = 1032;
constexpr size_t kCopyChunk = 64 * 1024;

// Leaves the file position at the end, so the next read has to seek first, as readAt and copyRange
// do.
int64_t streamSize(std::FILE* file) {
  if (std::fseek(file, 0, SEEK_END) != 0) return -1;
  const long size = std::ftell(file);
  return size < 0 ? -1 : static_cast<int64_t>(size);
}

// A short read counts as failure. On success the position is just behind the bytes read, which
// readSaveBlock relies on.
bool readAt(std::FILE* file, int64_t offset, void* into, size_t count) {
  return std::fseek(file, static_cast<long>(offset), SEEK_SET) == 0 && std::fread(into, 1, count, file) == count;
}

template <typename T>
bool allocate(std::vector<T>& buffer, size_t count) {
  try {
    buffer.resize(count);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

// A negative spaceLeft means no limit; otherwise it caps the total written to the sink. With
// spaceLeft 10 and 8 bytes written, a 4-byte write stores 2 bytes and then fails with ENOSPC, as a
// full disk would.
bool sinkWrite(SaveSink& out, const void* data, size_t count) {
  size_t allowed = count;
  if (out.spaceLeft >= 0) {
    const uint64_t space = static_cast<uint64_t>(out.spaceLeft);
    allowed = out.written >= space ? 0 : static_cast<size_t>(std::min<uint64_t>(count, space - out.written));
  }
  if (allowed > 0 && std::fwrite(data, 1, allowed, out.file) != allowed) {
    // A failed stdio call need not set errno, so EIO stands in and the reported error number is
    // not 0.
    out.errorNumber = errno != 0 ? errno : EIO;
    return false;
  }
  out.written += allowed;
  if (allowed < count) {
    out.errorNumber = ENOSPC;
    return false;
  }
  return true;
}

bool sinkU32(SaveSink& out, uint32_t value) {
  uint8_t bytes[4];
  writeU32LE(bytes, value);
  return sinkWrite(out, bytes, sizeof bytes);
}

// Staged blocks are kept without their number, so each takes 4 bytes more in the file than in
// memory; the layout in composeSaveFile adds the same 4.
bool writeStaged(SaveSink& out, uint32_t number, const std::vector<uint8_t>& block) {
  return sinkU32(out, number) && sinkWrite(out, block.data(), block.size());
}

// Copies `count` bytes of `old` from `offset` to the sink.
SaveWriteResult copyRange(std::FILE* old, int64_t offset, uint64_t count, SaveSink& out) {
  if (std::fseek(old, static_cast<long>(offset), SEEK_SET) != 0) {
    out.errorNumber = errno != 0 ? errno : EIO;
    return SaveWriteResult::ReadFailed;
  }
  uint8_t chunk[kCopyChunk];
  while (count > 0) {
    const size_t part = static_cast<size_t>(std::min<uint64_t>(count, sizeof chunk));
    if (std::fread(chunk, 1, part, old) != part) {
      if (!std::ferror(old)) return SaveWriteResult::Damaged;  // the file shrank under us
      out.errorNumber = errno != 0 ? errno : EIO;
      return SaveWriteResult::ReadFailed;
    }
    if (!sinkWrite(out, chunk, part)) return SaveWriteResult::WriteFailed;
    count -= part;
  }
  return SaveWriteResult::Ok;
}

// Index offsets are 32-bit: a file that would grow past them cannot be written.
bool advance(uint64_t& offset, uint64_t bytes, SaveSink& out) {
  // Adds before comparing, in 64 bits, so the end of each block has to fit and not just its start.
  offset += bytes;
  if (offset <= UINT32_MAX) return true;
  out.errorNumber = EFBIG;
  return false;
}

struct OldBlock {
  uint32_t number;
  int64_t offset;
  uint64_t length;  // with its 16-byte header
};

}  // namespace

// The buffer gets the larger of one and a half times the estimate and zlib's worst case plus the
// header, so a low estimate cannot make compress2 run out of room. On failure staged is left
// empty, which composeSaveFile takes as nothing staged.
bool compressBlock(uint8_t kind, const std::vector<uint8_t>& payload, uint64_t estimate,
                   std::vector<uint8_t>& staged) {
  staged.clear();
  if (payload.size() > UINT32_MAX) return false;
  const uint64_t needed = kStagedHeaderBytes + uint64_t{compressBound(static_cast<uLong>(payload.size()))};
  const uint64_t capacity = std::max(estimate + estimate / 2, needed);
  if (capacity > SIZE_MAX || !allocate(staged, static_cast<size_t>(capacity))) return false;
  uLongf compressedLength = static_cast<uLongf>(capacity - kStagedHeaderBytes);
  const int status = compress2(staged.data() + kStagedHeaderBytes, &compressedLength, payload.data(),
                               static_cast<uLong>(payload.size()), kCompressionLevel);
  if (status != Z_OK || compressedLength > UINT32_MAX) {
    // Swapping with a temporary frees the memory at once; clear would keep the capacity.
    std::vector<uint8_t>().swap(staged);
    return false;
  }
  // Fields sit 4 bytes earlier than in the file because the number is missing: the compressed
  // length is at 4 here and at 8 in the file.
  staged[0] = kind;
  staged[1] = 1;
  staged[2] = 0;
  staged[3] = 0;
  writeU32LE(&staged[4], static_cast<uint32_t>(compressedLength));
  writeU32LE(&staged[8], static_cast<uint32_t>(payload.size()));
  // The size becomes the exact block length, which composeSaveFile uses for its offsets, and the
  // spare capacity is given back while the block waits.
  staged.resize(kStagedHeaderBytes + compressedLength);
  staged.shrink_to_fit();
  return true;
}

SaveReadResult readSaveBlock(std::FILE* file, uint32_t number, SavedBlock& block) {
  uint8_t header[8];
  if (!readAt(file, 0, header, sizeof header) || std::memcmp(header, kSaveMagic, 4) != 0) {
    return SaveReadResult::BadMagic;
  }
  if (readU32LE(header + 4) != kSaveVersion) return SaveReadResult::BadVersion;
  // Keeps the index position below inside the index: number 1 is read at 16, number 1024 at 4108.
  if (number < 1 || number > kSaveIndexSize) return SaveReadResult::Absent;

  const int64_t size = streamSize(file);
  uint8_t entry[4];
  if (size < 0 || !readAt(file, 16 + 4 * int64_t{number - 1}, entry, sizeof entry)) return SaveReadResult::Damaged;
  const int64_t offset = readU32LE(entry);
  // Offset 0 is the file header, so a zero entry can mark a block that does not exist.
  if (offset == 0) return SaveReadResult::Absent;

  uint8_t blockHeader[kBlockHeaderBytes];
  // The offset must leave room for a full block header: in a file of 5000 bytes, 4984 is the last
  // one accepted.
  if (offset > size - kBlockHeaderBytes || !readAt(file, offset, blockHeader, sizeof blockHeader)) {
    return SaveReadResult::Damaged;
  }
  const uint32_t compressedLength = readU32LE(blockHeader + 8);
  const uint32_t payloadLength = readU32LE(blockHeader + 12);
  // Both lengths come from the file and are checked before they size a buffer. A compressed length
  // of 100 allows a payload of at most 103200 bytes.
  if (compressedLength > size - offset - kBlockHeaderBytes ||
      payloadLength > uint64_t{compressedLength} * kMaxInflateRatio) {
    return SaveReadResult::Damaged;
  }

  std::vector<uint8_t> compressed;
  // One spare byte each, so that empty buffers still have an address for zlib.
  if (!allocate(compressed, size_t{compressedLength} + 1) || !allocate(block.payload, size_t{payloadLength} + 1)) {
    return SaveReadResult::NoMemory;
  }
  // No seek is needed, since readAt left the position right behind the block header.
  if (std::fread(compressed.data(), 1, compressedLength, file) != compressedLength) return SaveReadResult::Damaged;
  uLongf produced = payloadLength;
  if (uncompress(block.payload.data(), &produced, compressed.data(), compressedLength) != Z_OK) {
    return SaveReadResult::Damaged;
  }
  // uncompress has put the real length into produced, so this drops the spare byte and anything
  // the header claimed beyond it.
  block.payload.resize(produced);
  block.kind = blockHeader[4];
  return SaveReadResult::Ok;
}

// The payload holds the type, the dimension count, the dimension sizes, the data length and the
// data. The order of the checks decides which result a block with several mismatches gives.
VariableCheck checkVariablePayload(const std::vector<uint8_t>& payload, const VariableTarget& target,
                                   VariableData& data) {
  ByteReader reader(payload.data(), payload.size());
  data = {};
  data.type = reader.u32();
  if (reader.failed) return VariableCheck::Damaged;
  if (data.type < 1 || data.type > 3) return VariableCheck::StoredTypeInvalid;
  if (data.type != target.type) return VariableCheck::TypeMismatch;

  const uint32_t dimensionCount = reader.u32();
  if (reader.failed) return VariableCheck::Damaged;
  // Must come before the loop, because dimensions has room for kMaxDimensions entries.
  if (dimensionCount > kMaxDimensions) return VariableCheck::DimensionCountInvalid;
  uint32_t dimensions[kMaxDimensions] = {};
  for (uint32_t i = 0; i < dimensionCount; ++i) dimensions[i] = reader.u32();
  data.dataLength = reader.u32();
  if (reader.failed) return VariableCheck::Damaged;
  if (data.dataLength > kMaxVariableDataLength) return VariableCheck::DataTooLong;

  // A whole variable needs the same shape as the stored one; a single element accepts just blocks
  // stored without dimensions.
  if (target.whole) {
    if (dimensionCount != target.dimensionCount) return VariableCheck::DimensionCountMismatch;
    for (uint32_t i = 0; i < dimensionCount; ++i) {
      if (dimensions[i] != static_cast<uint32_t>(target.dimensions[i])) return VariableCheck::DimensionSizeMismatch;
    }
  } else if (dimensionCount != 0) {
    return VariableCheck::DimensionCountMismatch;
  }

  data.data = reader.take(data.dataLength);
  if (!data.data) return VariableCheck::Damaged;
  // Strings are stored as a 4-byte length and the bytes, so "ab" and "" take 10 bytes and count as
  // 2 values. Walking them all here lets nextSavedString read without checks of its own.
  if (data.type == 3) {
    uint32_t position = 0;
    while (position < data.dataLength) {
      if (data.dataLength - position < 4) return VariableCheck::Damaged;
      const uint32_t length = readU32LE(data.data + position);
      position += 4;
      // Comparing with what remains, rather than adding length to position, keeps a huge length
      // from wrapping around.
      if (length > data.dataLength - position) return VariableCheck::Damaged;
      position += length;
      ++data.valueCount;
    }
  } else {
    if (data.dataLength % 8 != 0) return VariableCheck::Damaged;
    data.valueCount = data.dataLength / 8;
  }
  // With 10 elements, a load into element 7 has room for 3 values, and a block of 4 is an Overrun.
  // An element out of range leaves no room at all.
  const bool inside = target.element >= 0 && target.element < target.elementCount;
  const uint64_t space = inside ? static_cast<uint64_t>(target.elementCount - target.element) : 0;
  return data.valueCount > space ? VariableCheck::Overrun : VariableCheck::Ok;
}

// Requires string data that checkVariablePayload has accepted, a position starting at 0 and at
// most valueCount calls. The view points into the payload and is not null-terminated.
std::string_view nextSavedString(const VariableData& data, uint32_t& position) {
  const uint32_t length = readU32LE(data.data + position);
  const char* text = reinterpret_cast<const char*>(data.data + position + 4);
  position += 4 + length;
  return {text, length};
}

LayerCheck checkLayerPayload(const std::vector<uint8_t>& payload, LayerImage& image) {
  ByteReader reader(payload.data(), payload.size());
  const uint32_t recordLength = reader.u32();
  const uint32_t pixelLength = reader.u32();
  if (reader.failed) return LayerCheck::Damaged;
  if (recordLength != kLayerRecordBytes) return LayerCheck::RecordLengthInvalid;
  const uint8_t* record = reader.take(kLayerRecordBytes);
  if (!record) return LayerCheck::Damaged;
  image.width = static_cast<int32_t>(readU32LE(record + kLayerRecordWidthOffset));
  image.height = static_cast<int32_t>(readU32LE(record + kLayerRecordHeightOffset));
  // Negative sizes are refused first, then the product is taken in 64 bits so it cannot wrap: 640
  // by 480 must come with exactly 1228800 bytes.
  if (image.width < 0 || image.height < 0 ||
      static_cast<uint64_t>(image.width) * 4 * static_cast<uint64_t>(image.height) != pixelLength) {
    return LayerCheck::Damaged;
  }
  image.pixels = reader.take(pixelLength);
  // An image without pixels is valid even if its pointer is null.
  return image.pixels || pixelLength == 0 ? LayerCheck::Ok : LayerCheck::Damaged;
}

// Works in two passes: the first fixes every offset in the header, the second writes the header
// and the blocks in the same order. Both must agree on order and lengths, or the index points to
// wrong places. The old file is just read.
SaveWriteResult composeSaveFile(std::FILE* old, const StagedBlocks& staged, SaveSink& out) {
  uint8_t header[kSaveHeaderBytes] = {};
  auto indexEntry = [&header](uint32_t number) { return readU32LE(header + 16 + 4 * (number - 1)); };
  auto setIndexEntry = [&header](uint32_t number, uint64_t offset) {
    writeU32LE(header + 16 + 4 * (number - 1), static_cast<uint32_t>(offset));
  };

  int64_t oldSize = 0;
  if (old) {
    oldSize = streamSize(old);
    if (oldSize < 0) {
      out.errorNumber = errno != 0 ? errno : EIO;
      return SaveWriteResult::ReadFailed;
    }
    if (oldSize < 8 || !readAt(old, 0, header, 8) || std::memcmp(header, kSaveMagic, 4) != 0) {
      return SaveWriteResult::BadMagic;
    }
    if (readU32LE(header + 4) != kSaveVersion) return SaveWriteResult::BadVersion;
    // Checked after the version, so a short file of another version is reported as BadVersion and
    // not as Damaged.
    if (oldSize < kSaveHeaderBytes || !readAt(old, 0, header, sizeof header)) return SaveWriteResult::Damaged;
  } else {
    std::memcpy(header, kSaveMagic, 4);
    writeU32LE(header + 4, kSaveVersion);
    writeU32LE(header + 12, kSaveIndexSize);
  }

  bool anyInFile = false;
  for (uint32_t n = 1; n <= kSaveIndexSize; ++n) {
    // One staged number that the old index already has forces a rebuild; otherwise the old blocks
    // can be copied as they are.
    if (!staged[n - 1].empty() && indexEntry(n) != 0) anyInFile = true;
  }

  // Old blocks in file order, with the staged ones that replace them; empty when the
  // staged blocks only need appending.
  std::vector<OldBlock> walk;
  if (old && anyInFile) {
    // Steps from block to block by their lengths instead of following the index. Each step is at
    // least one block header long, so the loop ends.
    for (int64_t position = kSaveHeaderBytes; position < oldSize;) {
      uint8_t blockHeader[kBlockHeaderBytes];
      if (oldSize - position < kBlockHeaderBytes) return SaveWriteResult::Damaged;
      if (!readAt(old, position, blockHeader, sizeof blockHeader)) {
        out.errorNumber = errno != 0 ? errno : EIO;
        return SaveWriteResult::ReadFailed;
      }
      const uint32_t number = readU32LE(blockHeader);
      const uint64_t length = uint64_t{kBlockHeaderBytes} + readU32LE(blockHeader + 8);
      if (number < 1 || number > kSaveIndexSize || length > static_cast<uint64_t>(oldSize - position)) {
        return SaveWriteResult::Damaged;
      }
      try {
        walk.push_back({number, position, length});
      } catch (const std::bad_alloc&) {
        return SaveWriteResult::NoMemory;
      }
      position += static_cast<int64_t>(length);
    }
  }

  // Lay the new file out before writing anything: the index comes first.
  bool written[kSaveIndexSize] = {};
  uint32_t newBlocks = 0;
  uint64_t offset = kSaveHeaderBytes;
  if (!walk.empty()) {
    // The index is rebuilt from the blocks actually found. If a number occurs twice, the entry
    // ends up at the later one.
    std::memset(header + 16, 0, 4 * kSaveIndexSize);
    for (const OldBlock& block : walk) {
      const std::vector<uint8_t>& replacement = staged[block.number - 1];
      setIndexEntry(block.number, offset);
      if (!advance(offset, replacement.empty() ? block.length : 4 + replacement.size(), out)) {
        return SaveWriteResult::WriteFailed;
      }
      if (!replacement.empty()) written[block.number - 1] = true;
    }
  } else if (old) {
    // The old blocks keep their offsets, and the staged ones start where the old file ends.
    offset = static_cast<uint64_t>(oldSize);
  }
  for (uint32_t n = 1; n <= kSaveIndexSize; ++n) {
    if (staged[n - 1].empty() || written[n - 1]) continue;
    setIndexEntry(n, offset);
    if (!advance(offset, 4 + staged[n - 1].size(), out)) return SaveWriteResult::WriteFailed;
    ++newBlocks;
  }
  // Blocks replaced during the walk do not raise the count; just the appended ones do.
  writeU32LE(header + 8, readU32LE(header + 8) + newBlocks);

  if (!sinkWrite(out, header, sizeof header)) return SaveWriteResult::WriteFailed;
  if (!walk.empty()) {
    for (const OldBlock& block : walk) {
      const std::vector<uint8_t>& replacement = staged[block.number - 1];
      if (!replacement.empty()) {
        if (!writeStaged(out, block.number, replacement)) return SaveWriteResult::WriteFailed;
      } else if (SaveWriteResult r = copyRange(old, block.offset, block.length, out); r != SaveWriteResult::Ok) {
        return r;
      }
    }
  } else if (old) {
    // The old header is left out, as the updated one has been written in its place.
    const uint64_t rest = static_cast<uint64_t>(oldSize) - kSaveHeaderBytes;
    if (SaveWriteResult r = copyRange(old, kSaveHeaderBytes, rest, out); r != SaveWriteResult::Ok) return r;
  }
  // Same order and same skip condition as the layout loop above, so each block lands on the offset
  // its index entry holds.
  for (uint32_t n = 1; n <= kSaveIndexSize; ++n) {
    if (staged[n - 1].empty() || written[n - 1]) continue;
    if (!writeStaged(out, n, staged[n - 1])) return SaveWriteResult::WriteFailed;
  }
  return SaveWriteResult::Ok;
}

}  // namespace tamsel
