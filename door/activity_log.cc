#include "door/activity_log.h"

#include <cstdio>

#include "bbsdata/file_io.h"
#include "door/drop_file.h"

void log_activity(const std::string& log_path, std::string_view text) {
  if (drop_info.cosysop_flag != 0 && drop_info.remote_flag == 0) return;
  // Binary append: the entry's CR LF must reach the file as written, on
  // every platform.
  FilePtr log(std::fopen(log_path.c_str(), "ab"));
  if (!log) return;
  // Both pieces sit in the stream's buffer and reach the file in one write
  // when it closes, so a run cut short never leaves half an entry.
  std::fwrite("\r\n", 1, 2, log.get());
  std::fwrite(text.data(), 1, text.size(), log.get());
}
