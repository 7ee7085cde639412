#pragma once
// Reading entries of the mounted packs: finding an entry by name and loading its
// data (stored or zlib-compressed, checked by Adler-32, repaired from its record).
// The record layout is in pack_format.h.

#include <cstdint>
#include <cstdio>
#include <string_view>
#include <vector>

#include "resource/file_image.h"

namespace tamsel {

struct Runtime;

struct PackEntryLocation {
  int32_t entryIndex = -1;
  int32_t packIndex = -1;
  int64_t entryInfoOffset = 0;  // the compression byte, relative to the pack's start
  MediaKind mediaKind = MediaKind::Unknown;
};

// 2 when found (same letter case as stored; the confirming name comparison ignores
// case), 0 when not, -2 when a pack holding an entry with the same hash cannot be
// opened. Binary search over the sorted hashes; only entries with the requested
// hash are read from disk.
int findPackEntry(Runtime& rt, std::string_view name, PackEntryLocation& location);

// Loads the entry described by `image` (filled by findPackEntry). Returns one of
// the kLoad* codes of file_lookup.h and reports failures itself.
int loadPackEntry(Runtime& rt, FileImage& image, std::string_view name);

// What reading one entry's data came to.
enum class PackReadStatus {
  Ok,
  Repaired,            // the stored bytes were damaged and rebuilt from the repair record
  Truncated,           // the entry's record or data lie past the end of the pack
  UnknownCompression,
  TooLarge,            // sizes no entry can have, or no memory for them
  InflateOverflow,     // the stream inflates to more than the recorded size
  Damaged,             // checksum mismatch that the repair record could not fix
  InflateFailed,       // any other inflate failure
};

// The pack-independent core of loadPackEntry, shared with the pack tool. Reads the
// entry whose compression byte is at `infoOffset` from `file`, where the pack
// starts at `base` and holds `packLength` bytes. With `checkCompressed` the stored
// bytes of a zlib entry are checked (and repaired) before inflating; otherwise only
// when inflating finds them corrupt. The file is read unbuffered or not, as opened.
PackReadStatus readPackEntryData(std::FILE* file, uint64_t base, uint64_t packLength, uint64_t infoOffset,
                                 bool checkCompressed, std::vector<uint8_t>& out);

}  // namespace tamsel
