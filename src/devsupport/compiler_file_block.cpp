/*
 * Packs compiled files into one byte block and unpacks such a block again, checking each name on
 * the way in. Reading gives the full list or an empty one, never a partial one.
 */
#include "devsupport/compiler_file_block.h"

#include "shared/byte_reader.h"
#include "shared/byte_writer.h"
#include "shared/sjis.h"

namespace tamsel {
namespace {

// The smallest room one file takes: its two lengths and a one-byte name.
constexpr size_t kSmallestFile = 4 + 2 + 4;

}  // namespace

bool isGamePlaceName(std::string_view name) {
  if (name.empty() || name[0] == '\\' || name[0] == '/') return false;
  if (name.size() >= 2 && name[1] == ':') return false;
  // Only a part that is exactly ".." is refused, so dots within a longer part pass.
  for (const std::string& part : splitGameName(name)) {
    if (part == "..") return false;
  }
  return true;
}

bool readFileBlock(const std::vector<uint8_t>& block, uint32_t count, std::vector<CompilerFile>& files) {
  files.clear();
  // Bounds the count before the reserve below: a 16-byte block has room for at most 16 / 10 = 1
  // file.
  if (count > block.size() / kSmallestFile) return false;
  ByteReader in(block.data(), block.size());
  files.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t nameLength = in.u32();
    const uint8_t* name = in.take(nameLength);
    if (!name || nameLength < 2 || name[nameLength - 1] != 0) break;
    const std::string_view text(reinterpret_cast<const char*>(name), nameLength - 1);
    if (text.find('\0') != std::string_view::npos || !isGamePlaceName(text)) break;
    const uint32_t size = in.u32();
    const uint8_t* bytes = in.take(size);
    if (!bytes) break;
    files.push_back(CompilerFile{std::string(text), std::vector<uint8_t>(bytes, bytes + size)});
  }
  // Each break leaves the list shorter than `count`, so this one comparison tells success from
  // failure.
  if (files.size() == count) return true;
  files.clear();
  return false;
}

std::vector<uint8_t> writeFileBlock(const std::vector<CompilerFile>& files) {
  ByteWriter out;
  for (const CompilerFile& file : files) {
    // The stored length counts the terminating zero: "ab" is written as 3.
    out.u32(static_cast<uint32_t>(file.name.size() + 1));
    out.cstring(file.name);
    out.u32(static_cast<uint32_t>(file.bytes.size()));
    out.raw(file.bytes.data(), file.bytes.size());
  }
  return std::move(out.bytes);
}

}  // namespace tamsel
