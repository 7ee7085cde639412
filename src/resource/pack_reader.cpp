#include "resource/pack_reader.h"

#include <zlib.h>

#include <algorithm>
#include <memory>
#include <new>

#include "app/runtime.h"
#include "platform/files.h"
#include "resource/error_report.h"
#include "resource/file_lookup.h"
#include "resource/pack_format.h"
#include "resource/pack_repair.h"
#include "shared/byte_reader.h"
#include "shared/checksum.h"
#include "shared/message_codes.h"
#include "shared/sjis.h"
#include "shared/whole_inflate.h"

namespace tamsel {
namespace {

// Larger entries cannot be genuine: the format's sizes are 32-bit and the
// packs were made for a 32-bit address space.
constexpr uint32_t kMaxEntrySize = 1u << 30;

// Deflate cannot expand data more than about 1032 to 1: a recorded size beyond
// that is not worth allocating for.
constexpr uint64_t kMaxInflateRatio = 1032;

struct FileCloser {
  void operator()(std::FILE* f) const {
    if (f) std::fclose(f);
  }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

const MountedPack* mountedPack(const Runtime& rt, int packIndex) {
  const auto& packs = rt.resource.packs.packs;
  return packIndex >= 0 && static_cast<size_t>(packIndex) < packs.size() ? &packs[packIndex] : nullptr;
}

FilePtr openPack(const MountedPack* pack) {
  if (!pack) return nullptr;
  FilePtr file(openRegularFile(pack->path));
  if (file) std::setvbuf(file.get(), nullptr, _IONBF, 0);
  return file;
}

bool seekTo(std::FILE* file, uint64_t base, uint64_t offset) {
  return fseeko(file, static_cast<off_t>(base + offset), SEEK_SET) == 0;
}

// Reads the entry's name at `recordOffset` and, when it matches `name`, the media kind.
bool entryNameMatches(const Runtime& rt, std::FILE* file, const MountedPack& pack, uint32_t recordOffset,
                      std::string_view name, PackEntryLocation& location) {
  if (!seekTo(file, pack.base, recordOffset)) return false;
  uint8_t encodedLength = 0;
  if (std::fread(&encodedLength, 1, 1, file) != 1) return false;
  const size_t length = rt.resource.packs.namePermutation[255 - encodedLength];
  if (length != name.size()) return false;
  uint8_t stored[kMaxPackNameLength + 1];
  // The name and the media kind after it, in one read.
  if (std::fread(stored, 1, length + 1, file) != length + 1) return false;
  for (size_t i = 0; i < length; ++i) stored[i] = static_cast<uint8_t>(~stored[i]);
  if (!equalsIgnoreAsciiCase(std::string_view(reinterpret_cast<const char*>(stored), length), name)) return false;
  location.mediaKind = static_cast<MediaKind>(stored[length]);
  location.entryInfoOffset = static_cast<int64_t>(recordOffset) + 1 + static_cast<int64_t>(length) + 1;
  return true;
}

bool resizeFor(std::vector<uint8_t>& bytes, size_t size) {
  try {
    bytes.resize(size);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// Inflates a zlib entry into `out` (sized to the recorded size) and gives zlib's
// one-shot result code; on Z_OK `out` is cut to what the stream held, so a stream
// shorter than recorded never leaves stale bytes. libdeflate does the work; when it
// refuses, zlib inflates again to tell a full buffer from damage, as it always has.
int inflateEntry(const std::vector<uint8_t>& stored, std::vector<uint8_t>& out) {
  size_t produced = 0;
  if (inflateWholeZlib(stored.data(), stored.size(), out.data(), out.size(), produced)) {
    out.resize(produced);
    return Z_OK;
  }
  uLongf inflatedSize = static_cast<uLongf>(out.size());
  // zlib refuses a null destination even for an empty result.
  Bytef scratch = 0;
  const int result = ::uncompress(out.empty() ? &scratch : out.data(), &inflatedSize,
                                  stored.empty() ? &scratch : stored.data(), static_cast<uLong>(stored.size()));
  if (result == Z_OK) out.resize(inflatedSize);
  return result;
}

}  // namespace

PackReadStatus readPackEntryData(std::FILE* file, uint64_t base, uint64_t packLength, uint64_t infoOffset,
                                 bool checkCompressed, std::vector<uint8_t>& out) {
  out.clear();
  uint8_t info[kPackEntryInfoSize];
  if (infoOffset + sizeof info > packLength || !seekTo(file, base, infoOffset) ||
      std::fread(info, 1, sizeof info, file) != sizeof info) {
    return PackReadStatus::Truncated;
  }
  const uint8_t compression = info[0];
  const uint32_t size = readU32LE(info + 1);
  const uint32_t storedSize = readU32LE(info + 5);
  const uint32_t dataOffset = readU32LE(info + 9);
  const uint32_t expectedAdler = readU32LE(info + 13);

  if (compression != kPackStored && compression != kPackZlib) return PackReadStatus::UnknownCompression;
  const uint32_t atData = compression == kPackStored ? size : storedSize;
  if (static_cast<uint64_t>(dataOffset) + atData > packLength) return PackReadStatus::Truncated;
  if (size > kMaxEntrySize) return PackReadStatus::TooLarge;
  if (compression == kPackZlib && size > static_cast<uint64_t>(storedSize) * kMaxInflateRatio + 1024) {
    return PackReadStatus::Damaged;
  }
  if (!seekTo(file, base, dataOffset)) return PackReadStatus::Truncated;

  if (compression == kPackStored) {
    if (!resizeFor(out, size)) return PackReadStatus::TooLarge;
    if (std::fread(out.data(), 1, out.size(), file) != out.size()) {
      out.clear();
      return PackReadStatus::Truncated;
    }
    const RepairResult repair = verifyAndRepairFromFile(out, expectedAdler, file);
    if (repair == RepairResult::Failed) {
      out.clear();
      return PackReadStatus::Damaged;
    }
    return repair == RepairResult::Repaired ? PackReadStatus::Repaired : PackReadStatus::Ok;
  }

  std::vector<uint8_t> stored;
  if (!resizeFor(stored, storedSize) || !resizeFor(out, size)) {
    out.clear();
    return PackReadStatus::TooLarge;
  }
  if (std::fread(stored.data(), 1, stored.size(), file) != stored.size()) {
    out.clear();
    return PackReadStatus::Truncated;
  }
  bool repairTried = false;
  bool repaired = false;
  if (checkCompressed) {
    repairTried = true;
    const RepairResult repair = verifyAndRepairFromFile(stored, expectedAdler, file);
    if (repair == RepairResult::Failed) {
      out.clear();
      return PackReadStatus::Damaged;
    }
    repaired = repair == RepairResult::Repaired;
  }
  for (;;) {
    const int result = inflateEntry(stored, out);
    if (result == Z_OK) return repaired ? PackReadStatus::Repaired : PackReadStatus::Ok;
    if (result == Z_DATA_ERROR && !repairTried) {
      // The stored bytes are corrupt: repair them once and inflate again.
      repairTried = true;
      if (verifyAndRepairFromFile(stored, expectedAdler, file) == RepairResult::Repaired) {
        repaired = true;
        continue;
      }
    }
    out.clear();
    if (result == Z_BUF_ERROR) return PackReadStatus::InflateOverflow;
    if (result == Z_DATA_ERROR) return PackReadStatus::Damaged;
    return PackReadStatus::InflateFailed;
  }
}

int findPackEntry(Runtime& rt, std::string_view name, PackEntryLocation& location) {
  const PackTables& packs = rt.resource.packs;
  const uint32_t hash = crc32(name);
  // The tables are sorted by hash at mount time; only the run of equal hashes is read.
  const auto begin = std::lower_bound(packs.entryHashes.begin(), packs.entryHashes.end(), hash);
  for (auto it = begin; it != packs.entryHashes.end() && *it == hash; ++it) {
    const size_t entry = static_cast<size_t>(it - packs.entryHashes.begin());
    const int packIndex = packs.entryPack[entry];
    const MountedPack* pack = mountedPack(rt, packIndex);
    FilePtr file = openPack(pack);
    if (!file) return -2;
    if (entryNameMatches(rt, file.get(), *pack, packs.entryOffsets[entry], name, location)) {
      location.entryIndex = static_cast<int32_t>(entry);
      location.packIndex = packIndex;
      return 2;
    }
  }
  return 0;
}

int loadPackEntry(Runtime& rt, FileImage& image, std::string_view name) {
  const MountedPack* pack = mountedPack(rt, image.packIndex);
  FilePtr file = openPack(pack);
  if (!file) {
    report(rt, kPackOpenFailedCode, true, pack ? pack->name : std::string());
    return kLoadFailed;
  }
  if (image.entryInfoOffset < 0) {
    report(rt, kDamagedPackEntryCode, true, pack->name, name);
    return kLoadDamaged;
  }
  const PackReadStatus status = readPackEntryData(file.get(), pack->base, pack->length,
                                                  static_cast<uint64_t>(image.entryInfoOffset), false, image.data);
  switch (status) {
    case PackReadStatus::Ok:
    case PackReadStatus::Repaired:
      return kLoadOk;
    case PackReadStatus::UnknownCompression:
      report(rt, kPackOpenFailedCode, true, pack->name);
      return kLoadFailed;
    case PackReadStatus::TooLarge:
      report(rt, kAllocationFailedCode, true, name);
      return kLoadFailed;
    case PackReadStatus::InflateOverflow:
      report(rt, kUnpackBufferCode, true, name);
      return kLoadDamaged;
    case PackReadStatus::InflateFailed:
      report(rt, kUnpackMemoryCode, true, name);
      return kLoadDamaged;
    case PackReadStatus::Truncated:
    case PackReadStatus::Damaged:
      break;
  }
  report(rt, kDamagedPackEntryCode, true, pack->name, name);
  return kLoadDamaged;
}

}  // namespace tamsel
