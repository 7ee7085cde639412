#pragma once
// The pack archive (".tpf") layout, shared by the runtime, the pack tool and the
// tests. All integers are little-endian; offsets count from the start of the pack
// (for a pack appended to the executable, from its base offset).
//
// Header, 32 bytes:
//   0   4  magic "TPF\0"
//   4   4  format version (u32), accepted from 234
//   8   4  entry count (u32)
//   12  4  directory size in bytes (u32)
//   16  16 reserved, zero
//
// Directory, from offset 32, entry count entries back to back:
//   0    4  CRC-32 of the plain name (the bytes as stored, before encoding)
//   4    1  encoded name length e; the plain length L = permutation[255 - e]
//   5    L  name, each byte stored as its complement
//   5+L  1  media kind (0 unknown, 1 BMP, 2 PNG, 3 JPEG, 4 GIF, 5 WAV, 6 Ogg, 7 PSD)
//   6+L  1  compression: 0 stored, 1 zlib stream
//   7+L  4  size of the file
//   11+L 4  stored size (equals the size when stored)
//   15+L 4  data offset
//   19+L 4  Adler-32 (start 1) of the stored bytes
// An entry is 23 + L bytes. Names are relative Shift-JIS paths with '\'.
//
// Data: at each entry's data offset its stored bytes, directly followed by the
// repair record (pack_repair.h); a record of parity length 0 means "none".

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tamsel {

constexpr uint8_t kPackMagic[4] = {'T', 'P', 'F', 0};
constexpr size_t kPackHeaderSize = 32;
constexpr uint32_t kMinPackVersion = 234;
constexpr uint32_t kPackWriterVersion = 234;
constexpr size_t kPackEntryFixedSize = 23;
constexpr size_t kPackEntryInfoSize = 17;  // compression byte .. Adler-32
constexpr size_t kMaxPackNameLength = 255;

constexpr uint8_t kPackStored = 0;
constexpr uint8_t kPackZlib = 1;

// Encoded name length byte -> plain length, through entry 255 - e. The identity
// with twelve pairs exchanged; an involution, so it also encodes.
std::array<uint8_t, 256> makeNamePermutation();

// The encoded length byte for a plain length (0..255).
uint8_t encodeNameLength(const std::array<uint8_t, 256>& permutation, size_t length);

struct PackHeader {
  uint32_t version = 0;
  uint32_t entryCount = 0;
  uint32_t directorySize = 0;
};

enum class PackHeaderResult { Ok, NotAPack, Truncated };

// Reads the header from the first bytes of a file. NotAPack: the magic is not
// "TPF\0" (or the file is too short to hold it); Truncated: the magic is there
// but the header is not whole.
PackHeaderResult parsePackHeader(const uint8_t* bytes, size_t size, PackHeader& header);

struct PackDirectoryEntry {
  uint32_t hash = 0;
  uint32_t recordOffset = 0;  // offset of the encoded length byte (entry start + 4)
  std::string name;           // plain (decoded) name
  uint8_t mediaKind = 0;
  uint8_t compression = 0;
  uint32_t size = 0;
  uint32_t storedSize = 0;
  uint32_t dataOffset = 0;
  uint32_t adler = 0;

  // Bytes read at the data offset: the size when stored, else the stored size.
  uint32_t bytesAtData() const { return compression == kPackStored ? size : storedSize; }
};

// Decodes `entryCount` entries from the directory bytes (which start at pack
// offset 32). False when the entries do not fit the directory.
bool parsePackDirectory(const uint8_t* directory, size_t directorySize, uint32_t entryCount,
                        const std::array<uint8_t, 256>& permutation, std::vector<PackDirectoryEntry>& entries);

}  // namespace tamsel
