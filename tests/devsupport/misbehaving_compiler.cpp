// A stand-in for a game's compiler that does what the file "behaviour" in the game
// folder says, most of it wrong, for the compiler link's tests.

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include "devsupport/compiler_file_block.h"
#include "devsupport/compiler_link_layout.h"
#include "platform/environment.h"
#include "platform/shared_memory.h"

namespace {

using namespace tamsel;

// Plays the compiler's side of the link's shared memory protocol and breaks it on request. main
// opens the control block under the suffix from the environment, reads one word from "behaviour"
// and acts on it. A hand-over runs in a fixed order: finish() publishes the result, count and
// size, the engine makes the file block and raises its ready flag, waitForFileBlock() opens it,
// and the contents are written. The three globals carry this state between the helpers.
SharedMemoryBlock control, fileBlock;
std::string suffix;

// Bytes go out lowest first, whatever the machine's own order.
void put(const SharedMemoryBlock& block, uint32_t offset, uint32_t value) {
  const uint8_t b[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                        static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
  writeSharedMemory(block, offset, b, 4);
}

void finish(uint8_t result, uint32_t count, uint32_t size) {
  put(control, kLinkFileCountOffset, count);
  put(control, kLinkFileBlockSizeOffset, size);
  writeSharedMemory(control, kLinkResultOffset, &result, 1);
  // The flag comes last, so that an engine polling it finds the counts and the result already
  // written.
  put(control, kLinkFinishedOffset, 1);
}

void waitForFileBlock() {
  for (;;) {
    uint8_t ready = 0;
    readSharedMemory(control, kLinkFileBlockReadyOffset, &ready, 1);
    if (ready == 1) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // The block can't be opened earlier: the engine learns the size to give it from finish().
  openSharedMemory(fileBlock, kLinkFileBlockBaseName + suffix);
}

// Hands over `block` as `count` files.
int handOver(const std::vector<uint8_t>& block, uint32_t count) {
  finish(1, count, static_cast<uint32_t>(block.size()));
  waitForFileBlock();
  writeSharedMemory(fileBlock, 0, block.data(), block.size());
  return 0;
}

std::vector<uint8_t> oneFile(const std::string& name) {
  return writeFileBlock({CompilerFile{name, {'x', 'y'}}});
}

void setFolder(const std::string& folder) {
  // The + 1 includes the closing zero, which marks the end of the folder name in its fixed-size
  // field.
  writeSharedMemory(control, kLinkFolderOffset, folder.c_str(), folder.size() + 1);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || std::strcmp(argv[1], kCompilerArgument) != 0) return 2;
  suffix = environmentValue(kLinkSuffixVariable);
  if (!openSharedMemory(control, kLinkControlBaseName + suffix)) return 2;
  std::string behaviour;
  // A bare name, so the engine must start this program in the game folder.
  std::ifstream("behaviour") >> behaviour;

  if (behaviour == "exit-early") return 3;
  if (behaviour == "crash") std::abort();
  if (behaviour == "hang") {
    for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
  }
  if (behaviour == "fail") {
    // Failed compilations may leave anything in the counts.
    finish(0, 0xFFFFFFFF, 0xFFFFFFFF);
    return 1;
  }
  if (behaviour == "crash-after-finishing") {
    // Success with no files; waiting for the ready flag puts the crash after the engine has seen
    // the result.
    finish(1, 0, 0);
    waitForFileBlock();
    std::abort();
  }
  if (behaviour == "files") {
    return handOver(writeFileBlock({CompilerFile{"tmbin\\a.tbn", {1, 2, 3}}, CompilerFile{"data\\b.txt", {}}}), 2);
  }
  if (behaviour == "work-folder") {
    setFolder("sub");
    return handOver(oneFile("tmbin\\a.tbn"), 1);
  }
  if (behaviour == "folder-outside") {
    setFolder("/tmp");
    return handOver(oneFile("tmbin\\a.tbn"), 1);
  }
  if (behaviour == "folder-unterminated") {
    // Fills the whole field, leaving no room for a closing zero.
    const std::string full(kLinkFolderSize, 'a');
    writeSharedMemory(control, kLinkFolderOffset, full.data(), full.size());
    return handOver(oneFile("tmbin\\a.tbn"), 1);
  }
  if (behaviour == "count-beyond-block") return handOver(oneFile("tmbin\\a.tbn"), 2);
  if (behaviour == "huge-count") return handOver(oneFile("tmbin\\a.tbn"), 0xFFFFFFFF);
  if (behaviour == "huge-size") {
    // Announces 4294967280 bytes, 16 short of 4 GiB.
    finish(1, 1, 0xFFFFFFF0);
    waitForFileBlock();
    return 0;
  }
  if (behaviour == "name-unterminated") {
    std::vector<uint8_t> block = oneFile("tmbin\\a.tbn");
    // The name starts at byte 4 and tmbin\a.tbn has 11 characters, so byte 15 is its closing zero.
    block[4 + 11] = 'x';
    return handOver(block, 1);
  }
  if (behaviour == "name-absolute") return handOver(oneFile("/etc/passwd"), 1);
  if (behaviour == "name-climbs") return handOver(oneFile("tmbin\\..\\..\\x.tbn"), 1);
  if (behaviour == "shrink-file-block") {
    // The block ends up smaller than the size the engine was told.
    const std::vector<uint8_t> block = oneFile("tmbin\\a.tbn");
    finish(1, 1, static_cast<uint32_t>(block.size()));
    waitForFileBlock();
    writeSharedMemory(fileBlock, 0, block.data(), block.size());
    return ftruncate(fileBlock.descriptor, 8) == 0 ? 0 : 4;
  }
  if (behaviour == "shrink-control") {
    // Reading the flag must not fault when the block is gone from under the reader.
    if (ftruncate(control.descriptor, 0) != 0) return 4;
    for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
  }
  return 5;
}
