#include "netstatus/callout_window.h"

#include "netstatus/call_out.h"

int is_callable_now(const CallOutNode& entry, LocalClock when) {
  const unsigned bits = entry.option_bits;
  const unsigned start = entry.min_hour;
  const unsigned end = entry.max_hour;
  const int day = when.weekday;
  const unsigned hour = static_cast<unsigned>(when.hour);
  const unsigned minute = static_cast<unsigned>(when.minute);
  const bool weekday = day >= 1 && day <= 5;
  int result = 1;

  if ((bits & (8 | 16)) != 0) result = 0;
  if ((bits & 2) != 0) {
    if (weekday && hour >= 7 && hour <= 22) result = 0;
    if (day == 0 && hour >= 16 && hour <= 22) result = 0;
  }
  if ((bits & 4) != 0 && weekday && hour >= 7 && hour <= 17) result = 0;

  // Hours of 128 and above mean no limit; equal hours mean no window.
  if (start >= 128 || end >= 128 || start == end) return result;

  // The window opens at 12 past its first hour and closes after minute 30
  // of the hour before its last.
  if (end == 0 || end == 24) {
    if (hour < start) result = 0;
    if (hour == start && minute < 12) result = 0;
    if (hour == 23 && minute > 30) result = 0;
    return result;
  }
  if (start == 0 || start == 24) {
    if (hour >= end) result = 0;
    if (hour == end - 1 && minute > 30) result = 0;
    if (hour == 0 && minute < 12) result = 0;
    return result;
  }
  if (start < end) {
    if (hour < start || hour >= end) result = 0;
  } else if (hour >= end && hour < start) {
    result = 0;  // a window over midnight
  }
  if (hour == start && minute < 12) result = 0;
  if (hour == end - 1 && minute > 30) result = 0;
  return result;
}
