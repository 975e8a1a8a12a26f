#include "bbsdata/file_io.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <utility>

#include "bbsdata/host_paths.h"
#include "platform/console.h"
#include "platform/files.h"

FilePtr open_file(const std::string& path, const char* mode) {
  // Only a regular file is a BBS data file: a pipe in its place would block
  // the open itself, and a device like /dev/zero never ends.
  return platform_open_regular_file(path, mode);
}

FilePtr open_unbuffered_file(const std::string& path) {
  FilePtr f = open_file(path, "rb");
  if (f) std::setvbuf(f.get(), nullptr, _IONBF, 0);
  return f;
}

FilePtr open_drop_file(const std::string& path) {
  // The drop file may come through a pipe; it is read once, at most 1024
  // bytes, so only a folder in its place counts as unopenable.
  FilePtr f = platform_open_stream(path);
  if (f) {
    const std::optional<PathFacts> facts = platform_file_facts(f.get());
    if (facts && facts->kind == PathKind::folder) f.reset();
  }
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
  file.text.resize(
      read_fully(f.get(), {reinterpret_cast<uint8_t*>(file.text.data()), file.text.size()}));
  file.status = WholeFileStatus::read;
  return file;
}

bool read_host_file(const std::string& path, std::string_view name, std::size_t max_bytes,
                    std::optional<std::vector<uint8_t>>* bytes, std::string* err) {
  bytes->reset();
  const std::optional<PathFacts> facts = platform_path_facts(path);
  if (!facts) return true;
  char line[160];
  if (facts->kind != PathKind::regular) {
    std::snprintf(line, sizeof line, "%.*s is not a regular file", static_cast<int>(name.size()),
                  name.data());
    *err = line;
    return false;
  }
  FilePtr f = open_unbuffered_file(path);
  if (!f) return true;  // gone, or replaced by no regular file, since it was looked at
  // The length told by the open file bounds the read, so that a file
  // growing meanwhile is read no further.
  const int64_t length = file_length(f.get());
  if (length < 0 || static_cast<uint64_t>(length) > max_bytes) {
    std::snprintf(line, sizeof line, "%.*s is larger than %zu bytes", static_cast<int>(name.size()),
                  name.data(), max_bytes);
    *err = line;
    return false;
  }
  std::vector<uint8_t>& read = bytes->emplace(static_cast<std::size_t>(length));
  read.resize(read_fully(f.get(), read));
  return true;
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
  // Unbuffered, the record comes in one read instead of block-sized ones.
  FilePtr f = open_unbuffered_file(path);
  if (!f) return std::nullopt;
  return read_fully(f.get(), dest);
}

int64_t file_length(std::FILE* f) {
  const std::optional<PathFacts> facts = platform_file_facts(f);
  return facts ? facts->size : -1;
}

bool path_exists(const std::string& path) { return platform_path_facts(path).has_value(); }

std::optional<int64_t> regular_file_size(const std::string& path) {
  const std::optional<PathFacts> facts = platform_path_facts(path);
  if (!facts || facts->kind != PathKind::regular) return std::nullopt;
  return facts->size;
}

std::optional<int64_t> path_mtime(const std::string& path) {
  const std::optional<PathFacts> facts = platform_path_facts(path);
  if (!facts) return std::nullopt;
  return facts->mtime;
}

bool path_is_folder(const std::string& path) {
  const std::optional<PathFacts> facts = platform_path_facts(path);
  return facts && facts->kind == PathKind::folder;
}

bool path_writable(const std::string& path) { return platform_may_write(path); }

bool path_executable(const std::string& path) {
  const std::optional<PathFacts> facts = platform_path_facts(path);
  return facts && facts->kind == PathKind::regular && platform_may_run(path);
}

std::vector<std::string> folder_names(const std::string& path) {
  std::vector<std::string> names = platform_folder_entries(path);
  std::erase_if(names, [](const std::string& name) { return name == "." || name == ".."; });
  std::sort(names.begin(), names.end());
  return names;
}

std::string current_directory() { return platform_current_directory(); }

bool append_to_file(const std::string& path, std::string_view bytes) {
  return platform_append_to_file(path, bytes);
}

