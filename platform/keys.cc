#include "platform/keys.h"

#include "platform/caller_limits.h"
#include "platform/console.h"
#include "platform/output.h"

namespace {
// The keyboard in use: one per process, replaced only by tests and harnesses.
// NOLINTBEGIN(cppcoreguidelines-avoid-non-const-global-variables)
int (*key_source)(void*) = nullptr;
void* key_context = nullptr;
// Telnet clients send Enter as CR LF or CR NUL: the byte after a CR is part
// of that one Enter, not a key of its own. The one place that folds it, on
// every line.
bool after_cr = false;
// NOLINTEND(cppcoreguidelines-avoid-non-const-global-variables)

// Bytes that made no key in a row that a due beep or idle end still reads
// past (a telnet command in front of a key typed ahead); a flood of them
// never holds the end off for longer.
constexpr int kCommandBytesBeforeEnd = 4096;

int next_byte(int64_t timeout_ms) {
  return key_source != nullptr ? key_source(key_context) : platform_read_key(timeout_ms);
}

}  // namespace

int read_key() {
  out_flush();
  // A caller whose screen is gone cannot answer either.
  if (output_lost() || key_limit_end() != KeyWaitOutcome::wait) return kNoKey;
  bool beeped = false;
  int no_key_bytes = 0;
  // Every byte read comes back here, key or not, so that the limits are
  // looked at again after each one, whatever the caller sends.
  for (;;) {
    const KeyWaitStep step = plan_key_wait(key_wait_limits_in_force(), platform_monotonic_ms(),
                                           caller_present_ms(), beeped);
    if (step.kind == KeyWaitOutcome::time_up) {
      reach_key_limit(KeyWaitOutcome::time_up);
      return kNoKey;
    }
    // Once the beep or the idle limit is due, a key typed ahead (during a
    // long screen) is still the caller's answer, however long ago the last
    // one was read.
    const bool due = step.kind != KeyWaitOutcome::wait;
    int key = next_byte(due ? 0 : step.wait_ms);
    if (key == '\0' && console_socket_mode()) {
      // On a telnet connection a NUL is no key: an Enter's end, or nothing.
      after_cr = false;
      key = kNoKeyYet;
    }
    if (key == kNoKeyYet) {
      if (!due || ++no_key_bytes < kCommandBytesBeforeEnd) continue;
      key = kKeyTimeout;
    }
    if (key == kKeyTimeout) {
      if (step.kind == KeyWaitOutcome::idle) {
        reach_key_limit(KeyWaitOutcome::idle);
        return kNoKey;
      }
      if (step.kind == KeyWaitOutcome::beep) {
        out_write("\a", 1);
        out_flush();
        beeped = true;
        no_key_bytes = 0;
      }
      continue;
    }
    if (key == kNoKey) return kNoKey;
    // Whatever the byte, the caller is there: the count starts again.
    note_caller_present(platform_monotonic_ms());
    beeped = false;
    no_key_bytes = 0;
    const bool ends_enter = after_cr && (key == '\n' || key == '\0');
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
