#include "resource/pack_reader.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "app/runtime.h"
#include "resource/error_report.h"
#include "resource/file_lookup.h"
#include "resource/pack_repair.h"
#include "shared/byte_reader.h"
#include "shared/checksum.h"
#include "shared/sjis.h"

namespace tamsel {
namespace {

// Larger entries cannot be genuine: the format's sizes are 32-bit and the
// original ran in a 32-bit address space.
constexpr uint32_t kMaxEntrySize = 1u << 30;

struct FileCloser {
  void operator()(std::FILE* f) const {
    if (f) std::fclose(f);
  }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

FilePtr openPack(const Runtime& rt, int packIndex) {
  const PackTables& packs = rt.resource.packs;
  if (packIndex < 0 || static_cast<size_t>(packIndex) >= packs.packPaths.size()) return nullptr;
  FilePtr file(std::fopen(packs.packPaths[packIndex].c_str(), "rb"));
  if (file) std::setvbuf(file.get(), nullptr, _IONBF, 0);
  return file;
}

bool seekPack(const Runtime& rt, std::FILE* file, uint64_t offset) {
  const uint64_t base = rt.resource.packs.packsInsideExecutable ? rt.resource.packs.baseOffset : 0;
  return fseeko(file, static_cast<off_t>(base + offset), SEEK_SET) == 0;
}

const std::string& packName(const Runtime& rt, int packIndex) {
  static const std::string none;
  const auto& names = rt.resource.packs.packNames;
  return packIndex >= 0 && static_cast<size_t>(packIndex) < names.size() ? names[packIndex] : none;
}

// Reads the entry's name at `entryOffset` and, when it matches `name`, the media kind.
bool entryNameMatches(const Runtime& rt, std::FILE* file, uint32_t entryOffset, std::string_view name,
                      PackEntryLocation& location) {
  if (!seekPack(rt, file, entryOffset)) return false;
  uint8_t encodedLength = 0;
  if (std::fread(&encodedLength, 1, 1, file) != 1) return false;
  const size_t length = rt.resource.packs.namePermutation[255 - encodedLength];
  std::string stored(length, '\0');
  if (length > 0 && std::fread(stored.data(), 1, length, file) != length) return false;
  for (char& c : stored) c = static_cast<char>(~static_cast<uint8_t>(c));
  if (!equalsIgnoreAsciiCase(stored, name)) return false;
  uint8_t kind = 0;
  if (std::fread(&kind, 1, 1, file) != 1) return false;
  location.mediaKind = static_cast<MediaKind>(kind);
  location.entryInfoOffset = static_cast<int64_t>(entryOffset) + 1 + static_cast<int64_t>(length) + 1;
  return true;
}

}  // namespace

int findPackEntry(Runtime& rt, std::string_view name, PackEntryLocation& location) {
  const PackTables& packs = rt.resource.packs;
  const uint32_t hash = crc32(name);
  // The tables are sorted by hash at mount time; only the run of equal hashes is read.
  const auto begin = std::lower_bound(packs.entryHashes.begin(), packs.entryHashes.end(), hash);
  for (auto it = begin; it != packs.entryHashes.end() && *it == hash; ++it) {
    const size_t entry = static_cast<size_t>(it - packs.entryHashes.begin());
    const int packIndex = packs.entryPack[entry];
    FilePtr file = openPack(rt, packIndex);
    if (!file) return -2;
    if (entryNameMatches(rt, file.get(), packs.entryOffsets[entry], name, location)) {
      location.entryIndex = static_cast<int32_t>(entry);
      location.packIndex = packIndex;
      return 2;
    }
  }
  return 0;
}

int loadPackEntry(Runtime& rt, FileImage& image, std::string_view name) {
  const std::string& pack = packName(rt, image.packIndex);
  FilePtr file = openPack(rt, image.packIndex);
  if (!file) {
    report(rt, 901040, true, pack);
    return kLoadFailed;
  }
  uint8_t info[17];
  if (!seekPack(rt, file.get(), static_cast<uint64_t>(image.entryInfoOffset)) ||
      std::fread(info, 1, sizeof info, file.get()) != sizeof info) {
    report(rt, 104100, true, pack, name);
    return kLoadDamaged;
  }
  const uint8_t compression = info[0];
  const uint32_t size = readU32LE(info + 1);
  const uint32_t storedSize = readU32LE(info + 5);
  const uint32_t dataOffset = readU32LE(info + 9);
  const uint32_t expectedAdler = readU32LE(info + 13);

  if (compression > 1) {
    report(rt, 901040, true, pack);
    return kLoadFailed;
  }
  if (size > kMaxEntrySize || storedSize > kMaxEntrySize) {
    report(rt, 104030, true, name);
    return kLoadFailed;
  }
  if (!seekPack(rt, file.get(), dataOffset)) {
    report(rt, 104100, true, pack, name);
    return kLoadDamaged;
  }

  std::vector<uint8_t> stored;
  try {
    stored.resize(compression == 0 ? size : storedSize);
  } catch (const std::bad_alloc&) {
    report(rt, 104030, true, name);
    return kLoadFailed;
  }
  if (std::fread(stored.data(), 1, stored.size(), file.get()) != stored.size()) {
    report(rt, 104100, true, pack, name);
    return kLoadDamaged;
  }

  if (compression == 0) {
    if (verifyAndRepairFromFile(stored, expectedAdler, file.get()) == RepairResult::Failed) {
      report(rt, 104100, true, pack, name);
      return kLoadDamaged;
    }
    image.data = std::move(stored);
    return kLoadOk;
  }

  std::vector<uint8_t> inflated;
  try {
    inflated.resize(size);
  } catch (const std::bad_alloc&) {
    report(rt, 104030, true, name);
    return kLoadFailed;
  }
  bool repairTried = false;
  for (;;) {
    uLongf inflatedSize = static_cast<uLongf>(inflated.size());
    // zlib refuses a null destination even for an empty result.
    Bytef scratch = 0;
    const int result = ::uncompress(inflated.empty() ? &scratch : inflated.data(), &inflatedSize,
                                    stored.data(), static_cast<uLong>(stored.size()));
    if (result == Z_OK) {
      // A stream shorter than recorded: keep what it holds, never stale bytes.
      inflated.resize(inflatedSize);
      break;
    }
    if (result == Z_BUF_ERROR) {
      report(rt, 900040, true, name);
      return kLoadDamaged;
    }
    if (result == Z_DATA_ERROR && !repairTried) {
      repairTried = true;
      if (verifyAndRepairFromFile(stored, expectedAdler, file.get()) == RepairResult::Repaired) continue;
    }
    if (result == Z_DATA_ERROR) {
      report(rt, 104100, true, pack, name);
      return kLoadDamaged;
    }
    report(rt, 106010, true, name);
    return kLoadDamaged;
  }
  image.data = std::move(inflated);
  return kLoadOk;
}

}  // namespace tamsel
