// The clock as the door sees it. Tests pin it through set_clock_for_testing;
// the door itself always reads the real one.
#pragma once

#include <cstdint>

#include "platform/local_clock.h"

int64_t clock_now();
LocalClock clock_local();
// The local day and time of day of any instant (seconds since 1970).
LocalClock local_clock_at(int64_t seconds);

// Pins the clock to a fixed instant (seconds since 1970) and local time;
// nullptr-like reset with clear_clock_for_testing.
void set_clock_for_testing(int64_t now, LocalClock local);
void clear_clock_for_testing();
