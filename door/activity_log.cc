#include "door/activity_log.h"

#include <string>

#include "bbsdata/file_io.h"
#include "door/drop_file.h"

ActivityLog make_activity_log(const DropInfo& drop) {
  return ActivityLog{drop.log_path, !(drop.cosysop_flag != 0 && drop.remote_flag == 0)};
}

void log_activity(const ActivityLog& log, std::string_view text) {
  if (!log.enabled || log.path.empty()) return;
  std::string entry = "\r\n";
  entry += text;
  // One write for the whole entry (see append_to_file); a log that cannot
  // take it loses the entry, never the run.
  append_to_file(log.path, entry);
}
