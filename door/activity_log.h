// Entries in the BBS's sysop log telling which screens the caller viewed.
#pragma once

#include <string>
#include <string_view>

// Appends CR LF and text to the sysop log at log_path, unless a co-sysop is
// on at the local console. A log that cannot be opened is skipped.
void log_activity(const std::string& log_path, std::string_view text);
