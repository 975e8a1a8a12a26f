#include "bbsdata/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <direct.h>
#include <io.h>
#include <process.h>
#else
#include <dirent.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <algorithm>
#include <bit>
#include <cstring>
#include <string>
#include <utility>
#include <chrono>
#include <random>

#include "bbsdata/host_paths.h"
#include "console/console.h"

namespace {

// Windows' plain struct stat holds a 32-bit size; its 64-bit twin sees the
// whole length of files past 2 GiB, as fstat does on Linux.
#ifdef _WIN32
using FileStat = struct _stat64;
int stat_open_file(std::FILE* f, FileStat* st) { return _fstat64(_fileno(f), st); }
int stat_path(const std::string& path, FileStat* st) { return _stat64(path.c_str(), st); }
#else
using FileStat = struct stat;
int stat_open_file(std::FILE* f, FileStat* st) { return fstat(fileno(f), st); }
int stat_path(const std::string& path, FileStat* st) { return stat(path.c_str(), st); }
#endif

}  // namespace

FilePtr open_file(const std::string& path, const char* mode) {
  // Only a regular file is a BBS data file: a pipe in its place would block
  // the open itself, and a device like /dev/zero never ends.
#ifndef _WIN32
  // One open and one fstat: O_NONBLOCK keeps a pipe from blocking the open.
  const int flags = (std::strchr(mode, '+') != nullptr ? O_RDWR : O_RDONLY) | O_NONBLOCK | O_CLOEXEC;
  const int fd = ::open(path.c_str(), flags);
  if (fd < 0) return nullptr;
  FileStat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  FilePtr f(fdopen(fd, mode));
  if (!f) ::close(fd);
  return f;
#else
  FileStat st {};
  if (stat_path(path, &st) == 0 && !S_ISREG(st.st_mode)) return nullptr;
  FilePtr f(std::fopen(path.c_str(), mode));
  if (f && stat_open_file(f.get(), &st) == 0 && !S_ISREG(st.st_mode)) f.reset();
  return f;
#endif
}

FilePtr open_drop_file(const std::string& path) {
  // The drop file may come through a pipe; it is read once, at most 1024
  // bytes, so only a folder in its place counts as unopenable.
#ifdef _WIN32
  FilePtr f(std::fopen(path.c_str(), "rb"));
#else
  // Opened non-blocking, so a FIFO without a writer cannot hold the door at
  // its open (it reads as empty); then blocking again, so a writer that is
  // there is read to the end.
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return nullptr;
  int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  FilePtr f(fdopen(fd, "rb"));
  if (!f) close(fd);
#endif
  FileStat st {};
  if (f && stat_open_file(f.get(), &st) == 0 && S_ISDIR(st.st_mode)) f.reset();
  return f;
}

WholeFile read_whole_file(const std::string& path, std::size_t max_bytes) {
  WholeFile file;
  FilePtr f = open_file(path, "rb");
  if (!f) return file;
  // Bounded twice: by the limit, and by the length told, so that a file
  // growing meanwhile is read no further.
  const int64_t length = file_length(f.get());
  if (length < 0 || static_cast<uint64_t>(length) > max_bytes) {
    file.status = WholeFileStatus::too_large;
    return file;
  }
  file.text.resize(static_cast<std::size_t>(length));
  file.text.resize(read_fully(f.get(), {reinterpret_cast<uint8_t*>(file.text.data()), file.text.size()}));
  file.status = WholeFileStatus::read;
  return file;
}

std::size_t read_fully(std::FILE* f, std::span<uint8_t> dest) {
  std::size_t got = 0;
  while (got < dest.size()) {
    std::size_t n = std::fread(dest.data() + got, 1, dest.size() - got, f);
    if (n == 0) break;
    got += n;
  }
  return got;
}

std::optional<std::size_t> read_file_prefix(const std::string& path, std::span<uint8_t> dest) {
  FilePtr f = open_file(path, "rb");
  if (!f) return std::nullopt;
  // Unbuffered, the record comes in one read instead of block-sized ones.
  std::setvbuf(f.get(), nullptr, _IONBF, 0);
  return read_fully(f.get(), dest);
}

