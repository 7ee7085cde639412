/*
 * Checks where lock files go and how a lock passes from one holder to the next, using real folders
 * and environment variables. Each test makes a temporary folder first and the environment guard
 * second, so the guard puts the variables back before the folder object goes away. With
 * XDG_RUNTIME_DIR unset, runtimeFolder() has to fall back to TMPDIR and make a folder there named
 * after the user id.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/environment.h"
#include "platform/instance_lock.h"
#include "support/test_support.h"

namespace tamsel {
namespace {

// Points the lock folder at a temporary folder of the test's own for its lifetime.
class LockFolderEnvironment {
 public:
  explicit LockFolderEnvironment(const std::string& temporary) {
    saveVariable("XDG_RUNTIME_DIR", savedRuntime_, hadRuntime_);
    saveVariable("TMPDIR", savedTemporary_, hadTemporary_);
    unsetenv("XDG_RUNTIME_DIR");
    setenv("TMPDIR", temporary.c_str(), 1);
  }
  ~LockFolderEnvironment() {
    restoreVariable("XDG_RUNTIME_DIR", savedRuntime_, hadRuntime_);
    restoreVariable("TMPDIR", savedTemporary_, hadTemporary_);
  }

 private:
  // An unset variable and one set to an empty string are told apart by `had`, so restoring does
  // not turn the first into the second.
  static void saveVariable(const char* name, std::string& value, bool& had) {
    const char* current = std::getenv(name);
    had = current != nullptr;
    if (had) value = current;
  }
  static void restoreVariable(const char* name, const std::string& value, bool had) {
    if (had) {
      setenv(name, value.c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  std::string savedRuntime_, savedTemporary_;
  bool hadRuntime_ = false, hadTemporary_ = false;
};

// lstat looks at the name itself, so a link is not judged by its target's mode. The mask drops the
// file type but keeps the set-id and sticky bits beside the rwx bits.
mode_t permissions(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(0, lstat(path.c_str(), &info)) << path;
  return info.st_mode & 07777;
}

TEST(LockFolder, WithoutARuntimeFolderLocksGoToAPrivateFolderOfTheUser) {
  test::TempFolder temporary;
  LockFolderEnvironment environment(temporary.path());
  const std::string own = temporary.path() + "/tamsel-" + std::to_string(getuid());

  EXPECT_EQ(own, runtimeFolder());
  EXPECT_EQ(0700u, permissions(own));

  // A folder left open to others is closed again before use.
  ASSERT_EQ(0, chmod(own.c_str(), 0777));
  EXPECT_EQ(own, runtimeFolder());
  EXPECT_EQ(0700u, permissions(own));
}

TEST(LockFolder, ANameTakenByAFileOrALinkIsPassedOver) {
  test::TempFolder temporary;
  LockFolderEnvironment environment(temporary.path());
  const std::string own = temporary.path() + "/tamsel-" + std::to_string(getuid());
  temporary.write("elsewhere/.keep", "");
  ASSERT_EQ(0, symlink((temporary.path() + "/elsewhere").c_str(), own.c_str()));
  temporary.write("tamsel-" + std::to_string(getuid()) + "-1", "not a folder");

  // The plain name is a link and the one ending in -1 is a file, so -2 is the first name left.
  EXPECT_EQ(own + "-2", runtimeFolder());
  EXPECT_EQ(0700u, permissions(own + "-2"));
}

TEST(LockFolder, ALockLeftBehindByAFinishedProcessDoesNotBlock) {
  test::TempFolder temporary;
  LockFolderEnvironment environment(temporary.path());
  const std::string folder = runtimeFolder();
  // The file of a lock whose holder is gone: it exists, and nobody holds it.
  std::FILE* left = std::fopen((folder + "/stale.lock").c_str(), "wb");
  ASSERT_NE(nullptr, left);
  std::fclose(left);

  InstanceLock first, second;
  ASSERT_TRUE(tryTakeLock("stale.lock", first));
  // `first` still holds the lock, so even the same process is refused a second time until
  // releaseLock.
  EXPECT_FALSE(tryTakeLock("stale.lock", second));
  releaseLock(first);
  EXPECT_TRUE(tryTakeLock("stale.lock", second));
  releaseLock(second);
}

}  // namespace
}  // namespace tamsel
