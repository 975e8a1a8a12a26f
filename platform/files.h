// The file system, for every floor: the calls whose spelling differs
// between the platforms, once per platform (files-posix.cc,
// files-win32.cc), and the questions built on them (files.cc). What the
// door makes of the BBS's files (what counts as one, reading one whole, a
// replacement) is bbsdata/file_io.h.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct FileCloser {
  void operator()(std::FILE* f) const noexcept { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// What stands at a path. Windows knows no FIFO or socket by name.
enum class PathKind { regular, folder, fifo, socket, device, other };
struct PathFacts {
  PathKind kind = PathKind::other;
  int64_t size = 0;   // bytes, past 2 GiB too
  int64_t mtime = 0;  // the last change, seconds since 1970
};
// Of the path, links followed; nothing when there is no such path.
std::optional<PathFacts> platform_path_facts(const std::string& path);
// Of an open file; nothing when the system cannot tell.
std::optional<PathFacts> platform_file_facts(std::FILE* f);

// Opens a BBS data file, a regular file, in binary mode ("rb" or "r+b");
// anything else (a folder, a pipe, a device) counts as a file that cannot
// be opened, and a pipe in its place never blocks the open.
FilePtr open_file(const std::string& path, const char* mode);
// Opens for reading what may also be a pipe: a FIFO without a writer reads
// as empty instead of holding the open, one with a writer is read to its end.
FilePtr platform_open_stream(const std::string& path);

// The length of an open file, or -1 when it cannot be told.
int64_t file_length(std::FILE* f);

// Questions about a path, asked of the system without opening it.
bool path_exists(const std::string& path);
// The size of the regular file at path; nothing for a folder, a pipe, a
// device or no such path, so that a name in a list never blocks or counts
// what is not a file.
std::optional<int64_t> regular_file_size(const std::string& path);
// The last change (seconds since 1970), or nothing when there is no such path.
std::optional<int64_t> path_mtime(const std::string& path);
// Whether path is a folder (links followed).
bool path_is_folder(const std::string& path);
// Whether this process may write to the file or folder at path.
bool path_writable(const std::string& path);
// Whether path is a regular file this process may run (on Windows, where
// no file has a permission to run, any regular file).
bool path_executable(const std::string& path);
// Whether this process may run the file at path (on Windows, always).
bool platform_may_run(const std::string& path);
// The names in the folder at path, sorted, without "." and "..".
std::vector<std::string> folder_names(const std::string& path);
// The names in the folder at path as the system lists them, "." and ".."
// among them where it lists those; none when it cannot be read.
std::vector<std::string> platform_folder_entries(const std::string& path);
// The working directory, or "" when it cannot be told.
std::string current_directory();
// Appends bytes to the file at path (created if need be) in one write, so
// that an entry never interleaves with another writer's and is never left
// half written. A FIFO without a reader, or anything that cannot be
// written, drops them rather than wait: false then.
bool append_to_file(const std::string& path, std::string_view bytes);

// Whether path names a stream of this process (/dev/stdout and its kin),
// which is never a file to replace.
bool platform_names_own_stream(const std::string& path);
// A symbolic link at path, not followed. error_number is ENOENT when there
// is no such path, another errno when it cannot be told or read (is_link
// then says whether it is a link); target is what the link names.
struct PathLink {
  bool is_link = false;
  int error_number = 0;
  std::string target;
};
PathLink platform_read_link(const std::string& path);
// The longest name the folder takes.
std::size_t platform_name_max(const std::string& folder);
// This process's id, to mix into random names.
uint64_t platform_process_id();
// A replacement's new file while it is written, in the folder of the file
// it replaces. On POSIX the folder is held open, so that the file is made,
// put in place and removed in that folder even after it was moved. On Linux
// the file has no name until it is whole (O_TMPFILE), so that no end of the
// process, SIGKILL included, leaves it behind; where the file system makes
// none it has a hidden name, which platform_guard_temp_file removes on a
// signal. Dropped, it is closed and its name (if any) removed.
struct NewFile {
  FilePtr file;
  int folder = -1;          // POSIX: the folder's descriptor; -1 when none
  std::string folder_path;  // the folder as given ("" for the working one)
  std::string name;         // its name in the folder; "" while it has none

  NewFile() = default;
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;
  NewFile(NewFile&& other) noexcept
      : file(std::move(other.file)),
        folder(std::exchange(other.folder, -1)),
        folder_path(std::move(other.folder_path)),
        name(std::exchange(other.name, std::string())) {}
  // What this one held goes with other.
  NewFile& operator=(NewFile&& other) noexcept {
    std::swap(file, other.file);
    std::swap(folder, other.folder);
    std::swap(folder_path, other.folder_path);
    std::swap(name, other.name);
    return *this;
  }
  ~NewFile();
};
// Takes hold of the folder to make a file in: 0, or the errno.
int platform_hold_folder(const std::string& folder, NewFile& out);
// Makes an unnamed file in the held folder (mode 0644 less the umask) and
// opens it to write: 0, or the errno; EOPNOTSUPP where none can be made
// there (another platform, a file system without O_TMPFILE).
int platform_create_unnamed_file(NewFile& out);
// Makes a file that did not exist under name in the held folder (mode 0644
// less the umask, set as it is made), opens it to write and names it to the
// signal guard: 0, or the errno (EEXIST: the name is taken).
int platform_create_named_file(NewFile& out, const std::string& name);
// Puts the written file in place as target in its folder in one step, a
// file already there replaced, and closes it: 0, or the errno. An unnamed
// file is linked in under spare first where target exists (EEXIST: spare is
// taken, try another). On failure the file is left to be dropped.
int platform_put_in_place(NewFile& file, const std::string& target, const std::string& spare);
// For tests: make no unnamed files, as a file system without O_TMPFILE.
void platform_refuse_unnamed_files_for_testing(bool refuse);

// Flushes an open file's written bytes to the disk: 0, or the errno.
int platform_flush_to_disk(std::FILE* f);
// Whether the file at path belongs to another user in a sticky folder
// (such as /tmp), where only its owner may replace it.
bool platform_owned_by_another_in_sticky_folder(const std::string& path, const std::string& folder);
