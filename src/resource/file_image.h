#pragma once
// A data file found by look-up and loaded whole into memory.

#include <cstdint>
#include <vector>

namespace tamsel {

enum class MediaKind : uint8_t { Unknown = 0, Bmp = 1, Png = 2, Jpeg = 3, Gif = 4, Wav = 5, OggVorbis = 6, Psd = 7 };

enum class FileSource : uint8_t { None = 0, Loose = 1, Pack = 2, Compiler = 3, MemoryCache = 4 };

struct FileImage {
  std::vector<uint8_t> data;  // the file's bytes after a successful load; the caller owns them
  FileSource source = FileSource::None;
  MediaKind mediaKind = MediaKind::Unknown;
  int32_t entryIndex = -1;       // pack directory entry (Pack)
  int32_t packIndex = -1;        // mounted pack (Pack)
  int64_t entryInfoOffset = 0;   // offset of the entry's compression byte in its pack (Pack)
  int32_t compilerItem = -1;     // index in the compiler-provided list (Compiler)
  int32_t cacheGroup = -1;       // position in the memory cache (MemoryCache)
  int32_t cacheSlot = -1;

  int32_t size() const { return static_cast<int32_t>(data.size()); }
};

}  // namespace tamsel