std::size_t read_file_at(std::FILE* f, int64_t offset, std::span<uint8_t> dest) {
  std::size_t got = 0;
#ifdef _WIN32
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(f)));
  if (handle == INVALID_HANDLE_VALUE) return 0;
  while (got < dest.size()) {
    const auto at = static_cast<uint64_t>(offset) + got;
    OVERLAPPED where{};
    where.Offset = static_cast<DWORD>(at);
    where.OffsetHigh = static_cast<DWORD>(at >> 32);
    DWORD n = 0;
    const DWORD ask = static_cast<DWORD>(std::min<std::size_t>(dest.size() - got, std::size_t{1} << 30));
    if (!ReadFile(handle, dest.data() + got, ask, &n, &where) || n == 0) break;
    got += n;
  }
#else
  const int fd = fileno(f);
  while (got < dest.size()) {
    const auto at = static_cast<off_t>(offset) + static_cast<off_t>(got);
    const ssize_t n = pread(fd, dest.data() + got, dest.size() - got, at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
#endif
  return got;
}

int64_t file_data_from(std::FILE* f, int64_t offset) {
#ifdef SEEK_DATA
  // lseek moves the descriptor's offset too, which no read by offset uses.
  off_t data = lseek(fileno(f), static_cast<off_t>(offset), SEEK_DATA);
  // No data left (ENXIO): the rest of the file is one hole.
  if (data < 0 && errno == ENXIO) data = lseek(fileno(f), 0, SEEK_END);
  return data > offset ? static_cast<int64_t>(data) : offset;
#else
  (void)f;
  return offset;
#endif
}

bool skip_file_hole(std::FILE* f, std::size_t record_size) {
#ifdef SEEK_DATA
  const off_t at = ftello(f);
  if (at < 0 || record_size == 0) return false;
  const auto record = static_cast<int64_t>(record_size);
  const int64_t data = file_data_from(f, at);
  const int64_t to = at + (data - at) / record * record;
  // fseeko also puts the descriptor back where the stream wants it.
  fseeko(f, static_cast<off_t>(to), SEEK_SET);
  return to > at;
#else
  (void)f;
  (void)record_size;
  return false;
#endif
}

int64_t file_length(std::FILE* f) {
  FileStat st {};
  if (stat_open_file(f, &st) != 0) return -1;
  return static_cast<int64_t>(st.st_size);
}

bool path_exists(const std::string& path) {
  FileStat st {};
  return stat_path(path, &st) == 0;
}

std::optional<int64_t> regular_file_size(const std::string& path) {
  FileStat st {};
  if (stat_path(path, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return static_cast<int64_t>(st.st_size);
}

std::optional<int64_t> path_mtime(const std::string& path) {
  FileStat st {};
  if (stat_path(path, &st) != 0) return std::nullopt;
  return static_cast<int64_t>(st.st_mtime);
}

bool path_is_folder(const std::string& path) {
  FileStat st {};
  return stat_path(path, &st) == 0 && S_ISDIR(st.st_mode);
}

bool path_writable(const std::string& path) {
#ifdef _WIN32
  return _access(path.c_str(), 2) == 0;
#else
  return access(path.c_str(), W_OK) == 0;
#endif
}

bool path_executable(const std::string& path) {
  FileStat st {};
  if (stat_path(path, &st) != 0 || !S_ISREG(st.st_mode)) return false;
#ifdef _WIN32
  return true;
#else
  return access(path.c_str(), X_OK) == 0;
#endif
}

std::vector<std::string> folder_names(const std::string& path) {
  // The OS's own listing: std::filesystem would bring the C++ locale
  // machinery into the door, and with it a larger start-up for every run.
  std::vector<std::string> names;
#ifdef _WIN32
  WIN32_FIND_DATAA found;
  HANDLE h = FindFirstFileA(join_path(path, "*").c_str(), &found);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      names.emplace_back(found.cFileName);
    } while (FindNextFileA(h, &found));
    FindClose(h);
  }
#else
  if (DIR* dir = opendir(path.c_str())) {
    while (const dirent* entry = readdir(dir)) names.emplace_back(entry->d_name);
    closedir(dir);
  }
#endif
  std::erase_if(names, [](const std::string& name) { return name == "." || name == ".."; });
  std::sort(names.begin(), names.end());
  return names;
}

std::string current_directory() {
  char buf[4096];
#ifdef _WIN32
  return _getcwd(buf, sizeof buf) != nullptr ? std::string(buf) : std::string();
#else
  return getcwd(buf, sizeof buf) != nullptr ? std::string(buf) : std::string();
#endif
}

bool append_to_file(const std::string& path, std::string_view bytes) {
#ifdef _WIN32
  int fd = _open(path.c_str(), _O_WRONLY | _O_APPEND | _O_CREAT | _O_BINARY, _S_IREAD | _S_IWRITE);
  if (fd < 0) return false;
  const bool written = _write(fd, bytes.data(), static_cast<unsigned>(bytes.size())) ==
                       static_cast<int>(bytes.size());
  _close(fd);
#else
  // Non-blocking, so a FIFO in the file's place never holds the door: with
  // a reader the bytes go through, without one (or with a full pipe) they
  // are dropped like those for a file that cannot be written.
  int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY,
                0666);
  if (fd < 0) return false;
  const bool written = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  close(fd);
#endif
  return written;
}

