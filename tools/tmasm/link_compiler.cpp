/*
 * Runs one compilation for the engine and passes the result back through two shared memory blocks.
 * The control block supplies the format version and the source folder, and takes back the outcome,
 * file count and block size. The file block can be opened only after that, so a successful run
 * announces its size, waits for the ready flag, then opens the block and fills it. A failed run
 * reports zero files and zero bytes.
 */
#include "link_compiler.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "assembler.h"
#include "devsupport/compiler_file_block.h"
#include "devsupport/compiler_link_layout.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/shared_memory.h"
#include "platform/text_encoding.h"
#include "shared/sjis.h"
#include "source_files.h"

namespace tamsel::tmasm {
namespace {

// The engine makes the file block as soon as it sees the compilation finished; a
// minute without it means the engine is gone.
constexpr int kFileBlockWaitPolls = 6000;

// Builds the number from four bytes, lowest first, whatever the host's byte order: D2 01 00 00
// gives 0x1D2, which is 466. The top byte is made unsigned before its shift because 0x80 or more,
// shifted by 24, does not fit a signed 32-bit int. If the read fails, value is left as it was.
bool readU32(const SharedMemoryBlock& block, uint32_t offset, uint32_t& value) {
  uint8_t b[4];
  if (!readSharedMemory(block, offset, b, 4)) return false;
  value = b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
  return true;
}

bool writeU32(const SharedMemoryBlock& block, uint32_t offset, uint32_t value) {
  const uint8_t b[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                        static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
  return writeSharedMemory(block, offset, b, 4);
}

// The folder must be empty or end in '/', since names are appended to it directly. A folder that
// cannot be listed gives the same empty result as one without sources.
std::vector<std::string> sourcesIn(const std::string& folder) {
  std::vector<DirectoryEntry> entries;
  std::vector<std::string> paths;
  if (!listDirectory(folder, entries)) return paths;
  // Plain string order, independent of how the directory is listed: 10.tms comes before 2.tms, and
  // B.tms before a.tms.
  std::sort(entries.begin(), entries.end(),
            [](const DirectoryEntry& a, const DirectoryEntry& b) { return a.name < b.name; });
  for (const DirectoryEntry& entry : entries) {
    const std::string path = folder + entry.name;
    if (endsWithIgnoreAsciiCase(entry.name, ".tms") && isRegularFile(path)) paths.push_back(path);
  }
  return paths;
}

// Compiled files as the engine names them: Shift-JIS with '\'.
std::vector<CompilerFile> asEngineFiles(std::vector<OutputFile>& outputs) {
  std::vector<CompilerFile> files;
  for (OutputFile& output : outputs) {
    // Slashes can be replaced after the conversion because the second byte of a Shift-JIS
    // character is at least 0x40 and '/' is 0x2F. tmbin/tmc.tbn becomes tmbin\tmc.tbn.
    std::string name = utf8ToCp932(output.name);
    slashesToBackslashes(name);
    // The bytes are moved out, so the caller must not use the contents of outputs afterwards.
    files.push_back(CompilerFile{std::move(name), std::move(output.bytes)});
  }
  return files;
}

// Tells the engine the outcome; the flag goes last, once everything it covers is there.
bool finish(const SharedMemoryBlock& control, bool success, uint32_t count, uint32_t size) {
  const uint8_t result = success ? 1 : 0;
  // The first failed write ends the chain, so the finished flag is not set over fields that were
  // not written.
  return writeU32(control, kLinkFileCountOffset, count) && writeU32(control, kLinkFileBlockSizeOffset, size) &&
         writeSharedMemory(control, kLinkResultOffset, &result, 1) && writeU32(control, kLinkFinishedOffset, 1);
}

// 6000 polls with a sleep of at least 10 ms make up the minute. False covers both a timeout and a
// control block that cannot be read.
bool waitForFileBlock(const SharedMemoryBlock& control) {
  for (int poll = 0; poll < kFileBlockWaitPolls; ++poll) {
    uint32_t ready = 0;
    if (!readU32(control, kLinkFileBlockReadyOffset, ready)) return false;
    if (ready == 1) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

int fail(const char* what) {
  std::fprintf(stderr, "tmasm tm: %s\n", what);
  return 1;
}

}  // namespace

int compileForEngine() {
  const std::string suffix = environmentValue(kLinkSuffixVariable);
  if (suffix.empty()) {
    std::fprintf(stderr, "tmasm tm: only the engine starts this, as a game's compiler (%s is not set)\n",
                 kLinkSuffixVariable);
    return 2;
  }
  SharedMemoryBlock control, fileBlock;
  // Declared after both blocks, so it is destroyed before them and releases them on each return
  // below, even where fileBlock was not opened yet.
  struct Release {
    SharedMemoryBlock& a;
    SharedMemoryBlock& b;
    ~Release() {
      releaseSharedMemory(a);
      releaseSharedMemory(b);
    }
  } release{control, fileBlock};
  if (!openSharedMemory(control, kLinkControlBaseName + suffix)) return fail("the engine's control block is missing");

  uint32_t version = 0;
  char named[kLinkFolderSize] = {};
  // The folder name needs a zero byte inside the array; without one, building a string from it
  // would read past the end.
  if (!readU32(control, kLinkVersionOffset, version) ||
      !readSharedMemory(control, kLinkFolderOffset, named, sizeof named) || !std::memchr(named, 0, sizeof named)) {
    return fail("the engine's control block is damaged");
  }
  if (version != kLinkVersion) {
    finish(control, false, 0, 0);
    return fail(("the engine speaks format " + std::to_string(version) + ", this compiler " +
                 std::to_string(kLinkVersion)).c_str());
  }
  std::string folder = named;
  // An empty name stays empty, because a slash added to it would name the root folder.
  if (!folder.empty() && folder.back() != '/') folder += '/';

  std::vector<SourceFile> sources;
  const std::vector<std::string> paths = sourcesIn(folder);
  std::vector<OutputFile> outputs;
  std::vector<std::string> errors;
  bool assembled = false;
  if (paths.empty()) {
    std::fprintf(stderr, "tmasm tm: %s holds no .tms source\n", folder.c_str());
  } else if (readSourceFiles(paths, sources)) {
    assembled = assemble(sources, outputs, errors);
    for (const std::string& line : errors) std::fprintf(stderr, "%s\n", line.c_str());
  }
  // No sources, an unreadable source and assembly errors all end here. The result of the wait is
  // ignored because the exit status is 1 either way.
  if (!assembled) {
    finish(control, false, 0, 0);
    waitForFileBlock(control);
    return 1;
  }

  const std::vector<CompilerFile> files = asEngineFiles(outputs);
  const std::vector<uint8_t> block = writeFileBlock(files);
  // Checked before success is announced and before the size is narrowed to 32 bits for the control
  // block.
  if (block.size() > kLinkMaxFileBlockSize) {
    finish(control, false, 0, 0);
    return fail("the compiled files are too large to hand over");
  }
  if (!finish(control, true, static_cast<uint32_t>(files.size()), static_cast<uint32_t>(block.size()))) {
    return fail("the engine's control block cannot be written");
  }
  if (!waitForFileBlock(control)) return fail("the engine did not make the file block");
  if (!openSharedMemory(fileBlock, kLinkFileBlockBaseName + suffix) ||
      !writeSharedMemory(fileBlock, 0, block.data(), block.size())) {
    return fail("the engine's file block cannot be written");
  }
  return 0;
}

}  // namespace tamsel::tmasm
