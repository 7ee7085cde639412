// Opening a pack file, or the pack appended to an executable.

#include <cerrno>
#include <cstring>

#include "resource/executable_image.h"
#include "shared/byte_reader.h"
#include "tpftool.h"

namespace tamsel::tpftool {

// Finds and reads the head of a pack, whether it fills the file or follows an executable image.
// openPackFile works in a fixed order, each step relying on the one before: file length, start of
// the pack, header, directory. On failure the caller's PackFile keeps the open file and this
// destructor closes it, so the error returns need no cleanup.
PackFile::~PackFile() {
  if (file) std::fclose(file);
}

namespace {

// Where the pack starts: 0 for a pack file, after the appended block for a
// bundled executable.
bool findPackStart(std::FILE* file, uint64_t fileLength, uint64_t& base, std::string& error) {
  uint8_t header[kElfHeaderSize];
  // A file shorter than an ELF header is no error here; elfImageSize gets the count actually read,
  // and a result of 0 leaves the base at 0.
  const size_t got = std::fread(header, 1, sizeof header, file);
  const uint64_t imageSize = elfImageSize(header, got);
  base = 0;
  if (imageSize == 0) return true;
  uint8_t block[kAppendedBlockSize];
  if (imageSize >= fileLength || fseeko(file, static_cast<off_t>(imageSize), SEEK_SET) != 0 ||
      std::fread(block, 1, sizeof block, file) != sizeof block ||
      std::memcmp(block, kAppendedMagic, sizeof kAppendedMagic) != 0) {
    error = "an executable without an appended pack";
    return false;
  }
  // The distance stored in the block counts from the block's own start: an image of 1000000 bytes
  // and a stored 16 put the pack at 1000016.
  base = imageSize + readU32LE(block + 4);
  return true;
}

}  // namespace

// Expects a PackFile not opened before, since a file it already held would be overwritten without
// being closed.
bool openPackFile(const std::string& path, PackFile& pack, std::string& error) {
  pack.file = std::fopen(path.c_str(), "rb");
  if (!pack.file) {
    error = withReason("cannot open");
    return false;
  }
  off_t end = -1;
  if (fseeko(pack.file, 0, SEEK_END) == 0) end = ftello(pack.file);
  if (end < 0 || fseeko(pack.file, 0, SEEK_SET) != 0) {
    error = withReason("cannot read");
    return false;
  }
  if (!findPackStart(pack.file, static_cast<uint64_t>(end), pack.base, error)) return false;
  // Checked before the subtraction below, which is unsigned and would wrap.
  if (pack.base > static_cast<uint64_t>(end)) {
    error = "the appended block points past the end of the file";
    return false;
  }
  pack.length = static_cast<uint64_t>(end) - pack.base;

  uint8_t header[kPackHeaderSize];
  size_t got = 0;
  if (fseeko(pack.file, static_cast<off_t>(pack.base), SEEK_SET) == 0) {
    got = std::fread(header, 1, sizeof header, pack.file);
  }
  switch (parsePackHeader(header, got, pack.header)) {
    case PackHeaderResult::NotAPack:
      error = "not a pack (no \"TPF\" magic)";
      return false;
    case PackHeaderResult::Truncated:
      error = "the header is cut short";
      return false;
    case PackHeaderResult::Ok:
      break;
  }
  if (pack.header.version < kMinPackVersion) {
    error = "format version " + std::to_string(pack.header.version) + " is older than " +
            std::to_string(kMinPackVersion);
    return false;
  }
  // Limits the size taken from the file before a buffer of that size is allocated.
  if (pack.header.directorySize > pack.length - kPackHeaderSize) {
    error = "the directory runs past the end of the pack";
    return false;
  }
  std::vector<uint8_t> directory(pack.header.directorySize);
  // Needs no seek: reading the header left the position at the directory.
  if (std::fread(directory.data(), 1, directory.size(), pack.file) != directory.size()) {
    error = withReason("cannot read the directory");
    return false;
  }
  if (!parsePackDirectory(directory.data(), directory.size(), pack.header.entryCount, makeNamePermutation(),
                          pack.entries)) {
    error = "the directory does not hold its " + std::to_string(pack.header.entryCount) + " entries";
    return false;
  }
  return true;
}

}  // namespace tamsel::tpftool
