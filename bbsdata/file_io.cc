#include "bbsdata/file_io.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <utility>

#include "bbsdata/host_paths.h"
#include "platform/files.h"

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

bool read_whole_file(const std::string& path, std::size_t max_bytes,
                     std::optional<std::string>* text, std::string* err) {
  text->reset();
  const std::optional<PathFacts> facts = platform_path_facts(path);
  if (!facts) return true;
  if (facts->kind != PathKind::regular) {
    *err = "not a regular file";
    return false;
  }
  FilePtr f = open_unbuffered_file(path);
  if (!f) return true;  // gone, or replaced by no regular file, since it was looked at
  // The length told by the open file bounds the read, so that a file
  // growing meanwhile is read no further.
  const int64_t length = file_length(f.get());
  if (length < 0 || static_cast<uint64_t>(length) > max_bytes) {
    *err = "larger than " + std::to_string(max_bytes) + " bytes";
    return false;
  }
  std::string& read = text->emplace(static_cast<std::size_t>(length), '\0');
  read.resize(read_fully(f.get(), {reinterpret_cast<uint8_t*>(read.data()), read.size()}));
  return true;
}

bool read_host_file(const std::string& path, std::string_view name, std::size_t max_bytes,
                    std::optional<std::string>* text, std::string* err) {
  if (read_whole_file(path, max_bytes, text, err)) return true;
  *err = std::string(name) + " is " + *err;
  return false;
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

namespace {

// A hidden name beside the target, never longer than the folder takes: the
// name's start, a dot and ten letters nobody can guess.
std::string hidden_name(const std::string& name, std::size_t longest) {
  constexpr std::size_t kRandom = 10;
  std::string hidden = ".";
  hidden.append(name, 0, std::min(name.size(), longest - kRandom - 2));
  hidden += '.';
  hidden += random_letters(kRandom);
  return hidden;
}

}  // namespace

bool begin_replacement(const std::string& target, FileReplacement* r, std::string* err) {
  const std::optional<std::string> resolved = resolve_target(target, *err);
  if (!resolved) return false;
  const bool bare = std::none_of(resolved->begin(), resolved->end(), is_separator);
  const std::string folder = parent_folder(*resolved);
  const std::string name = resolved->substr(name_start(*resolved));
  const std::size_t longest = platform_name_max(folder);
  if (name.empty()) {
    *err = refused(target, "a folder");
    return false;
  }
  if (name.size() > longest) {
    *err = write_failure(target, ENAMETOOLONG);
    return false;
  }
  NewFile out;
  // Held, so that the file is made and put in place in this folder.
  int error_number = platform_hold_folder(bare ? std::string() : folder, out);
  if (error_number == 0) error_number = platform_create_unnamed_file(out);
  // A name taken is another's file: left alone, and another drawn.
  for (int attempt = 0; error_number == EOPNOTSUPP && attempt < 100; ++attempt) {
    error_number = platform_create_named_file(out, hidden_name(name, longest));
    if (error_number == EEXIST) error_number = EOPNOTSUPP;
  }
  if (error_number != 0) {
    *err = write_failure(target, error_number == EOPNOTSUPP ? EEXIST : error_number);
    return false;
  }
  r->target = *resolved;
  r->shown = target;
  r->out = std::move(out);
  return true;
}

bool commit_replacement(FileReplacement& r, std::string* err) {
  std::FILE* file = r.file();
  bool ok = std::fflush(file) == 0 && std::ferror(file) == 0;
  int error_number = ok ? 0 : errno;
  if (ok) {
    error_number = platform_flush_to_disk(file);
    ok = error_number == 0;
  }
  if (ok) {
    const std::string name = r.target.substr(name_start(r.target));
    const std::size_t longest = platform_name_max(parent_folder(r.target));
    error_number = EEXIST;
    for (int attempt = 0; error_number == EEXIST && attempt < 100; ++attempt) {
      error_number = platform_put_in_place(r.out, name, hidden_name(name, longest));
    }
    ok = error_number == 0;
  }
  if (ok) return true;
  const std::string& shown = r.shown.empty() ? r.target : r.shown;
  if ((error_number == EPERM || error_number == EACCES) &&
      platform_owned_by_another_in_sticky_folder(r.target, parent_folder(r.target))) {
    *err = "cannot write " + shown + ": the file belongs to another user, and in its folder " +
           parent_folder(r.target) + " (sticky, like /tmp) only its owner may replace it";
  } else {
    *err = write_failure(shown, error_number == 0 ? EIO : error_number);
  }
  r.out = NewFile();  // the new file goes
  return false;
}

FileLock::~FileLock() { platform_close_lock_file(file); }

bool lock_file(const std::string& path, int64_t wait_ms, FileLock& lock, std::string* err) {
  int error_number = 0;
  if (lock.file.handle < 0 && !platform_open_lock_file(path, lock.file, error_number)) {
    *err = "cannot open the lock file " + path + ": " + std::strerror(error_number);
    return false;
  }
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_ms);
  for (;;) {
    if (platform_try_lock(lock.file, error_number)) return true;
    if (error_number != 0) {
      *err = "cannot lock " + path + ": " + std::strerror(error_number);
      return false;
    }
    if (std::chrono::steady_clock::now() >= until) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.1f", static_cast<double>(wait_ms) / 1000.0);
  *err = "gave up after " + std::string(seconds) + " seconds: another run still holds " + path +
         " (the lock goes when that run ends)";
  return false;
}
