// Entries in the BBS's sysop log telling which screens the caller viewed.
// Entry format: doc/formats.md.
#pragma once

#include <string>
#include <string_view>

struct DropInfo;

// Where entries go, and whether they go at all: a co-sysop at the local
// console leaves no trace. Built once per run from the drop file.
struct ActivityLog {
  std::string path;
  bool enabled = false;
};

ActivityLog make_activity_log(const DropInfo& drop);

// Appends CR LF and text to the log when it is enabled. A log that cannot
// be opened is skipped.
void log_activity(const ActivityLog& log, std::string_view text);
