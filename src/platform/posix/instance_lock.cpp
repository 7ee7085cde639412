#include "platform/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "platform/environment.h"

namespace tamsel {

bool tryTakeLock(const std::string& name, InstanceLock& lock) {
  lock.path = runtimeFolder() + "/" + name;
  lock.descriptor = open(lock.path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (lock.descriptor < 0) return false;
  if (flock(lock.descriptor, LOCK_EX | LOCK_NB) != 0) {
    close(lock.descriptor);
    lock.descriptor = -1;
    return false;
  }
  return true;
}

void releaseLock(InstanceLock& lock) {
  if (lock.descriptor < 0) return;
  // The file stays: removing it would race with a process that just opened it.
  flock(lock.descriptor, LOCK_UN);
  close(lock.descriptor);
  lock.descriptor = -1;
}

}  // namespace tamsel
