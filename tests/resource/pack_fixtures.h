#pragma once
// Small packs for the resource tests, written by the same writer as the pack tool.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/runtime.h"
#include "resource/pack_format.h"
#include "resource/pack_mount.h"
#include "resource/pack_writer.h"
#include "support/test_support.h"

namespace tamsel::test {

inline std::vector<uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

inline PackSource source(const std::string& name, const std::string& text, uint8_t mediaKind = 0) {
  return {name, mediaKind, bytesOf(text)};
}

inline std::vector<uint8_t> makePack(const std::vector<PackSource>& sources, PackWriteOptions options = {}) {
  std::vector<uint8_t> pack;
  std::string error;
  EXPECT_TRUE(buildPack(sources, options, pack, error)) << error;
  return pack;
}

// The directory of a built pack, for tests that damage one entry.
inline std::vector<PackDirectoryEntry> directoryOf(const std::vector<uint8_t>& pack) {
  PackHeader header;
  EXPECT_EQ(parsePackHeader(pack.data(), pack.size(), header), PackHeaderResult::Ok);
  std::vector<PackDirectoryEntry> entries;
  EXPECT_TRUE(parsePackDirectory(pack.data() + kPackHeaderSize, header.directorySize, header.entryCount,
                                 makeNamePermutation(), entries));
  return entries;
}

// Offset of the entry's compression byte in the pack.
inline size_t infoOffsetOf(const PackDirectoryEntry& entry) { return entry.recordOffset + 1 + entry.name.size() + 1; }

inline void putU32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

// A headless runtime for the game in `folder`, ready to mount packs.
inline std::unique_ptr<Runtime> packRuntime(const TempFolder& folder) {
  auto rt = headlessRuntime(folder.path());
  if (rt) buildNamePermutation(*rt);
  return rt;
}

inline std::vector<uint32_t> reportedCodes(const Runtime& rt) {
  std::vector<uint32_t> codes;
  for (const auto& message : rt.errors.reported) codes.push_back(message.code);
  return codes;
}

// The smallest file our executable-image reader accepts: a 64-bit ELF header whose
// one section header ends the image at byte 128.
inline std::vector<uint8_t> fakeExecutable() {
  std::vector<uint8_t> image(128, 0);
  const uint8_t ident[] = {0x7F, 'E', 'L', 'F', 2, 1, 1};
  std::copy(std::begin(ident), std::end(ident), image.begin());
  image[0x28] = 64;  // e_shoff
  image[0x3A] = 64;  // e_shentsize
  image[0x3C] = 1;   // e_shnum
  return image;
}

}  // namespace tamsel::test
