#pragma once
// Reading entries of the mounted packs: finding an entry by name and loading its
// data (stored or zlib-compressed, checked by Adler-32, repaired from its record).
//
// Entry record in the directory, from the entry's offset (all little-endian):
//   u8  encoded name length e (plain length = permutation[255 - e])
//   L   name bytes, each stored as its complement
//   u8  media kind
//   u8  compression: 0 stored, 1 zlib      <- entryInfoOffset points here
//   u32 size, u32 stored size, u32 data offset, u32 Adler-32 of the stored bytes

#include <cstdint>
#include <string>
#include <string_view>

#include "resource/file_image.h"

namespace tamsel {

struct Runtime;

struct PackEntryLocation {
  int32_t entryIndex = -1;
  int32_t packIndex = -1;
  int64_t entryInfoOffset = 0;
  MediaKind mediaKind = MediaKind::Unknown;
};

// 2 when found (same letter case as stored; the confirming name comparison ignores
// case), 0 when not, -2 when a pack holding an entry with the same hash cannot be opened.
int findPackEntry(Runtime& rt, std::string_view name, PackEntryLocation& location);

// Loads the entry described by `image` (filled by findPackEntry). Returns one of
// the kLoad* codes of file_lookup.h and reports failures itself.
int loadPackEntry(Runtime& rt, FileImage& image, std::string_view name);

}  // namespace tamsel
