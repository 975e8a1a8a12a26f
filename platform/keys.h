// Single keystrokes, echoed by the door itself (the host never echoes for it).
#pragma once

#include <cstdint>

// Flushes pending output, waits for one key and echoes it.
// Returns 0..255, or kNoKey when no key can come any more: input is over,
// or a limit below ended the wait.
int read_key();

// Replaces the keyboard (tests, fuzz harnesses); nullptr restores it.
void set_key_source(int (*source)(void* context), void* context);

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
// Between screens: true when the caller's time has run out, or a limit
// ended the run already; the first time, on_limit is called as at a wait.
bool key_limit_reached();
// The instant by which a write to the caller must be done: the caller's
// idle limit (counted from the last key) or the end of the caller's time,
// whichever comes first; -1 without limits.
int64_t output_deadline_ms();
// The caller showed to be there (typed while output was held up): the idle
// count starts again, as after a key.
void note_caller_present();
// Takes the limits off again (tests).
void clear_key_wait_limits();
