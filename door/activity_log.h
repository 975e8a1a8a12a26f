// Entries in the BBS's sysop log telling which screens the caller viewed.
#pragma once

#include <string_view>

// Appends CR LF and text to the sysop log (drop_info.log_path), unless a
// co-sysop is on at the local console. A log that cannot be opened is skipped.
void log_activity(std::string_view text);
