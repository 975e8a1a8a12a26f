// The BBS's files as the door reads them: what counts as one, read whole
// or by blocks, and a file replaced whole. The system's calls are in
// platform/files.h, the records' bytes in bbsdata/record_bytes.h.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>

#include "platform/file_lock.h"
#include "platform/files.h"

// open_file(path, "rb") with no stdio buffer, for a reader that reads
// whole blocks into its own (no second copy, one read for each).
FilePtr open_unbuffered_file(const std::string& path);

// Opens the drop file for reading; only a folder counts as unopenable.
FilePtr open_drop_file(const std::string& path);

// The one way a host file is read whole: when it is a regular file of at
// most max_bytes, true with *text its bytes; true with no text when there is
// nothing at path that can be opened (a file that cannot be opened counts as
// absent). False, with *err "not a regular file" or "larger than N bytes",
// when it cannot be read so; such a file is left unread. A file that shrinks
// meanwhile gives fewer bytes, one that grows no more than it had.
bool read_whole_file(const std::string& path, std::size_t max_bytes,
                     std::optional<std::string>* text, std::string* err);

// read_whole_file for a file that its reader names in its messages: *err
// is "NAME is not a regular file" or "NAME is larger than N bytes".
bool read_host_file(const std::string& path, std::string_view name, std::size_t max_bytes,
                    std::optional<std::string>* text, std::string* err);

// A read text's bytes, for the record readers that take them so.
inline std::span<const uint8_t> text_bytes(const std::string& text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// Reads until dest is full or the file ends; returns the bytes read.
std::size_t read_fully(std::FILE* f, std::span<uint8_t> dest);

// Fills the start of dest from the file at path; the bytes read, or nothing
// when it cannot be opened. Bytes the file does not supply are left untouched.
std::optional<std::size_t> read_file_prefix(const std::string& path, std::span<uint8_t> dest);

struct FileReplacement {
  std::string target;  // the file replaced: the named one, links followed
  std::string shown;   // the name as given, for messages
  NewFile out;         // the new file, in the target's folder

  std::FILE* file() const { return out.file.get(); }
};
// Makes the new file, under no name or one no one can guess or pre-create
// (O_CREAT|O_EXCL), mode 0644 less the umask. False, with a one-line reason
// in err, when the target's folder cannot take it or the target is no
// regular file (a folder, FIFO, socket, device, /dev/stdout): then nothing
// at all is changed.
bool begin_replacement(const std::string& target, FileReplacement* replacement, std::string* err);
// Flushes the file to the disk and puts it in the target's place; on
// failure removes it and says why in err.
bool commit_replacement(FileReplacement& replacement, std::string* err);

// An exclusive lock on a file of its own, held while this lives; for a file
// that is replaced whole, whose own lock would go with the old file.
struct FileLock {
  PlatformLockFile file;

  FileLock() = default;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  ~FileLock();
};
// Takes the lock of the file at path (created if need be and left in place:
// removing it would let two runs hold two locks), waiting up to wait_ms
// while another process holds it. False, with a one-line reason in *err,
// when it cannot be opened or is still held after the wait.
bool lock_file(const std::string& path, int64_t wait_ms, FileLock& lock, std::string* err);
