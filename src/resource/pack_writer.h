#pragma once
// Writing pack archives (layout in pack_format.h): what the pack tool writes and
// what the tests build their packs with.
//
// A pack is written in three steps so that a tool can stream large games: the
// directory's size follows from the names alone, so the data can be written
// after a reserved header and directory, entry by entry (encodePackEntry), and
// the header and directory last (encodePackHead).

#include <cstdint>
#include <string>
#include <vector>

#include "resource/pack_format.h"

namespace tamsel {

struct PackWriteOptions {
  bool compress = false;     // zlib, for the entries it makes smaller
  int level = 6;             // zlib level
  bool repairRecords = false;  // a parity record after each entry's data
};

struct PackSource {
  std::string name;  // Shift-JIS, relative, '\' separators
  uint8_t mediaKind = 0;
  std::vector<uint8_t> data;
};

// Refuses names a pack cannot hold or the runtime would refuse: longer than 255
// bytes, the same name twice, more than 100000 entries.
bool checkPackNames(const std::vector<std::string>& names, std::string& error);

// Bytes of the directory for these names.
uint64_t packDirectorySize(const std::vector<std::string>& names);

// Encodes one file's data: fills compression, size, stored size, Adler-32 and the
// name's hash in `entry` (whose name and media kind the caller set) and puts the
// stored bytes followed by the repair record (or the empty record) in `encoded`.
// The data offset is the caller's.
bool encodePackEntry(const uint8_t* data, size_t size, const PackWriteOptions& options, PackDirectoryEntry& entry,
                     std::vector<uint8_t>& encoded, std::string& error);

// The header and the directory for entries whose data offsets are set.
std::vector<uint8_t> encodePackHead(const std::vector<PackDirectoryEntry>& entries);

// A whole pack in memory.
bool buildPack(const std::vector<PackSource>& sources, const PackWriteOptions& options, std::vector<uint8_t>& pack,
               std::string& error);

}  // namespace tamsel
