// Menu choice 2: the past 30 days from the BBS's daily log, ZLOG.DAT.
#pragma once

#include "bbsdata/host_paths.h"

// The days of the ZLOG.DAT given, or its "not found" message.
void show_history(const HostFile& zlog);
