// Reading the BBS's files: raw bytes, little-endian numbers, NUL-terminated
// texts that never run past their record. The same on every platform: what
// differs is in platform/files.h.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"  // FilePtr; the platform's calls that this builds on

// Opens a BBS data file in binary mode; anything but a regular file (a
// folder, a pipe, a device) counts as a file that cannot be opened.
// mode is "rb" or "r+b".
FilePtr open_file(const std::string& path, const char* mode);
// open_file(path, "rb") with no stdio buffer, for a reader that reads
// whole blocks into its own (no second copy, one read for each).
FilePtr open_unbuffered_file(const std::string& path);

// Opens the drop file for reading; only a folder counts as unopenable.
FilePtr open_drop_file(const std::string& path);

// A text file read whole, up to a bound, for every reader of one (the JSON
// files, wwiv.ini), so that they agree on what is too big to read.
enum class WholeFileStatus { read, absent, too_large };
struct WholeFile {
  WholeFileStatus status = WholeFileStatus::absent;
  std::string text;  // the file's bytes when read
};
// absent when the file cannot be opened (nothing there, or no regular
// file); too_large when it is longer than max_bytes, left unread.
WholeFile read_whole_file(const std::string& path, std::size_t max_bytes);

// A host file that a reader parses whole, read whole when it is a regular
// file of at most max_bytes: true, with *bytes its bytes, or nothing when
// there is nothing at path. False, with *err "NAME is larger than N bytes"
// or "NAME is not a regular file" (name as the reader calls the file), when
// it cannot be read so; a file that shrinks meanwhile gives fewer bytes.
bool read_host_file(const std::string& path, std::string_view name, std::size_t max_bytes,
                    std::optional<std::vector<uint8_t>>* bytes, std::string* err);

// Reads until dest is full or the file ends; returns the bytes read.
std::size_t read_fully(std::FILE* f, std::span<uint8_t> dest);

// Fills the start of dest from the file at path; the bytes read, or nothing
// when it cannot be opened. Bytes the file does not supply are left untouched.
std::optional<std::size_t> read_file_prefix(const std::string& path, std::span<uint8_t> dest);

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
// The names in the folder at path, sorted; none when it cannot be read.
std::vector<std::string> folder_names(const std::string& path);
// The working directory, or "" when it cannot be told.
std::string current_directory();

// Appends bytes to the file at path (created if need be) in one write, so
// that an entry never interleaves with another writer's and is never left
// half written. A FIFO without a reader, or anything that cannot be
// written, drops them rather than wait: false then.
bool append_to_file(const std::string& path, std::string_view bytes);

// A file written whole under a temporary name beside its target, then
// renamed over it: a reader of the target sees the old file or the new one,
// never half of one, and a failed write leaves the old file in place.
// Dropped before it is committed (an early return, an exception), it closes
// and removes the temporary file, and a terminating signal meanwhile
// (platform_guard_temp_file) removes it too, so nothing is left behind.
// A target that is a symbolic link has the file it names replaced, in that
// file's folder, and the link kept.
struct FileReplacement {
  std::string target;  // the file replaced: the named one, links followed
  std::string temp;    // empty once renamed over the target or removed
  std::string shown;   // the name as given, for messages
  FilePtr file;

  FileReplacement() = default;
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;
  FileReplacement(FileReplacement&& other) noexcept;
  FileReplacement& operator=(FileReplacement&& other) noexcept;
  ~FileReplacement();
};
// Creates the temporary file, under a name no one can guess or pre-create
// (O_CREAT|O_EXCL, mode 0644 less the umask). Nothing, with a one-line
// reason in error, when the target's folder cannot take it or the target is
// no regular file (a folder, FIFO, socket, device, /dev/stdout): then
// nothing at all is changed.
std::optional<FileReplacement> begin_replacement(const std::string& target, std::string& error);
// Flushes the file to the disk and renames it over the target; on failure
// removes it and says why in error.
bool commit_replacement(FileReplacement& replacement, std::string& error);

inline uint16_t get_u16(std::span<const uint8_t> b, std::size_t off) {
  return static_cast<uint16_t>(b[off] | (b[off + 1] << 8));
}
inline uint32_t get_u32(std::span<const uint8_t> b, std::size_t off) {
  return static_cast<uint32_t>(b[off]) | (static_cast<uint32_t>(b[off + 1]) << 8) |
         (static_cast<uint32_t>(b[off + 2]) << 16) | (static_cast<uint32_t>(b[off + 3]) << 24);
}
inline int32_t get_i32(std::span<const uint8_t> b, std::size_t off) {
  return static_cast<int32_t>(get_u32(b, off));
}
float get_f32(std::span<const uint8_t> b, std::size_t off);

// The NUL-terminated text at off, ending at its NUL, after max_len bytes, or
// at the end of b, whichever comes first.
std::string_view get_text(std::span<const uint8_t> b, std::size_t off, std::size_t max_len);
