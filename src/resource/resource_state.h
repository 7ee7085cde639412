#pragma once
// Everything the resource subsystem keeps for the run: the memory cache, the files
// handed over by the compiler, the mounted packs and the folder listings used to
// find loose files whatever their letter case.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "resource/file_image.h"
#include "resource/pack_tables.h"

namespace tamsel {

constexpr int kMemoryCacheGroups = 4;
constexpr int kMemoryCacheSlots = 512;

struct CachedFile {
  bool used = false;
  std::string name;  // Shift-JIS, compared ignoring ASCII case
  MediaKind mediaKind = MediaKind::Unknown;
  std::vector<uint8_t> bytes;
};

struct CompilerFile {
  std::string name;
  std::vector<uint8_t> bytes;
};

struct ResourceState {
  std::vector<CachedFile> memoryCache[kMemoryCacheGroups];  // up to 512 entries per group
  std::vector<CompilerFile> compilerFiles;
  PackTables packs;

  // Folder listings by UTF-8 host path, filled on demand while looking up loose files
  // and dropped whenever the engine writes into the game folder.
  std::map<std::string, std::vector<std::pair<std::string, bool>>> folderListings;

  // Names of missing files already noted on stderr (debug mode).
  std::set<std::string> notedMissing;
};

}  // namespace tamsel
