// The door's only contact with the operating system's console and clock.
// Everything here is implemented once per platform (console-posix.cc, and a
// Windows file beside it); the rest of the door never touches a terminal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>

// The answer of read_key (platform/keys.h) and platform_read_key when no
// key can come any more: end of input, a read error, a hang-up, or a caller
// whose output line is gone.
constexpr int kNoKey = -1;
// platform_read_key's answer when no key came within the time it was given.
constexpr int kKeyTimeout = -2;
// platform_read_key's answer when a byte came that makes no key (a part of
// a telnet command, a NUL on the connection): the caller's limits are
// looked at again before the next byte.
constexpr int kNoKeyYet = -3;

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

// One byte from the caller (standard input, or the connection in socket
// mode, through the telnet filter), waiting at most timeout_ms (-1: as long
// as it takes); kKeyTimeout when none came in that time, kNoKeyYet when the
// byte made no key, kNoKey when input is over. Never more than one byte.
int platform_read_key(int64_t timeout_ms);
// Milliseconds on a clock that only runs forward: setting the calendar
// clock never moves it. Its zero is of no meaning.
int64_t platform_monotonic_ms();
// How a write to the caller ended.
enum class WriteEnd { done, gone, deadline };
struct WriteResult {
  std::size_t written = 0;
  WriteEnd end = WriteEnd::done;
  // The line was full at some point: bytes written after that were taken by
  // the caller's side, and the last of them went at taken_ms (monotonic).
  bool held_up = false;
  int64_t taken_ms = -1;
};
// Writes data to the caller (standard output, or the connection in socket
// mode), waiting until deadline_ms on the monotonic clock at most (-1: as
// long as it takes; a deadline passed: only what goes at once). Ends gone
// when the caller's line is gone or has hung up. A 0xFF byte goes out as a
// blank to any caller (it would start a telnet command on the way); only a
// console window of the sysop's own shows the bytes as they are.
WriteResult platform_write(const char* data, std::size_t size, int64_t deadline_ms);
// True when bytes from the caller arrived since it was last asked (or since
// the start): a caller whose screen is held up but who types is still
// there. A byte that was waiting when last asked does not count again.
bool platform_input_arrived();

// Socket mode: the host handed the door the caller's own connection (a
// DOOR32 chain), handle as door32.sys names it. True, and every read and
// write goes through it from now on, when handle is a connected socket;
// false leaves the console on the standard streams.
bool console_use_socket(int64_t handle);
// Whether standard input is what a STDIO chain hands the door. POSIX: the
// door leads a session whose controlling terminal is standard input, as
// forkpty makes for WWIV's STDIO chain; a DOOR32 door is forked into
// wwivd's session and may inherit the sysop's terminal, which says nothing
// of the caller. Windows: a pipe (WWIV's pipes; its DOOR32 door gets the
// node's console).
bool console_input_is_stdio_chain();
// Whether standard input is a terminal (a console window on Windows).
bool console_input_is_terminal();
// Whether handle is a connected socket, the console left as it is.
bool console_is_connection(int64_t handle);
bool console_socket_mode();
// Closes every descriptor the door inherited above standard error but
// keep (-1: none): a copy of the host's own end of a connection, held
// open here, would hide the caller's hang-up from the host and the door.
void console_close_inherited(int64_t keep);
// The caller's limit ran out and the door has said so: in socket mode the
// connection is shut down, as the host does by its own rule. On the
// standard streams the host does it, if at all.
void console_hang_up_caller();

// Writes all of data to standard error as bytes (no CR added on Windows).
void platform_write_error(const char* data, std::size_t size);

// What a standard stream (0, 1 or 2) is connected to: the host gives a
// door a terminal (WWIV 5 on Linux) or pipes (on Windows); anything else
// means the door was set up to talk to no caller.
enum class StreamKind { terminal, pipe, socket, other, closed };
StreamKind console_stream_kind(int fd);

// The local calendar time of an instant (seconds since 1970), through the
// platform's thread-safe localtime; false when it cannot be told.
bool platform_local_time(int64_t seconds, struct tm& local);

// The named temporary file of a replacement being written (nullptr: none
// any more): name within the folder open as descriptor folder (-1: name is
// a path). While one is named, every signal that would end the process and
// can be caught removes it first, then ends the process as that signal
// does; by the folder's descriptor, so that a folder moved meanwhile is no
// matter. The name is copied; it must be shorter than kGuardedPathMax.
constexpr std::size_t kGuardedPathMax = 4096;
void platform_guard_temp_file(int folder, const char* name);
// Holds those signals back (true) or lets them through again (false):
// around making the temporary file and naming it, so that no signal comes
// between the two.
void platform_hold_guard_signals(bool hold);
