/*
 * Every run opens the same file and competes for a lock on its first byte, the CRT descriptor
 * carried in PlatformLockFile from open to close.
 */
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>

#include "platform/file_lock.h"

bool platform_open_lock_file(const std::string& path, PlatformLockFile& lock, int& error_number) {
  int fd = -1;
  // _SH_DENYNO lets rival runs open the file too, so they meet at the lock, not here.
  const errno_t opened = _sopen_s(&fd, path.c_str(), _O_RDWR | _O_CREAT | _O_BINARY | _O_NOINHERIT,
                                  _SH_DENYNO, _S_IREAD | _S_IWRITE);
  if (opened != 0 || fd < 0) {
    error_number = opened != 0 ? opened : EACCES;
    return false;
  }
  lock.handle = fd;
  return true;
}

bool platform_try_lock(PlatformLockFile& lock, int& error_number) {
  error_number = 0;
  const HANDLE file = reinterpret_cast<HANDLE>(_get_osfhandle(lock.handle));
  OVERLAPPED at{};
  // Offset 0, length 1: Windows can lock a range past the end, so an empty file will do.
  if (LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
    return true;
  }
  if (GetLastError() != ERROR_LOCK_VIOLATION) error_number = EACCES;
  return false;
}

void platform_close_lock_file(PlatformLockFile& lock) {
  if (lock.handle >= 0) _close(lock.handle);
  // Makes a second close do nothing.
  lock.handle = -1;
}