namespace {

// The folder part of a path: "." for a bare name.
std::string folder_part(const std::string& path) {
  std::size_t at = path.size();
  while (at > 0 && !is_separator(path[at - 1])) --at;
  if (at == 0) return ".";
  return path.substr(0, at == 1 ? 1 : at - 1);
}

std::string name_part(const std::string& path) {
  std::size_t at = path.size();
  while (at > 0 && !is_separator(path[at - 1])) --at;
  return path.substr(at);
}

// Why a file could not be made or replaced, for the sysop: the folder named
// where that is the trouble.
std::string write_failure(const std::string& target, int error_number) {
  const std::string folder = folder_part(target);
  std::string message = "cannot write ";
  message.append(target).append(": ");
  if (error_number == ENOTDIR && path_exists(folder)) {
    message.append(folder).append(" is not a folder");
  } else if (error_number == ENOENT || error_number == ENOTDIR) {
    message.append("the folder ").append(folder).append(" does not exist");
  } else if (error_number == EACCES || error_number == EPERM || error_number == EROFS) {
    message.append("the folder ").append(folder).append(" cannot be written to");
  } else if (error_number == ENAMETOOLONG) {
    message.append("the name is longer than the file system allows");
  } else if (error_number == EINVAL || error_number == EILSEQ) {
    message.append("the file system refuses the name");
  } else {
    message.append(std::strerror(error_number));
  }
  return message;
}

// What kind of thing stands where a page should go, when it is no file.
const char* special_kind(const FileStat& st) {
  if (S_ISDIR(st.st_mode)) return "a folder";
#ifndef _WIN32
  if (S_ISFIFO(st.st_mode)) return "a named pipe (FIFO)";
  if (S_ISSOCK(st.st_mode)) return "a socket";
  if (S_ISBLK(st.st_mode)) return "a device";
#endif
  if (S_ISCHR(st.st_mode)) return "a device";
  if (!S_ISREG(st.st_mode)) return "a special file";
  return nullptr;
}

std::string refused(const std::string& target, const char* kind) {
  return "cannot write " + target + ": it is " + kind +
         ", not a regular file; nothing was changed";
}

// The file that a write to target lands in: target itself, or the file its
// chain of symbolic links names, which is the one to replace (in its own
// folder) so that the links stay. Nothing, with the reason, when that is no
// regular file (nor a name still free) or a process's own stream.
std::optional<std::string> resolve_target(const std::string& target, std::string& error) {
  std::string path = target;
#ifndef _WIN32
  for (int hops = 0;; ++hops) {
    // /dev/stdout and its kin lead into /proc: a stream of this process,
    // whatever it is connected to, and never a file to replace.
    if (path.starts_with("/proc/") || path.starts_with("/dev/fd/") || path == "/dev/stdout" ||
        path == "/dev/stderr" || path == "/dev/stdin") {
      error = "cannot write " + target +
              ": it is a stream of this process, not a regular file; use - for standard output";
      return std::nullopt;
    }
    FileStat st{};
    if (lstat(path.c_str(), &st) != 0) {
      if (errno == ENOENT) return path;  // a new file; its folder is tried next
      error = write_failure(target, errno);
      return std::nullopt;
    }
    if (!S_ISLNK(st.st_mode)) break;
    if (hops >= 40) {
      error = write_failure(target, ELOOP);
      return std::nullopt;
    }
    std::string link(4096, '\0');
    const ssize_t n = readlink(path.c_str(), link.data(), link.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= link.size()) {
      error = write_failure(target, n < 0 ? errno : ENAMETOOLONG);
      return std::nullopt;
    }
    link.resize(static_cast<std::size_t>(n));
    path = link.front() == '/' ? link : join_path(folder_part(path), link);
  }
#endif
  FileStat st{};
  if (stat_path(path, &st) != 0) return path;
  if (const char* kind = special_kind(st)) {
    error = refused(target, kind);
    return std::nullopt;
  }
  return path;
}

// The longest name the folder takes.
std::size_t name_max(const std::string& folder) {
#ifdef _WIN32
  (void)folder;
  return 255;
#else
  const long n = pathconf(folder.c_str(), _PC_NAME_MAX);
  return n > 16 ? static_cast<std::size_t>(n) : 255;
#endif
}

// Letters no other user can guess: the system's randomness, with the clock
// and the process mixed in where that is weak.
std::string random_letters(std::size_t count) {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device device;
#ifdef _WIN32
  const uint64_t pid = static_cast<uint64_t>(_getpid());
#else
  const uint64_t pid = static_cast<uint64_t>(getpid());
#endif
  std::mt19937_64 mix((static_cast<uint64_t>(device()) << 32) ^ device() ^
                      static_cast<uint64_t>(
                          std::chrono::steady_clock::now().time_since_epoch().count()) ^
                      (pid << 17));
  std::string letters;
  for (std::size_t i = 0; i < count; ++i) letters += kLetters[mix() % (sizeof kLetters - 1)];
  return letters;
}

// Replacing fails only there: another user's file in a sticky folder (such
// as /tmp), which only its owner may replace.
bool owned_by_another_in_sticky_folder(const std::string& path) {
#ifdef _WIN32
  (void)path;
  return false;
#else
  FileStat file{};
  FileStat folder{};
  return lstat(path.c_str(), &file) == 0 && stat(folder_part(path).c_str(), &folder) == 0 &&
         (folder.st_mode & S_ISVTX) != 0 && file.st_uid != geteuid() &&
         folder.st_uid != geteuid() && geteuid() != 0;
#endif
}

}  // namespace

