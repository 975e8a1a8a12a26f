// An exclusive lock held on a file of its own, once per platform
// (file_lock-posix.cc: flock; file_lock-win32.cc: LockFileEx). The system
// drops it when the file is closed or the process ends, so a run that dies
// never leaves a lock behind. bbsdata/file_io.h builds the bounded wait on it.
#pragma once

#include <string>

// An open lock file; -1 when none is open.
struct PlatformLockFile {
  int handle = -1;
};

// Opens the lock file at path, creating it (mode 0644 less the umask) when
// there is none, a symbolic link refused; false with the errno in
// error_number when it cannot.
bool platform_open_lock_file(const std::string& path, PlatformLockFile& lock, int& error_number);
// Tries once, without waiting, to take the file's exclusive lock; true when
// taken, false when another holds it or the system refuses (error_number:
// 0 for held elsewhere, else the errno).
bool platform_try_lock(PlatformLockFile& lock, int& error_number);
// Closes the file, and with it the lock.
void platform_close_lock_file(PlatformLockFile& lock);
