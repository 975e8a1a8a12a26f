/*
 * Serves the time from the platform, or fixed values while pinned.
 */
#include "console/clock.h"

namespace {
bool pinned = false;
int64_t pinned_now = 0;
LocalClock pinned_local;
}  // namespace

int64_t clock_now() { return pinned ? pinned_now : platform_now(); }

LocalClock clock_local() {
  return pinned ? pinned_local : platform_local_clock(platform_now());
}

// Nothing derives local from now; the caller must make them agree.
void set_clock_for_testing(int64_t now, LocalClock local) {
  pinned = true;
  pinned_now = now;
  pinned_local = local;
}

void clear_clock_for_testing() { pinned = false; }
