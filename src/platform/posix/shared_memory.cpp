/*
 * Shares named blocks of memory with other programs through POSIX shared memory objects. A block
 * is made by its creator or opened by name, then read and written by offset through its
 * descriptor, without a mapping here. The block records whether it owns the name, and only an
 * owner removes that name on release. Nothing here locks, so programs that use the same block must
 * agree on their own order of access.
 */
#include "platform/shared_memory.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace tamsel {
namespace {

// A block lives in a memory file system, where plain reads and writes see the same
// pages as the other program's mapping.
bool transfer(int descriptor, uint64_t offset, void* bytes, size_t count, bool writing) {
  auto* at = static_cast<uint8_t*>(bytes);
  while (count > 0) {
    const ssize_t done = writing ? pwrite(descriptor, at, count, static_cast<off_t>(offset))
                                 : pread(descriptor, at, count, static_cast<off_t>(offset));
    if (done < 0 && errno == EINTR) continue;
    // A read that reaches the end of the block returns 0 and fails here, although the bytes before
    // the end may already have been copied out.
    if (done <= 0) return false;
    at += done;
    offset += static_cast<uint64_t>(done);
    count -= static_cast<size_t>(done);
  }
  return true;
}

}  // namespace

bool createSharedMemory(SharedMemoryBlock& block, const std::string& name, uint64_t size) {
  // Whatever the block held before is released first, even if the creation then fails.
  releaseSharedMemory(block);
  if (size > static_cast<uint64_t>(INT64_MAX)) return false;
  // O_EXCL refuses a name that already exists, so a successful call really did create the object
  // and may own its name.
  const int descriptor = shm_open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (descriptor < 0) return false;
  // A new object has size 0, and ftruncate extends it with zero bytes.
  if (ftruncate(descriptor, static_cast<off_t>(size)) != 0) {
    close(descriptor);
    shm_unlink(name.c_str());
    return false;
  }
  block.descriptor = descriptor;
  block.name = name;
  block.ownsName = true;
  return true;
}

bool openSharedMemory(SharedMemoryBlock& block, const std::string& name) {
  releaseSharedMemory(block);
  const int descriptor = shm_open(name.c_str(), O_RDWR | O_CLOEXEC, 0);
  if (descriptor < 0) return false;
  block.descriptor = descriptor;
  block.name = name;
  block.ownsName = false;
  return true;
}

int64_t sharedMemorySize(const SharedMemoryBlock& block) {
  struct stat info {};
  if (block.descriptor < 0 || fstat(block.descriptor, &info) != 0) return -1;
  return static_cast<int64_t>(info.st_size);
}

bool readSharedMemory(const SharedMemoryBlock& block, uint64_t offset, void* out, size_t count) {
  if (block.descriptor < 0) return false;
  return transfer(block.descriptor, offset, out, count, false);
}

bool writeSharedMemory(const SharedMemoryBlock& block, uint64_t offset, const void* bytes, size_t count) {
  // A write past the end would grow the block instead of failing.
  const int64_t size = sharedMemorySize(block);
  // Subtracting avoids the overflow that offset + count could have. With a size of 100 and an
  // offset of 90, a count of 10 passes and 11 fails.
  if (size < 0 || offset > static_cast<uint64_t>(size) || count > static_cast<uint64_t>(size) - offset) return false;
  return transfer(block.descriptor, offset, const_cast<void*>(bytes), count, true);
}

void releaseSharedMemory(SharedMemoryBlock& block) {
  if (block.descriptor >= 0) close(block.descriptor);
  // Unlinking removes only the name; programs that already have the object open or mapped keep
  // using it.
  if (block.ownsName && !block.name.empty()) shm_unlink(block.name.c_str());
  // The reset block has no descriptor and no owned name, so a second release does nothing.
  block = SharedMemoryBlock{};
}

bool sharedMemoryExists(const std::string& name) {
  const int descriptor = shm_open(name.c_str(), O_RDONLY | O_CLOEXEC, 0);
  // Only ENOENT means absent. An object that exists but may not be opened, as with EACCES, still
  // counts as existing.
  if (descriptor < 0) return errno != ENOENT;
  close(descriptor);
  return true;
}

}  // namespace tamsel
