#include "text/clock_text.h"

#include <cstdio>

#include "console/clock.h"

const char* format_clock(ClockBuffer& buf, uint16_t minutes, bool with_suffix) {
  unsigned minute = minutes % 60u;
  unsigned hour = (minutes / 60u) % 60u;
  const char* suffix = "";
  if (with_suffix) {
    suffix = "am";
    if (hour >= 12) {
      hour -= 12;
      suffix = "pm";
    }
    if (hour == 0) hour = 12;
  }
  std::snprintf(buf.data(), buf.size(), "%2u:%02u %s", hour, minute, suffix);
  return buf.data();
}

const char* format_elapsed_at(ElapsedBuffer& buf, int32_t stamp, int64_t now) {
  if (stamp <= 0) {
    std::snprintf(buf.data(), buf.size(), " - NEVER - ");
  } else if (stamp >= now) {
    std::snprintf(buf.data(), buf.size(), "Time corrupted");
  } else {
    // 64-bit so that ages stay right after January 2038.
    int64_t d = now - stamp;
    long long days = d / 86400;
    int r = static_cast<int>(d % 86400);
    std::snprintf(buf.data(), buf.size(), "%lld days %2d:%02d:%02d", days, r / 3600, r % 3600 / 60,
                  r % 60);
  }
  return buf.data();
}

const char* format_elapsed(ElapsedBuffer& buf, int32_t stamp) {
  return format_elapsed_at(buf, stamp, clock_now());
}
