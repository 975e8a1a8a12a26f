#include "platform/keys.h"

#include <algorithm>

#include "platform/console.h"
#include "platform/output.h"

namespace {
// The keyboard in use: one per process, replaced only by tests and harnesses.
// NOLINTBEGIN(cppcoreguidelines-avoid-non-const-global-variables)
int (*key_source)(void*) = nullptr;
void* key_context = nullptr;
// Telnet clients send Enter as CR LF or CR NUL: the byte after a CR is part
// of that one Enter, not a key of its own.
bool after_cr = false;
// The host's limits on the caller, and where the run stands against them.
KeyWaitLimits limits;
void (*on_limit)(KeyWaitOutcome) = nullptr;
int64_t last_key_ms = 0;
bool limit_reached = false;
// NOLINTEND(cppcoreguidelines-avoid-non-const-global-variables)

void reach(KeyWaitOutcome why) {
  limit_reached = true;
  if (on_limit != nullptr) on_limit(why);
}

int next_byte(int64_t timeout_ms) {
  return key_source != nullptr ? key_source(key_context) : platform_read_key(timeout_ms);
}

}  // namespace

KeyWaitStep plan_key_wait(const KeyWaitLimits& l, int64_t now_ms, int64_t last_key, bool beeped) {
  // The instants of the events still to come; -1 for none.
  const int64_t idle_at = l.idle_ms > 0 ? last_key + l.idle_ms : -1;
  const int64_t beep_at = l.idle_ms > 0 && !beeped ? last_key + l.beep_ms : -1;
  const int64_t time_up_at = l.ends_at_ms;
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

int read_key() {
  out_flush();
  // A caller whose screen is gone cannot answer either.
  if (output_lost() || limit_reached) return kNoKey;
  bool beeped = false;
  for (;;) {
    const KeyWaitStep step = plan_key_wait(limits, platform_monotonic_ms(), last_key_ms, beeped);
    if (step.kind == KeyWaitOutcome::time_up) {
      reach(KeyWaitOutcome::time_up);
      return kNoKey;
    }
    // Once the beep or the idle limit is due, a key typed ahead (during a
    // long screen) is still the caller's answer, however long ago the last
    // one was read.
    const int key = next_byte(step.kind == KeyWaitOutcome::wait ? step.wait_ms : 0);
    if (key == kKeyTimeout) {
      if (step.kind == KeyWaitOutcome::idle) {
        reach(KeyWaitOutcome::idle);
        return kNoKey;
      }
      if (step.kind == KeyWaitOutcome::beep) {
        out_write("\a", 1);
        out_flush();
        beeped = true;
      }
      continue;
    }
    if (key == kNoKey) return kNoKey;
    // Whatever the byte, the caller is there: the count starts again.
    last_key_ms = platform_monotonic_ms();
    beeped = false;
    bool ends_enter = after_cr && (key == '\n' || key == '\0');
    after_cr = key == '\r';
    if (ends_enter) continue;
    char echo = static_cast<char>(key);
    out_write(&echo, 1);
    return key;
  }
}

void set_key_source(int (*source)(void*), void* context) {
  key_source = source;
  key_context = context;
  after_cr = false;
}

void set_key_wait_limits(const KeyWaitLimits& l, void (*callback)(KeyWaitOutcome)) {
  limits = l;
  on_limit = callback;
  last_key_ms = platform_monotonic_ms();
  limit_reached = false;
}

bool key_limit_reached() {
  if (limit_reached) return true;
  if (limits.ends_at_ms >= 0 && platform_monotonic_ms() >= limits.ends_at_ms) {
    reach(KeyWaitOutcome::time_up);
    return true;
  }
  return false;
}

int64_t output_deadline_ms() {
  const int64_t idle_at = limits.idle_ms > 0 ? last_key_ms + limits.idle_ms : -1;
  const int64_t time_up_at = limits.ends_at_ms;
  if (idle_at < 0) return time_up_at;
  return time_up_at < 0 ? idle_at : std::min(idle_at, time_up_at);
}

void note_caller_present() { last_key_ms = platform_monotonic_ms(); }

void clear_key_wait_limits() { set_key_wait_limits(KeyWaitLimits{}, nullptr); }
