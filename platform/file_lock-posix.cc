#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file_lock.h"

bool platform_open_lock_file(const std::string& path, PlatformLockFile& lock, int& error_number) {
  // O_NOFOLLOW: a link planted under the lock's name never has this run
  // create or touch a file elsewhere.
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) {
    error_number = errno;
    return false;
  }
  lock.handle = fd;
  return true;
}

bool platform_try_lock(PlatformLockFile& lock, int& error_number) {
  error_number = 0;
  if (flock(lock.handle, LOCK_EX | LOCK_NB) == 0) return true;
  if (errno != EWOULDBLOCK && errno != EINTR) error_number = errno;
  return false;
}

void platform_close_lock_file(PlatformLockFile& lock) {
  if (lock.handle >= 0) close(lock.handle);
  lock.handle = -1;
}
