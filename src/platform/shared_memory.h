#pragma once
// Named blocks of memory shared with another program, which finds them by name.
// Both sides read and write through copies at byte offsets rather than through a
// pointer into the block: the other program may shrink the block at any time, and
// a copy then comes up short instead of faulting.

#include <cstddef>
#include <cstdint>
#include <string>

namespace tamsel {

struct SharedMemoryBlock {
  int descriptor = -1;
  std::string name;
  bool ownsName = false;  // made by this process: its name goes away on release
};

// Makes a new block `name` ("/" and no other slash) of `size` zero bytes that only
// this user may open. False when the name is taken or the block cannot be made.
bool createSharedMemory(SharedMemoryBlock& block, const std::string& name, uint64_t size);

// Opens the existing block `name` for reading and writing.
bool openSharedMemory(SharedMemoryBlock& block, const std::string& name);

// Current size of the block in bytes, or -1.
int64_t sharedMemorySize(const SharedMemoryBlock& block);

// Copy `count` bytes at `offset` out of or into the block; false when the block does
// not hold all of them (nothing beyond its end is touched).
bool readSharedMemory(const SharedMemoryBlock& block, uint64_t offset, void* out, size_t count);
bool writeSharedMemory(const SharedMemoryBlock& block, uint64_t offset, const void* bytes, size_t count);

// Closes the block; the block's maker also removes its name. Safe to call twice.
void releaseSharedMemory(SharedMemoryBlock& block);

// True while some block of that name exists.
bool sharedMemoryExists(const std::string& name);

}  // namespace tamsel
