// Single keystrokes, echoed by the door itself (the host never echoes for it).
#pragma once

#include <cstdint>

#include "platform/caller_limits.h"

// Flushes pending output, waits for one key and echoes it.
// Returns 0..255, or kNoKey when no key can come any more: input is over,
// or a limit (platform/caller_limits.h) ended the wait. A telnet client's
// Enter, CR LF or CR NUL, is the one key CR.
int read_key();

// Replaces the keyboard (tests, fuzz harnesses); nullptr restores it.
void set_key_source(int (*source)(void* context), void* context);
