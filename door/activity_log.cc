#include "door/activity_log.h"

#include <fcntl.h>
#ifdef _WIN32
#include <io.h>
#include <sys/stat.h>
#else
#include <unistd.h>
#endif

#include <string>

#include "door/drop_file.h"

namespace {

// One write of the whole entry: an append that cannot interleave with the
// host's or another node's, and a run cut short never leaves half an entry.
void append_entry(const std::string& path, const std::string& entry) {
#ifdef _WIN32
  int fd = _open(path.c_str(), _O_WRONLY | _O_APPEND | _O_CREAT | _O_BINARY, _S_IREAD | _S_IWRITE);
  if (fd < 0) return;
  (void)_write(fd, entry.data(), static_cast<unsigned>(entry.size()));
  _close(fd);
#else
  // Non-blocking, so a FIFO in the log's place never holds the door: with a
  // reader the entry goes through, without one (or with a full pipe) it is
  // dropped like any entry to a log that cannot be written.
  int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY,
                0666);
  if (fd < 0) return;
  (void)!write(fd, entry.data(), entry.size());
  close(fd);
#endif
}

}  // namespace

void log_activity(const std::string& log_path, std::string_view text) {
  if (drop_info.cosysop_flag != 0 && drop_info.remote_flag == 0) return;
  if (log_path.empty()) return;
  std::string entry = "\r\n";
  entry += text;
  append_entry(log_path, entry);
}
