// Whether a node of the current network may be called at this moment, from
// its call-out entry's option bits and hours.
#pragma once

#include <cstdint>

#include "console/console.h"

struct CallOutEntry;

// 1 when the entry allows a call at the given day and time, else 0.
int is_callable_at(const CallOutEntry& entry, LocalClock when);

// The same for entry entry_index of the current network's call-out table
// (a valid index), at the local time read now.
int is_callable_now(int32_t entry_index);
