#include "netstatus/callout_window.h"

#include "netstatus/call_out.h"
#include "netstatus/call_out_parse.h"

namespace {

// WWIV 5.9's rule, as its pending list and wwivd's call-outs apply it:
// only '+' stops calls, and the hours are whole (L <= hour < H). For L > H
// it takes H <= hour < L, the complement of the window over midnight its
// comment promises; '*' says what wwivd will do, so it follows the code.
// Hours of 128 and above are negative ones cut to a byte: no window.
int wwiv5_callable(const CallOutNode& entry, LocalClock when) {
  if ((entry.option_bits & kCallOutPlus) != 0) return 0;
  const int low = entry.min_hour >= 128 ? -1 : entry.min_hour;
  const int high = entry.max_hour >= 128 ? -1 : entry.max_hour;
  if (low < 0 || high <= 0 || low == high) return 1;
  const int hour = when.hour;
  if (low < high) return hour >= low && hour < high ? 1 : 0;
  return hour >= high && hour < low ? 1 : 0;
}

}  // namespace

bool is_hidden_node(const CallOutNode& node, CallOutRules rules) {
  return rules == CallOutRules::wwiv5 && (node.option_bits & kCallOutEquals) != 0;
}

int is_callable_now(const CallOutNode& entry, LocalClock when, CallOutRules rules) {
  if (rules == CallOutRules::wwiv5) return wwiv5_callable(entry, when);
  const unsigned bits = entry.option_bits;
  const unsigned start = entry.min_hour;
  const unsigned end = entry.max_hour;
  const int day = when.weekday;
  const unsigned hour = static_cast<unsigned>(when.hour);
  const unsigned minute = static_cast<unsigned>(when.minute);
  const bool weekday = day >= 1 && day <= 5;
  int result = 1;

  if ((bits & (kCallOutPlus | kCallOutTilde)) != 0) result = 0;
  if ((bits & kCallOutMinus) != 0) {
    if (weekday && hour >= 7 && hour <= 22) result = 0;
    if (day == 0 && hour >= 16 && hour <= 22) result = 0;
  }
  if ((bits & kCallOutEquals) != 0 && weekday && hour >= 7 && hour <= 17) result = 0;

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
