// Buffered screen output. Screens format one line at a time into a fixed
// buffer; it reaches the caller in large writes, and always before a key read.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>

// Output waits in a buffer of this size; a write that does not fit behind
// what waits sends that first.
constexpr std::size_t kOutputBufferSize = std::size_t{64} * 1024;

void out_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void out_write(const char* data, std::size_t size);
void out_flush();

// True once a write to the caller failed (hung up, closed pipe): nothing more
// can reach the caller, and the door should wind down.
bool output_lost();

// Sends what waits, then lets nothing more through: the door has said its
// last word to the caller (a limit ended the run). Later output is
// formatted and dropped, as after a hang-up.
void out_close();

// Redirects all output into a string (tests, fuzz harnesses); nullptr puts it
// back on standard output. The capture string is appended to on every flush.
// Output closed by out_close opens again.
void capture_output(std::string* into);

// A message of the sysop's own options (--html, --json, --check, the usage
// lines): one plain line on standard error, "vethrask: " and the text,
// ending in LF, so that standard output carries only the result.
// The text that vsnprintf makes of format into room bytes, cut as it cuts
// it: the one way the door formats a line of bounded length.
std::string format_line(std::size_t room, const char* format, va_list args);

void say_error(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A message of the lower floors (the allocation's): on the caller's screen
// as formatted, or, once set_sysop_messages(true), as say_error's line
// without its CR and LF (empty lines dropped), so that a sysop's run keeps
// standard output for its result.
void out_message(const char* format, ...) __attribute__((format(printf, 1, 2)));
void set_sysop_messages(bool on);
