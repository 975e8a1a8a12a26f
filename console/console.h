// The door's only contact with the operating system's console and clock.
// Everything here is implemented once per platform (console-posix.cc, and a
// Windows file beside it); the rest of the door never touches a terminal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>

// read_raw_key's answer when no key can come any more: end of input, a read
// error, a hang-up, or a caller whose output line is gone.
constexpr int kNoKey = -1;
// platform_read_key's answer when no key came within the time it was given.
constexpr int kKeyTimeout = -2;

// Takes over the console: raw keyboard mode when standard input is a
// terminal, signal handling, binary output. Safe to call more than once.
void console_open();
// Puts the terminal back as it was found. Called on every way out (the
// terminal part also from atexit and from the fatal-signal handlers). On a
// terminal it first gives the host a moment to pass the last output on.
void console_close();

// True once the caller has hung up or the door was told to end (SIGHUP,
// SIGTERM), also while the signal still waits to be taken: long file reads
// ask between pieces, so that a hang-up never waits for them.
bool console_hang_up_pending();

// One byte from standard input, waiting at most timeout_ms (-1: as long as
// it takes); kKeyTimeout when none came in that time, kNoKey when input is
// over.
int platform_read_key(int64_t timeout_ms);
// Milliseconds on a clock that only runs forward: setting the calendar
// clock never moves it. Its zero is of no meaning.
int64_t platform_monotonic_ms();
// Writes all of data to standard output, waiting as long as a live caller
// needs; false when the caller's line is gone or has hung up.
bool platform_write(const char* data, std::size_t size);

// What a standard stream (0, 1 or 2) is connected to: the host gives a
// door a terminal (WWIV 5 on Linux) or pipes (on Windows); anything else
// means the door was set up to talk to no caller.
enum class StreamKind { terminal, pipe, socket, other, closed };
StreamKind console_stream_kind(int fd);

// The local calendar time of an instant (seconds since 1970), through the
// platform's thread-safe localtime; false when it cannot be told.
bool platform_local_time(int64_t seconds, struct tm& local);