namespace {

// Why a file could not be made or replaced, for the sysop: the folder named
// where that is the trouble.
std::string write_failure(const std::string& target, int error_number) {
  const std::string folder = parent_folder(target);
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
const char* special_kind(PathKind kind) {
  switch (kind) {
    case PathKind::regular:
      return nullptr;
    case PathKind::folder:
      return "a folder";
    case PathKind::fifo:
      return "a named pipe (FIFO)";
    case PathKind::socket:
      return "a socket";
    case PathKind::device:
      return "a device";
    case PathKind::other:
      break;
  }
  return "a special file";
}

std::string refused(const std::string& target, const char* kind) {
  return "cannot write " + target + ": it is " + kind + ", not a regular file; nothing was changed";
}

// The file that a write to target lands in: target itself, or the file its
// chain of symbolic links names, which is the one to replace (in its own
// folder) so that the links stay. Nothing, with the reason, when that is no
// regular file (nor a name still free) or a process's own stream.
std::optional<std::string> resolve_target(const std::string& target, std::string& error) {
  std::string path = target;
  for (int hops = 0;; ++hops) {
    if (platform_names_own_stream(path)) {
      error = "cannot write " + target +
              ": it is a stream of this process, not a regular file; use - for standard output";
      return std::nullopt;
    }
    const PathLink link = platform_read_link(path);
    if (!link.is_link) {
      if (link.error_number == ENOENT) return path;  // a new file; its folder is tried next
      if (link.error_number != 0) {
        error = write_failure(target, link.error_number);
        return std::nullopt;
      }
      break;
    }
    if (hops >= 40) {
      error = write_failure(target, ELOOP);
      return std::nullopt;
    }
    if (link.error_number != 0) {
      error = write_failure(target, link.error_number);
      return std::nullopt;
    }
    path = link.target.front() == '/' ? link.target : join_path(parent_folder(path), link.target);
  }
  const std::optional<PathFacts> facts = platform_path_facts(path);
  if (!facts) return path;
  if (const char* kind = special_kind(facts->kind)) {
    error = refused(target, kind);
    return std::nullopt;
  }
  return path;
}

// Letters no other user can guess: the system's randomness, with the clock
// and the process mixed in where that is weak.
std::string random_letters(std::size_t count) {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device device;
  const uint64_t pid = platform_process_id();
  std::mt19937_64 mix(
      (static_cast<uint64_t>(device()) << 32) ^ device() ^
      static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
      (pid << 17));
  std::string letters;
  for (std::size_t i = 0; i < count; ++i) letters += kLetters[mix() % (sizeof kLetters - 1)];
  return letters;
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
  const std::string folder = parent_folder(*resolved);
  const std::string name = resolved->substr(name_start(*resolved));
  const std::size_t longest = platform_name_max(folder);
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
    int open_error = 0;
    FilePtr file = platform_create_new_file(temp, open_error);
    if (file && temp.size() < kGuardedPathMax) platform_guard_temp_file(temp.c_str());
    platform_hold_guard_signals(false);
    if (!file) {
      // A name taken is another's file: left alone, and another drawn.
      if (open_error == EEXIST) continue;
      error = write_failure(target, open_error);
      return std::nullopt;
    }
    FileReplacement r;
    r.target = *resolved;
    r.shown = target;
    r.temp = temp;
    r.file = std::move(file);
    return r;
  }
  error = write_failure(target, EEXIST);
  return std::nullopt;
}

bool commit_replacement(FileReplacement& r, std::string& error) {
  bool ok = std::fflush(r.file.get()) == 0 && std::ferror(r.file.get()) == 0;
  int error_number = ok ? 0 : errno;
  if (ok) {
    error_number = platform_flush_to_disk(r.file.get());
    ok = error_number == 0;
  }
  if (std::fclose(r.file.release()) != 0 && ok) ok = false, error_number = errno;
  if (ok) {
    error_number = platform_replace_file(r.temp, r.target);
    ok = error_number == 0;
  }
  const std::string& shown = r.shown.empty() ? r.target : r.shown;
  if (!ok) {
    std::remove(r.temp.c_str());
    if ((error_number == EPERM || error_number == EACCES) &&
        platform_owned_by_another_in_sticky_folder(r.target, parent_folder(r.target))) {
      error = "cannot write " + shown + ": the file belongs to another user, and in its folder " +
              parent_folder(r.target) + " (sticky, like /tmp) only its owner may replace it";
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
  std::size_t len =
      nul != nullptr ? static_cast<std::size_t>(static_cast<const char*>(nul) - start) : limit;
  return std::string_view(start, len);
}
