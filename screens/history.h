// Menu choice 2: the past 30 days from the BBS's daily log, ZLOG.DAT.
#pragma once

#include <cstddef>

#include "bbsdata/host_paths.h"

// ZLOG.DAT's record: one day.
inline constexpr std::size_t kDayRecordSize = 21;

// The days of the ZLOG.DAT given, or its "not found" message.
void show_history(const HostFile& zlog);
