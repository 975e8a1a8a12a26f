#include "door/activity_log.h"

#include <cstdio>

#include "bbsdata/file_io.h"
#include "door/drop_file.h"

ActivityLog make_activity_log(const DropInfo& drop) {
  return ActivityLog{drop.log_path, !(drop.cosysop_flag != 0 && drop.remote_flag == 0)};
}

void log_activity(const ActivityLog& log, std::string_view text) {
  if (!log.enabled) return;
  // Binary append: the entry's CR LF must reach the file as written, on
  // every platform.
  FilePtr file(std::fopen(log.path.c_str(), "ab"));
  if (!file) return;
  // Both pieces sit in the stream's buffer and reach the file in one write
  // when it closes, so a run cut short never leaves half an entry.
  std::fwrite("\r\n", 1, 2, file.get());
  std::fwrite(text.data(), 1, text.size(), file.get());
}