FileReplacement::FileReplacement(FileReplacement&& other) noexcept
    : target(std::move(other.target)),
      temp(std::exchange(other.temp, std::string())),
      shown(std::move(other.shown)),
      file(std::move(other.file)) {}

FileReplacement& FileReplacement::operator=(FileReplacement&& other) noexcept {
  // The file this one had goes with other.
  std::swap(target, other.target);
  std::swap(temp, other.temp);
  std::swap(shown, other.shown);
  std::swap(file, other.file);
  return *this;
}

FileReplacement::~FileReplacement() {
  // Closed first: Windows removes no open file.
  file.reset();
  if (!temp.empty()) {
    std::remove(temp.c_str());
    platform_guard_temp_file(nullptr);
  }
}

std::optional<FileReplacement> begin_replacement(const std::string& target, std::string& error) {
  const std::optional<std::string> resolved = resolve_target(target, error);
  if (!resolved) return std::nullopt;
  const std::string folder = folder_part(*resolved);
  const std::string name = name_part(*resolved);
  const std::size_t longest = name_max(folder);
  if (name.empty()) {
    error = refused(target, "a folder");
    return std::nullopt;
  }
  if (name.size() > longest) {
    error = write_failure(target, ENAMETOOLONG);
    return std::nullopt;
  }
  // Hidden, beside the file (so that the rename stays within one file
  // system), and never longer than the folder takes: the name's start, a
  // dot and ten letters nobody can guess.
  constexpr std::size_t kRandom = 10;
  const std::string stem = name.substr(0, std::min(name.size(), longest - kRandom - 2));
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string hidden = "." + stem + "." + random_letters(kRandom);
    const bool bare = std::none_of(resolved->begin(), resolved->end(), is_separator);
    const std::string temp = bare ? hidden : join_path(folder, hidden);
    // Created by this call alone; the mode (0644 less the umask) is set as
    // it is made, before a byte is written.
    platform_hold_guard_signals(true);
#ifdef _WIN32
    const int fd = _open(temp.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY,
                         _S_IREAD | _S_IWRITE);
#else
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0644);
#endif
    const int open_error = errno;
    if (fd >= 0 && temp.size() < kGuardedPathMax) platform_guard_temp_file(temp.c_str());
    platform_hold_guard_signals(false);
    if (fd < 0) {
      // A name taken is another's file: left alone, and another drawn.
      if (open_error == EEXIST) continue;
      error = write_failure(target, open_error);
      return std::nullopt;
    }
    FileReplacement r;
    r.target = *resolved;
    r.shown = target;
    r.temp = temp;
