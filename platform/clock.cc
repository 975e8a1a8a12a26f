/*
 * Gives the time as seconds and as local weekday, hour and minute, from the system clock or, while
 * pinned, from fixed values.
 */
#include "platform/clock.h"

#include <ctime>

#include "platform/console.h"

namespace {
// The clock as tests pin it; the door never does.
// NOLINTBEGIN(cppcoreguidelines-avoid-non-const-global-variables)
bool pinned = false;
int64_t pinned_now = 0;
LocalClock pinned_local;
// NOLINTEND(cppcoreguidelines-avoid-non-const-global-variables)
}  // namespace

int64_t clock_now() { return pinned ? pinned_now : static_cast<int64_t>(std::time(nullptr)); }

LocalClock local_clock_at(int64_t seconds) {
  LocalClock clock;
  struct tm local {};
  // If the conversion fails, the result keeps LocalClock's defaults.
  if (platform_local_time(seconds, local)) {
    clock.weekday = local.tm_wday;
    clock.hour = local.tm_hour;
    clock.minute = local.tm_min;
  }
  return clock;
}

LocalClock clock_local() {
  return pinned ? pinned_local : local_clock_at(static_cast<int64_t>(std::time(nullptr)));
}

// Neither value is derived from the other, and local_clock_at ignores the pin, so its answer for
// now may differ from local.
void set_clock_for_testing(int64_t now, LocalClock local) {
  pinned = true;
  pinned_now = now;
  pinned_local = local;
}

void clear_clock_for_testing() { pinned = false; }
