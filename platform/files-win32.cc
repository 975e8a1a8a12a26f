#include <direct.h>
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "platform/console.h"
#include "platform/files.h"

namespace {

// The plain struct stat holds a 32-bit size; its 64-bit twin sees the
// whole length of files past 2 GiB, as fstat does on Linux.
using FileStat = struct _stat64;

PathFacts facts_of(const FileStat& st) {
  PathFacts facts;
  if (S_ISREG(st.st_mode)) {
    facts.kind = PathKind::regular;
  } else if (S_ISDIR(st.st_mode)) {
    facts.kind = PathKind::folder;
  } else if (S_ISCHR(st.st_mode)) {
    facts.kind = PathKind::device;
  }
  facts.size = static_cast<int64_t>(st.st_size);
  facts.mtime = static_cast<int64_t>(st.st_mtime);
  return facts;
}

}  // namespace

std::optional<PathFacts> platform_path_facts(const std::string& path) {
  FileStat st{};
  if (_stat64(path.c_str(), &st) != 0) return std::nullopt;
  return facts_of(st);
}

std::optional<PathFacts> platform_file_facts(std::FILE* f) {
  FileStat st{};
  if (_fstat64(_fileno(f), &st) != 0) return std::nullopt;
  return facts_of(st);
}

FilePtr open_file(const std::string& path, const char* mode) {
  // Asked before the open too, so that a device's name is never opened.
  const std::optional<PathFacts> named = platform_path_facts(path);
  if (named && named->kind != PathKind::regular) return nullptr;
  FilePtr f(std::fopen(path.c_str(), mode));
  if (f) {
    const std::optional<PathFacts> opened = platform_file_facts(f.get());
    if (opened && opened->kind != PathKind::regular) f.reset();
  }
  return f;
}

FilePtr platform_open_stream(const std::string& path) {
  return FilePtr(std::fopen(path.c_str(), "rb"));
}

bool path_writable(const std::string& path) { return _access(path.c_str(), 2) == 0; }

bool platform_may_run(const std::string& /*path*/) { return true; }

std::vector<std::string> platform_folder_entries(const std::string& path) {
  std::vector<std::string> names;
  // Every name in the folder: "*" after a separator, none after "C:" (the
  // drive's current folder) or one already there.
  std::string pattern = path;
  const bool bare_drive = path.size() == 2 && path[1] == ':';
  if (!path.empty() && path.back() != '\\' && path.back() != '/' && !bare_drive) pattern += '\\';
  pattern += '*';
  WIN32_FIND_DATAA found;
  HANDLE h = FindFirstFileA(pattern.c_str(), &found);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      names.emplace_back(found.cFileName);
    } while (FindNextFileA(h, &found));
    FindClose(h);
  }
  return names;
}

std::string current_directory() {
  char buf[4096];
  return _getcwd(buf, sizeof buf) != nullptr ? std::string(buf) : std::string();
}

bool append_to_file(const std::string& path, std::string_view bytes) {
  const int fd =
      _open(path.c_str(), _O_WRONLY | _O_APPEND | _O_CREAT | _O_BINARY, _S_IREAD | _S_IWRITE);
  if (fd < 0) return false;
  const bool written = _write(fd, bytes.data(), static_cast<unsigned>(bytes.size())) ==
                       static_cast<int>(bytes.size());
  _close(fd);
  return written;
}

// Windows names no stream of a process by a path a sysop would give.
bool platform_names_own_stream(const std::string& /*path*/) { return false; }

// The door follows no link on Windows: the named file is the one replaced.
PathLink platform_read_link(const std::string& /*path*/) { return {}; }

std::size_t platform_name_max(const std::string& /*folder*/) { return 255; }

uint64_t platform_process_id() { return static_cast<uint64_t>(_getpid()); }

namespace {

// The path of name in the held folder.
std::string path_in(const NewFile& f, const std::string& name) {
  if (f.folder_path.empty()) return name;
  const char last = f.folder_path.back();
  return last == '\\' || last == '/' || last == ':' ? f.folder_path + name
                                                    : f.folder_path + "\\" + name;
}

}  // namespace

NewFile::~NewFile() {
  // Closed first: Windows removes no open file.
  file.reset();
  if (!name.empty()) {
    _unlink(path_in(*this, name).c_str());
    platform_guard_temp_file(-1, nullptr);
  }
}

int platform_hold_folder(const std::string& folder, NewFile& out) {
  // Windows lets no open folder be moved: its path is enough.
  out.folder_path = folder;
  return 0;
}

// Windows makes no unnamed files.
int platform_create_unnamed_file(NewFile& /*out*/) { return EOPNOTSUPP; }

int platform_create_named_file(NewFile& out, const std::string& name) {
  const std::string path = path_in(out, name);
  const int fd =
      _open(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
  if (fd < 0) return errno;
  out.file.reset(_fdopen(fd, "wb"));
  if (!out.file) {
    // Made by this call, so removed by it: nothing is left half made.
    _close(fd);
    _unlink(path.c_str());
    return ENOMEM;
  }
  out.name = name;
  if (path.size() < kGuardedPathMax) platform_guard_temp_file(-1, path.c_str());
  return 0;
}

int platform_put_in_place(NewFile& f, const std::string& target, const std::string& /*spare*/) {
  if (f.file && std::fclose(f.file.release()) != 0) return errno;
  // std::rename refuses to replace a file that exists on Windows.
  if (MoveFileExA(path_in(f, f.name).c_str(), path_in(f, target).c_str(),
                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0) {
    return EACCES;
  }
  platform_guard_temp_file(-1, nullptr);
  f.name.clear();
  return 0;
}

void platform_refuse_unnamed_files_for_testing(bool /*refuse*/) {}

int platform_flush_to_disk(std::FILE* f) { return _commit(_fileno(f)) == 0 ? 0 : errno; }

// Windows has no sticky folders.
bool platform_owned_by_another_in_sticky_folder(const std::string& /*path*/,
                                                const std::string& /*folder*/) {
  return false;
}
