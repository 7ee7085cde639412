#pragma once
// The running executable as a container: a pack appended to it makes a game that
// ships as one file. The executable's own image ends where its ELF section-header
// table ends (e_shoff + e_shnum * e_shentsize); data after that offset that
// starts with the appended block below belongs to the game.
//
// Appended block, at the image size (little-endian):
//   0  4  "TMER"
//   4  4  extra offset: the pack starts at image size + extra offset
//   8  4  screen-saver flag (non-zero: the executable is a screen saver)

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tamsel {

constexpr uint8_t kAppendedMagic[4] = {'T', 'M', 'E', 'R'};
constexpr size_t kAppendedBlockSize = 12;
// Enough of the file for the ELF header of either class.
constexpr size_t kElfHeaderSize = 64;

// The image size recorded by a little-endian ELF header (32- or 64-bit), or 0
// when the bytes are not one.
uint64_t elfImageSize(const uint8_t* header, size_t size);

// The image size of the executable file at `path`, or 0 when it cannot be read or
// is not a little-endian ELF file.
uint64_t executableImageSize(const std::string& path);

// The appended block for a pack that follows it directly.
std::vector<uint8_t> appendedBlock(bool screenSaver);

}  // namespace tamsel
