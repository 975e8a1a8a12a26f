// The host's limits on a caller (idle time, time left) and where the call
// stands against them. Both the key waits (keys.cc) and the writes to the
// caller (output.cc) answer to them; this file knows neither.
#pragma once

#include <cstdint>

// The host's rules for a caller at a key wait, in milliseconds on the
// monotonic clock (platform_monotonic_ms).
struct KeyWaitLimits {
  int64_t idle_ms = 0;      // no key for this long ends the wait; 0: no limit
  int64_t beep_ms = 0;      // no key for this long: one BEL, once per wait
  int64_t ends_at_ms = -1;  // the instant the caller's time runs out; -1: never
};

// What a key wait comes to: wait on, beep, or end at one of the two
// limits (idle, time_up: also why a limit ended the run).
enum class KeyWaitOutcome { wait, beep, idle, time_up };

// One step of a key wait, decided from the limits, the present, the last
// key's instant and whether this wait has beeped yet.
struct KeyWaitStep {
  KeyWaitOutcome kind = KeyWaitOutcome::wait;
  int64_t wait_ms = -1;  // wait: this long at most before deciding again; -1: as long as it takes
};
KeyWaitStep plan_key_wait(const KeyWaitLimits& limits, int64_t now_ms, int64_t last_key_ms,
                          bool beeped);

// Puts the limits on every key wait from now on, counting idle time from
// now. When one is reached, on_limit is called once (to say so to the
// caller and close the output), and from then on every read_key answers
// kNoKey at once, as after a hang-up. on_limit is told idle or time_up.
void set_key_wait_limits(const KeyWaitLimits& limits, void (*on_limit)(KeyWaitOutcome));
// Takes the limits off again (tests).
void clear_key_wait_limits();
const KeyWaitLimits& key_wait_limits_in_force();

// Between screens: true when the caller's time has run out, or a limit
// ended the run already; the first time, on_limit is called as at a wait.
bool key_limit_reached();
// A key wait ran into a limit: on_limit is told, the first time only.
void reach_key_limit(KeyWaitOutcome why);
// Which limit ended the call: idle or time_up; wait while none has.
KeyWaitOutcome key_limit_end();

// The instant the caller last showed to be there: a key, bytes that came
// while output was held up, output taken from a held-up write.
int64_t caller_present_ms();
// The caller showed to be there at at_ms (on the monotonic clock): the
// idle count starts again from then, as after a key.
void note_caller_present(int64_t at_ms);

// The instant by which a write to the caller must be done: the caller's
// idle limit (counted from caller_present_ms) or the end of the caller's
// time, whichever comes first; -1 without limits.
int64_t output_deadline_ms();
// A write was held up past output_deadline_ms and cannot go on: the limit
// it ran into ends the call. on_limit is not told, as its words could not
// reach the caller any more.
void end_call_on_stalled_output();
