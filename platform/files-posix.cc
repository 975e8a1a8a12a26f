#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/console.h"
#include "platform/files.h"

namespace {

PathFacts facts_of(const struct stat& st) {
  PathFacts facts;
  if (S_ISREG(st.st_mode)) {
    facts.kind = PathKind::regular;
  } else if (S_ISDIR(st.st_mode)) {
    facts.kind = PathKind::folder;
  } else if (S_ISFIFO(st.st_mode)) {
    facts.kind = PathKind::fifo;
  } else if (S_ISSOCK(st.st_mode)) {
    facts.kind = PathKind::socket;
  } else if (S_ISBLK(st.st_mode) || S_ISCHR(st.st_mode)) {
    facts.kind = PathKind::device;
  }
  facts.size = static_cast<int64_t>(st.st_size);
  facts.mtime = static_cast<int64_t>(st.st_mtime);
  return facts;
}

}  // namespace

std::optional<PathFacts> platform_path_facts(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return std::nullopt;
  return facts_of(st);
}

std::optional<PathFacts> platform_file_facts(std::FILE* f) {
  struct stat st {};
  if (fstat(fileno(f), &st) != 0) return std::nullopt;
  return facts_of(st);
}

FilePtr open_file(const std::string& path, const char* mode) {
  // One open and one fstat: O_NONBLOCK keeps a pipe from blocking the open.
  const int flags =
      (std::strchr(mode, '+') != nullptr ? O_RDWR : O_RDONLY) | O_NONBLOCK | O_CLOEXEC;
  const int fd = ::open(path.c_str(), flags);
  if (fd < 0) return nullptr;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  FilePtr f(fdopen(fd, mode));
  if (!f) ::close(fd);
  return f;
}

FilePtr platform_open_stream(const std::string& path) {
  // Opened non-blocking, so a FIFO without a writer cannot hold the door at
  // its open (it reads as empty); then blocking again, so a writer that is
  // there is read to the end.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return nullptr;
  const int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  FilePtr f(fdopen(fd, "rb"));
  if (!f) ::close(fd);
  return f;
}

bool path_writable(const std::string& path) { return access(path.c_str(), W_OK) == 0; }

bool platform_may_run(const std::string& path) { return access(path.c_str(), X_OK) == 0; }

std::vector<std::string> platform_folder_entries(const std::string& path) {
  // The OS's own listing: std::filesystem would bring the C++ locale
  // machinery into the door, and with it a larger start-up for every run.
  std::vector<std::string> names;
  if (DIR* dir = opendir(path.c_str())) {
    while (const dirent* entry = readdir(dir)) names.emplace_back(entry->d_name);
    closedir(dir);
  }
  return names;
}

std::string current_directory() {
  char buf[4096];
  return getcwd(buf, sizeof buf) != nullptr ? std::string(buf) : std::string();
}

bool append_to_file(const std::string& path, std::string_view bytes) {
  // Non-blocking, so a FIFO in the file's place never holds the door: with
  // a reader the bytes go through, without one (or with a full pipe) they
  // are dropped like those for a file that cannot be written.
  const int fd =
      ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) return false;
  const bool written = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  ::close(fd);
  return written;
}

bool platform_names_own_stream(const std::string& path) {
  // /dev/stdout and its kin lead into /proc: a stream of this process,
  // whatever it is connected to.
  return path.starts_with("/proc/") || path.starts_with("/dev/fd/") || path == "/dev/stdout" ||
         path == "/dev/stderr" || path == "/dev/stdin";
}

PathLink platform_read_link(const std::string& path) {
  PathLink link;
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) {
    link.error_number = errno;
    return link;
  }
  if (!S_ISLNK(st.st_mode)) return link;
  link.is_link = true;
  link.target.assign(4096, '\0');
  const ssize_t n = readlink(path.c_str(), link.target.data(), link.target.size());
  if (n <= 0 || static_cast<std::size_t>(n) >= link.target.size()) {
    link.error_number = n < 0 ? errno : ENAMETOOLONG;
    link.target.clear();
    return link;
  }
  link.target.resize(static_cast<std::size_t>(n));
  return link;
}

std::size_t platform_name_max(const std::string& folder) {
  const long n = pathconf(folder.c_str(), _PC_NAME_MAX);
  return n > 16 ? static_cast<std::size_t>(n) : 255;
}

uint64_t platform_process_id() { return static_cast<uint64_t>(getpid()); }

