#include "resource/pack_mount.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <numeric>
#include <unordered_map>
#include <vector>

#include "app/runtime.h"
#include "platform/files.h"
#include "platform/text_encoding.h"
#include "resource/error_report.h"
#include "resource/executable_image.h"
#include "resource/pack_format.h"
#include "shared/byte_reader.h"
#include "shared/message_codes.h"
#include "shared/sjis.h"

namespace tamsel {
namespace {

constexpr size_t kMaxScanFolders = 1000;
constexpr int kMaxScanDepth = 32;
// Packs are looked for in the game folder and in "pac" folders up to this depth.
constexpr int kPackScanDepth = 1;

constexpr const char* kCompiledConfigurationName = "tmbin\\tmcfg.tbn";

struct FileCloser {
  void operator()(std::FILE* f) const {
    if (f) std::fclose(f);
  }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// The last component of a Shift-JIS path with '\' separators (a 0x5C after a lead
// byte is part of a character).
std::string_view fileNameOf(std::string_view path) {
  size_t start = 0;
  for (size_t i = 0; i < path.size(); ++i) {
    if (isLeadByte(static_cast<uint8_t>(path[i]))) {
      ++i;
      continue;
    }
    if (path[i] == '\\') start = i + 1;
  }
  return path.substr(start);
}

// 1..9 for "update1.tpf" .. "update9.tpf" (any letter case), else 0.
int updateSlotOf(std::string_view fileName) {
  if (fileName.size() != 11 || !equalsIgnoreAsciiCase(fileName.substr(0, 6), "update") ||
      !equalsIgnoreAsciiCase(fileName.substr(7), ".tpf")) {
    return 0;
  }
  const char digit = fileName[6];
  return digit >= '1' && digit <= '9' ? digit - '0' : 0;
}

struct ScanFolder {
  std::string path;  // UTF-8 host path
  std::string name;  // Shift-JIS, as pack names show it
  int depth = 0;
};

// Entry names and hash buckets of everything mounted so far, for finding
// duplicates without comparing every pair.
struct MountScratch {
  std::vector<std::string> names;
  std::unordered_map<uint32_t, std::vector<uint32_t>> byHash;
};

// Appends the entry to the tables and settles a duplicate: an update pack's entry
// disables the earlier one, an ordinary pack's stops the mount.
int addEntry(Runtime& rt, MountScratch& scratch, uint16_t packIndex, bool updatePack, PackDirectoryEntry& entry) {
  PackTables& t = rt.resource.packs;
  const uint32_t index = static_cast<uint32_t>(t.entryHashes.size());
  t.entryHashes.push_back(entry.hash);
  t.entryPack.push_back(packIndex);
  t.entryOffsets.push_back(entry.recordOffset);
  if (equalsIgnoreAsciiCase(entry.name, kCompiledConfigurationName)) t.compiledFilesInPacks = true;

  std::vector<uint32_t>& bucket = scratch.byHash[entry.hash];
  std::vector<uint32_t> disabled;
  for (size_t k = 0; k < bucket.size();) {
    const uint32_t earlier = bucket[k];
    t.duplicatesReplaced = true;
    if (scratch.names[earlier] != entry.name) {
      ++k;
      continue;
    }
    if (!updatePack) {
      report(rt, kDuplicatePackEntryCode, false, entry.name);
      return -1;
    }
    // Replaced: its hash becomes the logical negation of itself, so no look-up
    // of the name reaches it any more.
    t.entryHashes[earlier] = t.entryHashes[earlier] == 0 ? 1 : 0;
    disabled.push_back(earlier);
    bucket.erase(bucket.begin() + static_cast<std::ptrdiff_t>(k));
  }
  bucket.push_back(index);
  scratch.names.push_back(std::move(entry.name));
  // After the last use of `bucket`: these may rehash the map.
  for (uint32_t earlier : disabled) scratch.byHash[t.entryHashes[earlier]].push_back(earlier);
  return 0;
}

// Reads the directory of registered pack `packIndex` and adds its entries.
int mountPack(Runtime& rt, MountScratch& scratch, size_t packIndex) {
  PackTables& t = rt.resource.packs;
  const MountedPack& pack = t.packs[packIndex];
  FilePtr file(openRegularFile(pack.path));
  if (!file) {
    report(rt, kPackOpenFailedCode, true, pack.name);
    return -1;
  }
  std::setvbuf(file.get(), nullptr, _IONBF, 0);
  // A directory that would run past the end of the pack is damage, not a reason
  // to allocate: its size is checked against the pack first.
  std::vector<uint8_t> directory;
  if (pack.directorySize > pack.length - kPackHeaderSize) {
    report(rt, kPackVersionCode, true, pack.name);
    return -1;
  }
  directory.resize(pack.directorySize);
  if (fseeko(file.get(), static_cast<off_t>(pack.base + kPackHeaderSize), SEEK_SET) != 0 ||
      std::fread(directory.data(), 1, directory.size(), file.get()) != directory.size()) {
    report(rt, kPackVersionCode, true, pack.name);
    return -1;
  }
  file.reset();

  std::vector<PackDirectoryEntry> entries;
  if (!parsePackDirectory(directory.data(), directory.size(), pack.entryCount, t.namePermutation, entries)) {
    report(rt, kPackVersionCode, true, pack.name);
    return -1;
  }
  const bool updatePack = !t.packsInsideExecutable && updateSlotOf(fileNameOf(pack.name)) != 0;
  for (PackDirectoryEntry& entry : entries) {
    if (static_cast<uint64_t>(entry.dataOffset) + entry.bytesAtData() > pack.length) {
      report(rt, kDamagedPackEntryCode, true, pack.name, entry.name);
      return -1;
    }
    if (addEntry(rt, scratch, static_cast<uint16_t>(packIndex), updatePack, entry) != 0) return -1;
  }
  return 0;
}

// Orders the three entry tables together by hash; equal hashes keep their mount order.
void sortTables(PackTables& t) {
  std::vector<uint32_t> order(t.entryHashes.size());
  std::iota(order.begin(), order.end(), 0u);
  std::stable_sort(order.begin(), order.end(),
                   [&](uint32_t a, uint32_t b) { return t.entryHashes[a] < t.entryHashes[b]; });
  std::vector<uint32_t> hashes(order.size());
  std::vector<uint16_t> packs(order.size());
  std::vector<uint32_t> offsets(order.size());
  for (size_t i = 0; i < order.size(); ++i) {
    hashes[i] = t.entryHashes[order[i]];
    packs[i] = t.entryPack[order[i]];
    offsets[i] = t.entryOffsets[order[i]];
  }
  t.entryHashes = std::move(hashes);
  t.entryPack = std::move(packs);
  t.entryOffsets = std::move(offsets);
}

std::string hostPathInGame(const Runtime& rt, const std::string& relative) {
  if (!relative.empty() && relative[0] == '/') return relative;
  return rt.app.gameFolder.empty() ? relative : rt.app.gameFolder + "/" + relative;
}

}  // namespace

void detectAppendedPacks(Runtime& rt) {
  PackTables& t = rt.resource.packs;
  const bool namedFile = !rt.app.gameFile.empty();
  const std::string& path = namedFile ? rt.app.gameFile : rt.app.executablePath;
  const uint64_t imageSize = executableImageSize(path);
  if (imageSize == 0) {
    // A pack named in place of the game folder is no executable: it is mounted as
    // it stands. The running program itself must say where its image ends.
    if (!namedFile) showPlainMessage(rt, "", "FS");
    return;
  }
  const int64_t fileLength = fileSize(path);
  if (imageSize == 4 || fileLength <= 0 || static_cast<uint64_t>(fileLength) <= imageSize) return;
  FilePtr file(std::fopen(path.c_str(), "rb"));
  uint8_t block[kAppendedBlockSize];
  if (!file || fseeko(file.get(), static_cast<off_t>(imageSize), SEEK_SET) != 0 ||
      std::fread(block, 1, sizeof block, file.get()) != sizeof block ||
      std::memcmp(block, kAppendedMagic, sizeof kAppendedMagic) != 0) {
    return;
  }
  t.packsInsideExecutable = true;
  t.compiledFilesInPacks = true;
  t.baseOffset = imageSize + readU32LE(block + 4);
  t.screenSaverFlag = readU32LE(block + 8) != 0;
}

std::string gameFileStem(const Runtime& rt) {
  const std::string& file =
      rt.app.gameFile.empty() && rt.resource.packs.packsInsideExecutable ? rt.app.executablePath : rt.app.gameFile;
  const size_t slash = file.find_last_of('/');
  std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
  const size_t dot = name.find_last_of('.');
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  return name;
}

void buildNamePermutation(Runtime& rt) { rt.resource.packs.namePermutation = makeNamePermutation(); }

int registerPack(Runtime& rt, const std::string& name, const std::string& path, uint64_t base) {
  PackTables& t = rt.resource.packs;
  FilePtr file(openRegularFile(path));
  if (!file) {
    report(rt, kPackOpenFailedCode, true, name);
    return -2;
  }
  uint8_t bytes[kPackHeaderSize];
  size_t got = 0;
  if (fseeko(file.get(), static_cast<off_t>(base), SEEK_SET) == 0) got = std::fread(bytes, 1, sizeof bytes, file.get());
  off_t end = -1;
  if (fseeko(file.get(), 0, SEEK_END) == 0) end = ftello(file.get());
  file.reset();
  if (end < 0) {
    report(rt, kPackOpenFailedCode, true, name);
    return -2;
  }

  PackHeader header;
  switch (parsePackHeader(bytes, got, header)) {
    case PackHeaderResult::NotAPack:
      return 0;
    case PackHeaderResult::Truncated:
      report(rt, kPackVersionCode, true, name);
      return -1;
    case PackHeaderResult::Ok:
      break;
  }
  if (header.version < kMinPackVersion) {
    report(rt, kPackVersionCode, true, name);
    return -1;
  }
  t.totalEntries += header.entryCount;
  if (t.totalEntries > kMaxPackEntries) {
    report(rt, kTooManyPackEntriesCode, true, kMaxPackEntries);
    return -1;
  }
  if (t.packs.size() >= static_cast<size_t>(kMaxPacks)) {
    report(rt, kTooManyPacksCode, true, kMaxPacks);
    return -1;
  }
  MountedPack pack;
  pack.name = name;
  pack.path = path;
  pack.base = base;
  // The whole header was read, so the pack holds at least its 32 bytes.
  pack.length = static_cast<uint64_t>(end) - base;
  pack.entryCount = header.entryCount;
  pack.directorySize = header.directorySize;
  t.packs.push_back(std::move(pack));
  return 0;
}

int scanForPacks(Runtime& rt, const std::string& rootFolder, int maxDepth) {
  PackTables& t = rt.resource.packs;
  std::vector<ScanFolder> folders;
  folders.push_back({hostPathInGame(rt, rootFolder), utf8ToCp932(rootFolder), 0});
  std::vector<DirectoryEntry> entries;
  for (size_t i = 0; i < folders.size(); ++i) {
    // A copy: appending sub-folders may move the list.
    const ScanFolder folder = folders[i];
    if (!listDirectory(folder.path, entries)) continue;
    // The file system's order is arbitrary; a fixed order keeps the pack indexes
    // and the messages the same from run to run.
    std::sort(entries.begin(), entries.end(),
              [](const DirectoryEntry& a, const DirectoryEntry& b) { return a.name < b.name; });
    for (const DirectoryEntry& entry : entries) {
      if (entry.isDirectory) {
        if (folder.depth > maxDepth || !equalsIgnoreAsciiCase(entry.name, "pac")) continue;
        if (folders.size() >= kMaxScanFolders) {
          reportPlain(rt, kTooManyFoldersCode, true);
          return -1;
        }
        if (folder.depth >= kMaxScanDepth) {
          reportPlain(rt, kFoldersTooDeepCode, true);
          return -1;
        }
        folders.push_back({folder.path + "/" + entry.name, folder.name + "\\" + utf8ToCp932(entry.name),
                           folder.depth + 1});
        continue;
      }
      if (entry.name.size() < 4 || !endsWithIgnoreAsciiCase(entry.name, ".tpf")) continue;
      const std::string name = foldAsciiLower(folder.name + "\\" + utf8ToCp932(entry.name));
      const std::string path = folder.path + "/" + entry.name;
      // Packs are regular files: a FIFO or device of such a name is passed over.
      if (fileSize(path) < 0) continue;
      if (const int slot = updateSlotOf(entry.name); slot != 0) {
        // A later find of the same update pack replaces the earlier.
        t.updateSlots[slot - 1] = {name, path};
        continue;
      }
      if (registerPack(rt, name, path) != 0) return -1;
    }
  }
  return 0;
}

int mountPacks(Runtime& rt) {
  PackTables& t = rt.resource.packs;
  t.packs.clear();
  t.totalEntries = 0;
  t.entryHashes.clear();
  t.entryPack.clear();
  t.entryOffsets.clear();
  t.updateSlots = {};
  t.duplicatesReplaced = false;

  const std::string& namedFile = rt.app.gameFile;
  if (t.packsInsideExecutable) {
    const std::string& executable = namedFile.empty() ? rt.app.executablePath : namedFile;
    const std::string name = utf8ToCp932(executable.substr(executable.find_last_of('/') + 1));
    if (registerPack(rt, name, executable, t.baseOffset) != 0) return -1;
  } else if (!namedFile.empty()) {
    const std::string name = foldAsciiLower(".\\" + utf8ToCp932(namedFile.substr(namedFile.find_last_of('/') + 1)));
    if (registerPack(rt, name, namedFile) != 0) return -1;
  } else if (scanForPacks(rt, ".", kPackScanDepth) != 0) {
    return -1;
  }
  for (const UpdatePackSlot& slot : t.updateSlots) {
    if (!slot.name.empty() && registerPack(rt, slot.name, slot.path) != 0) return -1;
  }

  t.entryHashes.reserve(t.totalEntries);
  t.entryPack.reserve(t.totalEntries);
  t.entryOffsets.reserve(t.totalEntries);
  MountScratch scratch;
  scratch.names.reserve(t.totalEntries);
  for (size_t i = 0; i < t.packs.size(); ++i) {
    if (mountPack(rt, scratch, i) != 0) return -1;
  }
  sortTables(t);
  return 0;
}

}  // namespace tamsel
