#include "door/activity_log.h"

#include <cstdio>
#include <cstring>

#include "bbsdata/file_io.h"
#include "door/drop_file.h"

void log_activity(std::string_view text) {
  if (drop_info.cosysop_flag != 0 && drop_info.remote_flag == 0) return;
  // Binary append: the entry's CR LF must reach the file as written, on
  // every platform.
  FilePtr log(std::fopen(drop_info.log_path.c_str(), "ab"));
  if (!log) return;
  char entry[256];
  if (text.size() + 2 <= sizeof entry) {
    // One write per entry, so that a run cut short never leaves half of one.
    std::memcpy(entry, "\r\n", 2);
    std::memcpy(entry + 2, text.data(), text.size());
    std::fwrite(entry, 1, text.size() + 2, log.get());
  } else {
    std::fwrite("\r\n", 1, 2, log.get());
    std::fwrite(text.data(), 1, text.size(), log.get());
  }
}