namespace {

// NOLINTNEXTLINE(cppcoreguidelines-avoid-non-const-global-variables): a test's switch
bool refuse_unnamed = false;

int folder_of(const NewFile& f) { return f.folder >= 0 ? f.folder : AT_FDCWD; }

FilePtr open_to_write(int fd) {
  FilePtr f(fdopen(fd, "wb"));
  if (!f) ::close(fd);
  return f;
}

// Links an unnamed file in as name: by its descriptor where the system lets
// this process (AT_EMPTY_PATH), else through /proc's name for it.
int link_unnamed(const NewFile& f, const std::string& name) {
#ifdef O_TMPFILE
  const int fd = fileno(f.file.get());
  if (linkat(fd, "", folder_of(f), name.c_str(), AT_EMPTY_PATH) == 0) return 0;
  if (errno == EEXIST) return EEXIST;
  const std::string proc = "/proc/self/fd/" + std::to_string(fd);
  return linkat(AT_FDCWD, proc.c_str(), folder_of(f), name.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0
                                                                                            : errno;
#else
  (void)f;
  (void)name;
  return EOPNOTSUPP;
#endif
}

}  // namespace

NewFile::~NewFile() {
  file.reset();
  if (!name.empty()) {
    unlinkat(folder_of(*this), name.c_str(), 0);
    platform_guard_temp_file(-1, nullptr);
  }
  if (folder >= 0) ::close(folder);
}

int platform_hold_folder(const std::string& folder, NewFile& out) {
  // O_PATH: a folder that may be written but not listed is held all the same.
#ifdef O_PATH
  constexpr int kHold = O_PATH | O_DIRECTORY | O_CLOEXEC;
#else
  constexpr int kHold = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), kHold);
  if (fd < 0) return errno;
  if (out.folder >= 0) ::close(out.folder);
  out.folder = fd;
  out.folder_path = folder;
  return 0;
}

// O_TMPFILE is Linux's: elsewhere (and on a file system that refuses it)
// the replacement falls back to a named file.
int platform_create_unnamed_file(NewFile& out) {
#ifdef O_TMPFILE
  if (refuse_unnamed) return EOPNOTSUPP;
  const int fd = openat(folder_of(out), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644);
  if (fd < 0) {
    // EISDIR: a kernel older than O_TMPFILE; the others: a file system without.
    return errno == EISDIR || errno == EINVAL || errno == ENOTSUP ? EOPNOTSUPP : errno;
  }
  // Without /proc the file could be linked in only with a privilege this
  // process may lack (even as root in a container): then a named file,
  // which can always be renamed.
  const std::string proc = "/proc/self/fd/" + std::to_string(fd);
  if (access(proc.c_str(), F_OK) != 0) {
    ::close(fd);
    return EOPNOTSUPP;
  }
  out.file = open_to_write(fd);
  return out.file ? 0 : ENOMEM;
#else
  (void)out;
  return EOPNOTSUPP;
#endif
}

int platform_create_named_file(NewFile& out, const std::string& name) {
  // Made and named to the guard with its signals held, so that none comes
  // between the two.
  platform_hold_guard_signals(true);
  const int fd = openat(folder_of(out), name.c_str(),
                        O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0644);
  const int error_number = fd < 0 ? errno : 0;
  if (fd >= 0) {
    out.file = open_to_write(fd);
    if (!out.file) {
      // Made by this call, so removed by it: nothing is left half made.
      unlinkat(folder_of(out), name.c_str(), 0);
    } else {
      out.name = name;
      if (name.size() < kGuardedPathMax) platform_guard_temp_file(out.folder, out.name.c_str());
    }
  }
  platform_hold_guard_signals(false);
  if (error_number != 0) return error_number;
  return out.file ? 0 : ENOMEM;
}

int platform_put_in_place(NewFile& f, const std::string& target, const std::string& spare) {
  const int folder = folder_of(f);
  if (f.name.empty()) {
    // A new target is linked in at once; one that is there is replaced by a
    // rename from a second name, the only step that replaces in one.
    int error_number = link_unnamed(f, target);
    if (error_number != EEXIST) {
      if (error_number == 0) f.file.reset();
      return error_number;
    }
    platform_hold_guard_signals(true);
    error_number = link_unnamed(f, spare);
    if (error_number == 0) {
      f.name = spare;
      if (spare.size() < kGuardedPathMax) platform_guard_temp_file(f.folder, f.name.c_str());
    }
    platform_hold_guard_signals(false);
    if (error_number != 0) return error_number;
  }
  if (f.file && std::fclose(f.file.release()) != 0) return errno;
  // EEXIST here is a folder in the target's place, not a name taken.
  if (renameat(folder, f.name.c_str(), folder, target.c_str()) != 0) {
    return errno == EEXIST ? ENOTEMPTY : errno;
  }
  // After the rename, so that a signal in between still finds the name.
  platform_guard_temp_file(-1, nullptr);
  f.name.clear();
  return 0;
}

void platform_refuse_unnamed_files_for_testing(bool refuse) { refuse_unnamed = refuse; }

int platform_flush_to_disk(std::FILE* f) { return fsync(fileno(f)) == 0 ? 0 : errno; }

bool platform_owned_by_another_in_sticky_folder(const std::string& path,
                                                const std::string& folder) {
  struct stat file {};
  struct stat dir {};
  return lstat(path.c_str(), &file) == 0 && stat(folder.c_str(), &dir) == 0 &&
         (dir.st_mode & S_ISVTX) != 0 && file.st_uid != geteuid() && dir.st_uid != geteuid() &&
         geteuid() != 0;
}
