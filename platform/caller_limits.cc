/*
 * Works out when a caller's idle time or allotted time is up, and remembers which limit ended the
 * run. plan_key_wait depends on its arguments alone; the other functions share the four variables
 * below. Setting limits begins a fresh count, and the first limit reached stays in ended_by until
 * limits are set again.
 */
#include "platform/caller_limits.h"

#include <algorithm>

#include "platform/console.h"

namespace {
// The host's limits on the caller, and where the run stands against them.
// NOLINTBEGIN(cppcoreguidelines-avoid-non-const-global-variables)
KeyWaitLimits limits;
void (*on_limit)(KeyWaitOutcome) = nullptr;
int64_t present_ms = 0;
KeyWaitOutcome ended_by = KeyWaitOutcome::wait;
// NOLINTEND(cppcoreguidelines-avoid-non-const-global-variables)
}  // namespace

// With idle_ms 300000, beep_ms 240000, last_key 0 and no end time, now_ms 100000 gives a wait of
// 140000, up to the beep; once beeped, 200000.
KeyWaitStep plan_key_wait(const KeyWaitLimits& l, int64_t now_ms, int64_t last_key, bool beeped) {
  // The instants of the events still to come; -1 for none.
  const int64_t idle_at = l.idle_ms > 0 ? last_key + l.idle_ms : -1;
  const int64_t beep_at = l.idle_ms > 0 && !beeped ? last_key + l.beep_ms : -1;
  const int64_t time_up_at = l.ends_at_ms;
  // When both limits have passed, the earlier instant names the outcome, and a tie goes to
  // time_up.
  if (time_up_at >= 0 && now_ms >= time_up_at && (idle_at < 0 || time_up_at <= idle_at)) {
    return {KeyWaitOutcome::time_up, 0};
  }
  if (idle_at >= 0 && now_ms >= idle_at) return {KeyWaitOutcome::idle, 0};
  if (beep_at >= 0 && now_ms >= beep_at) return {KeyWaitOutcome::beep, 0};
  int64_t next = -1;
  for (int64_t at : {idle_at, beep_at, time_up_at}) {
    if (at >= 0 && (next < 0 || at < next)) next = at;
  }
  return {KeyWaitOutcome::wait, next < 0 ? -1 : next - now_ms};
}

void set_key_wait_limits(const KeyWaitLimits& l, void (*callback)(KeyWaitOutcome)) {
  limits = l;
  on_limit = callback;
  present_ms = platform_monotonic_ms();
  ended_by = KeyWaitOutcome::wait;
}

void clear_key_wait_limits() { set_key_wait_limits(KeyWaitLimits{}, nullptr); }

const KeyWaitLimits& key_wait_limits_in_force() { return limits; }

void reach_key_limit(KeyWaitOutcome why) {
  if (ended_by != KeyWaitOutcome::wait) return;
  // Set before the callback runs, so that a limit check made inside it cannot call it again.
  ended_by = why;
  if (on_limit != nullptr) on_limit(why);
}

bool key_limit_reached() {
  if (ended_by != KeyWaitOutcome::wait) return true;
  if (limits.ends_at_ms >= 0 && platform_monotonic_ms() >= limits.ends_at_ms) {
    reach_key_limit(KeyWaitOutcome::time_up);
    return true;
  }
  return false;
}

KeyWaitOutcome key_limit_end() { return ended_by; }

int64_t caller_present_ms() { return present_ms; }

// An older instant never moves the idle count back.
void note_caller_present(int64_t at_ms) { present_ms = std::max(present_ms, at_ms); }

int64_t output_deadline_ms() {
  const int64_t idle_at = limits.idle_ms > 0 ? present_ms + limits.idle_ms : -1;
  const int64_t time_up_at = limits.ends_at_ms;
  if (idle_at < 0) return time_up_at;
  return time_up_at < 0 ? idle_at : std::min(idle_at, time_up_at);
}

void end_call_on_stalled_output() {
  if (ended_by != KeyWaitOutcome::wait) return;
  // Passing true for beeped rules out a beep; whatever is not time_up, even wait, ends as idle.
  const KeyWaitStep due = plan_key_wait(limits, platform_monotonic_ms(), present_ms, true);
  ended_by = due.kind == KeyWaitOutcome::time_up ? KeyWaitOutcome::time_up : KeyWaitOutcome::idle;
}
