#pragma once
// File-system services with UTF-8 paths: listing folders, probing, the running
// executable, the current directory. Reading and writing file contents uses the
// C library's streams directly; files from outside are opened for reading with
// openRegularFile.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace tamsel {

struct DirectoryEntry {
  std::string name;  // UTF-8, no folder part
  bool isDirectory = false;
};

// Entries of `folder` without "." and ".."; false when it cannot be read.
bool listDirectory(const std::string& folder, std::vector<DirectoryEntry>& entries);

bool isDirectory(const std::string& path);
bool isRegularFile(const std::string& path);
bool isReadableDirectory(const std::string& path);

// Size of a regular file, or -1.
int64_t fileSize(const std::string& path);

// When a regular file was last changed, in nanoseconds since 1970; -1 when it is
// none.
int64_t fileModifiedTime(const std::string& path);

// Opens `path` for binary reading when it is a regular file; null otherwise. A
// folder, FIFO, socket or device is refused without waiting for a writer or a
// device (it is opened without blocking and tested on the open descriptor, so a
// file swapped for one after a look-up is refused too); errno then says EISDIR for
// a folder and EINVAL for the others. The caller closes the stream.
std::FILE* openRegularFile(const std::string& path);

// The absolute, symlink-free form of `path`, or "" when it does not exist.
std::string canonicalPath(const std::string& path);

// Full path of the running program ("" when it cannot be told).
std::string executablePath();

bool changeDirectory(const std::string& path);

// Creates and deletes a uniquely named file in `folder` whose name starts with
// `prefix`; true when both worked (the folder is writable).
bool probeWritable(const std::string& folder, const char* prefix);

// Creates `path` and its missing parents.
bool makeDirectories(const std::string& path);

// Replaces `target` by `source` in one step (both in the same folder).
bool replaceFile(const std::string& source, const std::string& target);

// Flushes a written file to the disk before it replaces another.
bool syncFile(const std::string& path);

// Flushes a folder's entries to the disk, so that a file just renamed into it stays.
bool syncFolder(const std::string& path);

// The number a host error (errno) has in the numbering of the error texts games
// carry (0..36, that of the C library the games were made with); a number without a
// counterpart there is returned above 36.
int gameErrorNumber(int hostError);

bool removeFile(const std::string& path);

// Removes an empty folder.
bool removeEmptyFolder(const std::string& path);

// Creates a new, uniquely named folder in the temporary folder ($TMPDIR, else /tmp)
// whose name starts with `prefix`; its path, or "" when none could be made.
std::string makeTemporaryFolder(const std::string& prefix);

// Lets everyone who may read the file also run it (a bundled game executable).
bool makeExecutable(const std::string& path);

}  // namespace tamsel