#ifdef _WIN32
    r.file.reset(_fdopen(fd, "wb"));
    if (!r.file) _close(fd);
#else
    r.file.reset(fdopen(fd, "wb"));
    if (!r.file) ::close(fd);
#endif
    if (!r.file) {
      error = write_failure(target, ENOMEM);
      return std::nullopt;
    }
    return r;
  }
  error = write_failure(target, EEXIST);
  return std::nullopt;
}

bool commit_replacement(FileReplacement& r, std::string& error) {
  bool ok = std::fflush(r.file.get()) == 0 && std::ferror(r.file.get()) == 0;
  int error_number = ok ? 0 : errno;
#ifdef _WIN32
  if (ok && _commit(_fileno(r.file.get())) != 0) ok = false, error_number = errno;
#else
  if (ok && fsync(fileno(r.file.get())) != 0) ok = false, error_number = errno;
#endif
  if (std::fclose(r.file.release()) != 0 && ok) ok = false, error_number = errno;
  if (ok) {
#ifdef _WIN32
    ok = MoveFileExA(r.temp.c_str(), r.target.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
    if (!ok) error_number = EACCES;
#else
    ok = std::rename(r.temp.c_str(), r.target.c_str()) == 0;
    if (!ok) error_number = errno;
#endif
  }
  const std::string& shown = r.shown.empty() ? r.target : r.shown;
  if (!ok) {
    std::remove(r.temp.c_str());
    if ((error_number == EPERM || error_number == EACCES) &&
        owned_by_another_in_sticky_folder(r.target)) {
      error = "cannot write " + shown + ": the file belongs to another user, and in its folder " +
              folder_part(r.target) + " (sticky, like /tmp) only its owner may replace it";
    } else {
      error = write_failure(shown, error_number == 0 ? EIO : error_number);
    }
  }
  // After the rename, so that a signal in between still finds the name.
  platform_guard_temp_file(nullptr);
  r.temp.clear();
  return ok;
}

float get_f32(std::span<const uint8_t> b, std::size_t off) {
  return std::bit_cast<float>(get_u32(b, off));
}

std::string_view get_text(std::span<const uint8_t> b, std::size_t off, std::size_t max_len) {
  if (off >= b.size()) return {};
  std::size_t limit = std::min(max_len, b.size() - off);
  const char* start = reinterpret_cast<const char*>(b.data() + off);
  const void* nul = std::memchr(start, 0, limit);
  std::size_t len = nul != nullptr ? static_cast<std::size_t>(static_cast<const char*>(nul) - start)
                                   : limit;
  return std::string_view(start, len);
}
