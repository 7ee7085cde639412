/*
 * Finds where an ELF file's own image ends from its header alone, and builds the marker block that
 * stands there in front of an appended pack. The path variant reads just the header bytes and
 * leaves all judgement to the parser, with 0 as the answer for any failure.
 */
#include "resource/executable_image.h"

#include <cstdio>
#include <cstring>

#include "shared/byte_reader.h"
#include "shared/byte_writer.h"

namespace tamsel {

uint64_t elfImageSize(const uint8_t* header, size_t size) {
  static const uint8_t kElfMagic[4] = {0x7F, 'E', 'L', 'F'};
  if (size < kElfHeaderSize || std::memcmp(header, kElfMagic, 4) != 0) return 0;
  const uint8_t elfClass = header[4];
  const uint8_t byteOrder = header[5];
  if (byteOrder != 1) return 0;  // little-endian only
  ByteReader reader(header, size);
  uint64_t sectionTable = 0;
  if (elfClass == 1) {
    reader.seek(0x20);
    sectionTable = reader.u32();
    // Jumps to the entry size; the entry count follows it directly in both classes, so the reads
    // after the branches are shared.
    reader.seek(0x2E);
  } else if (elfClass == 2) {
    reader.seek(0x28);
    sectionTable = reader.u64();
    reader.seek(0x3A);
  } else {
    return 0;
  }
  const uint64_t entrySize = reader.u16();
  const uint64_t entryCount = reader.u16();
  if (reader.failed) return 0;
  // A table at offset 7000 with 30 entries of 64 bytes ends at 7000 + 1920 = 8920.
  return sectionTable + entrySize * entryCount;
}

uint64_t executableImageSize(const std::string& path) {
  std::FILE* file = path.empty() ? nullptr : std::fopen(path.c_str(), "rb");
  if (!file) return 0;
  uint8_t header[kElfHeaderSize];
  const size_t got = std::fread(header, 1, sizeof header, file);
  std::fclose(file);
  return elfImageSize(header, got);
}

std::vector<uint8_t> appendedBlock(bool screenSaver) {
  ByteWriter out;
  out.raw(kAppendedMagic, sizeof kAppendedMagic);
  // Counted from the image size, so the block's own length places the pack right behind it.
  out.u32(kAppendedBlockSize);
  out.u32(screenSaver ? 1 : 0);
  return out.bytes;
}

}  // namespace tamsel
