#include "text/clock_text.h"

#include <algorithm>
#include <cstdio>

#include "text/decimal.h"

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

std::size_t write_elapsed(char* out, uint32_t stamp, int64_t now) {
  // By hand, not through snprintf: the network report writes three of these
  // on every row, and the format's interpretation cost most of its time.
  if (stamp == 0) {
    std::copy_n(" - NEVER - ", 11, out);
    return 11;
  }
  if (stamp >= now) {
    std::copy_n("Time corrupted", 14, out);
    return 14;
  }
  // 64-bit, so that ages stay right after January 2038.
  const uint64_t d = static_cast<uint64_t>(now - stamp);
  const auto r = static_cast<unsigned>(d % 86400);
  char* p = out + write_decimal(out, d / 86400);
  std::copy_n(" days ", 6, p);
  p += 6;
  const unsigned hours = r / 3600, minutes = r % 3600 / 60, seconds = r % 60;
  *p++ = hours >= 10 ? static_cast<char>('0' + hours / 10) : ' ';
  *p++ = static_cast<char>('0' + hours % 10);
  *p++ = ':';
  *p++ = static_cast<char>('0' + minutes / 10);
  *p++ = static_cast<char>('0' + minutes % 10);
  *p++ = ':';
  *p++ = static_cast<char>('0' + seconds / 10);
  *p++ = static_cast<char>('0' + seconds % 10);
  return static_cast<std::size_t>(p - out);
}

const char* format_elapsed(ElapsedBuffer& buf, uint32_t stamp, int64_t now) {
  buf[write_elapsed(buf.data(), stamp, now)] = '\0';
  return buf.data();
}
