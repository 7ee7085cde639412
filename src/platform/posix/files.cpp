/*
 * Wraps the POSIX file calls that the engine needs: listing and testing paths, opening, replacing
 * and syncing files, and making temporary folders. Failure is reported through the return value,
 * as false, -1, null or an empty string, and nothing is thrown for a failed system call. The path
 * tests use stat, so a symbolic link counts as whatever it points to. No state is kept between
 * calls apart from the process's current directory.
 */
#include "platform/files.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/environment.h"

namespace tamsel {

bool listDirectory(const std::string& folder, std::vector<DirectoryEntry>& entries) {
  entries.clear();
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return false;
  while (const dirent* e = readdir(dir)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    DirectoryEntry entry;
    entry.name = name;
    // The type that readdir delivers saves a stat for each entry. Only links and entries of file
    // systems that report no type need the slower isDirectory, which follows the link.
    if (e->d_type == DT_DIR) {
      entry.isDirectory = true;
    } else if (e->d_type == DT_UNKNOWN || e->d_type == DT_LNK) {
      entry.isDirectory = isDirectory(folder + "/" + name);
    }
    entries.push_back(std::move(entry));
  }
  closedir(dir);
  return true;
}

bool isDirectory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool isRegularFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool isReadableDirectory(const std::string& path) {
  // Reading a folder's names needs R_OK, and reaching the entries inside it needs X_OK.
  return isDirectory(path) && access(path.c_str(), R_OK | X_OK) == 0;
}

int64_t fileSize(const std::string& path) {
  struct stat st;
  // The result -1 keeps a missing or non-regular file apart from an empty one, whose size is 0.
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return static_cast<int64_t>(st.st_size);
}

int64_t fileModifiedTime(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  // Nanoseconds since the epoch: 2 s and 5 ns become 2000000005. The cast comes first so that the
  // product is computed in 64 bits.
  return static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

std::FILE* openRegularFile(const std::string& path) {
  // O_NONBLOCK keeps the open from hanging on a FIFO that has no writer, and O_NOCTTY keeps a
  // terminal from becoming the controlling one. The type is then checked on the descriptor, not
  // the path, so the file tested is the file opened. O_NONBLOCK is cleared again before the caller
  // reads.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st;
  int error = 0;
  if (fstat(fd, &st) != 0) {
    error = errno;
  } else if (!S_ISREG(st.st_mode)) {
    error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
  } else if (const int flags = fcntl(fd, F_GETFL); flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    error = errno;
  }
  if (error != 0) {
    close(fd);
    // close may change errno, so the saved reason is put back after it.
    errno = error;
    return nullptr;
  }
  std::FILE* file = fdopen(fd, "rb");
  // fdopen takes over the descriptor only when it succeeds.
  if (!file) close(fd);
  return file;
}

std::string canonicalPath(const std::string& path) {
  char* resolved = realpath(path.c_str(), nullptr);
  if (!resolved) return {};
  std::string result = resolved;
  std::free(resolved);
  return result;
}

std::string executablePath() {
  char buffer[PATH_MAX];
  // readlink writes no terminating zero, so the string is built from the returned length.
  const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (length <= 0) return {};
  return std::string(buffer, static_cast<size_t>(length));
}

bool changeDirectory(const std::string& path) { return chdir(path.c_str()) == 0; }

bool probeWritable(const std::string& folder, const char* prefix) {
  std::string pattern = (folder.empty() ? std::string(".") : folder) + "/" + prefix + "XXXXXX";
  // mkstemp overwrites the six X characters in place and therefore needs a writable, uniquely
  // owned pattern. The same string then names the file to unlink.
  const int fd = mkstemp(pattern.data());
  if (fd < 0) return false;
  close(fd);
  return unlink(pattern.c_str()) == 0;
}

bool makeDirectories(const std::string& path) {
  if (path.empty() || isDirectory(path)) return true;
  const size_t slash = path.find_last_of('/');
  // Parents are made first: a/b/c makes a, then a/b, then a/b/c. The test for slash > 0 ends the
  // recursion below the root.
  if (slash != std::string::npos && slash > 0 && !makeDirectories(path.substr(0, slash))) return false;
  // EEXIST counts as success, so another process making the same folder in the meantime does not
  // fail the call.
  return mkdir(path.c_str(), 0777) == 0 || errno == EEXIST;
}

bool replaceFile(const std::string& source, const std::string& target) {
  // rename replaces an existing target in one step, but it fails when the two paths are on
  // different file systems.
  return std::rename(source.c_str(), target.c_str()) == 0;
}

bool syncFile(const std::string& path) {
  // fsync accepts a read-only descriptor, and a folder can be opened only that way, which lets
  // syncFolder share this code.
  const int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) return false;
  const bool ok = fsync(fd) == 0;
  close(fd);
  return ok;
}

bool syncFolder(const std::string& path) { return syncFile(path); }

int gameErrorNumber(int hostError) {
  // 0..34 are numbered alike; the rest differ or have no counterpart.
  if (hostError >= 0 && hostError <= 34) return hostError;
  // Linux numbers ENOTEMPTY 39, for example, which in the game's numbering is the value returned
  // for ENOLCK, so it has to become 41.
  switch (hostError) {
    case EDEADLK: return 36;
    case ENAMETOOLONG: return 38;
    case ENOLCK: return 39;
    case ENOSYS: return 40;
    case ENOTEMPTY: return 41;
    case EILSEQ: return 42;
    case EDQUOT: return ENOSPC;
    default: return hostError < 0 ? 0 : hostError;
  }
}

bool removeFile(const std::string& path) { return unlink(path.c_str()) == 0; }

bool removeEmptyFolder(const std::string& path) { return rmdir(path.c_str()) == 0; }

std::string makeTemporaryFolder(const std::string& prefix) {
  std::string base = environmentValue("TMPDIR");
  if (base.empty()) base = "/tmp";
  std::string pattern = base + "/" + prefix + "XXXXXX";
  return mkdtemp(pattern.data()) ? pattern : std::string();
}

bool makeExecutable(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return false;
  // Each read bit shifted right by two is the execute bit of the same class: mode 0640 gives 0440
  // >> 2 = 0110, and the file ends up as 0750.
  const mode_t readers = st.st_mode & (S_IRUSR | S_IRGRP | S_IROTH);
  return chmod(path.c_str(), st.st_mode | (readers >> 2)) == 0;
}

}  // namespace tamsel
