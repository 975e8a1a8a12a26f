// Windows console: the anonymous pipes a Windows BBS gives its doors, or a
// real console window when the sysop runs the door by hand.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "console/console.h"

#ifndef ENABLE_VIRTUAL_TERMINAL_PROCESSING
#define ENABLE_VIRTUAL_TERMINAL_PROCESSING 0x0004
#endif

namespace {

// The console's state: one per process, reached from the control handler too.
// NOLINTBEGIN(cppcoreguidelines-avoid-non-const-global-variables)
// Console modes as the door found them; the flags say which ones to put back.
// They are touched from the control handler's thread too, hence volatile.
DWORD saved_input_mode = 0;
DWORD saved_output_mode = 0;
volatile LONG input_mode_changed = 0;
volatile LONG output_mode_changed = 0;
bool opened = false;
bool input_is_console = false;

// Keys from a pipe or a file come through a thread of their own that waits
// in ReadFile: an anonymous pipe cannot be waited on with a time-out, and
// neither a file nor every pipe (Wine's, say) can be peeked at. The thread
// reads a piece once the last one is taken; the door takes its keys from it.
struct StreamReader {
  CRITICAL_SECTION lock;
  HANDLE ready = nullptr;  // manual reset: set while keys wait or the input is over
  HANDLE taken = nullptr;  // auto reset: the piece is taken, read the next
  unsigned char keys[256];
  DWORD used = 0;
  DWORD next = 0;
  bool over = false;
  bool started = false;
  bool failed = false;  // no thread: keys are read on the door's own thread
};
StreamReader reader;
// A console key held down repeats; the repeats are handed out one by one.
int repeat_key = 0;
WORD repeat_left = 0;

// NOLINTEND(cppcoreguidelines-avoid-non-const-global-variables)
HANDLE std_handle(DWORD which) {
  HANDLE h = GetStdHandle(which);
  return h == INVALID_HANDLE_VALUE ? nullptr : h;
}

void restore_console() {
  if (InterlockedExchange(&input_mode_changed, 0) != 0) {
    SetConsoleMode(std_handle(STD_INPUT_HANDLE), saved_input_mode);
  }
  if (InterlockedExchange(&output_mode_changed, 0) != 0) {
    SetConsoleMode(std_handle(STD_OUTPUT_HANDLE), saved_output_mode);
  }
}

// Ctrl+Break, a closed console window, log-off and shut-down end the process
// without running atexit handlers: put the console back first, then let the
// default handler end the door.
BOOL WINAPI on_console_event(DWORD) {
  restore_console();
  return FALSE;
}

// A crash or an abort puts the console back too, then ends the door as it
// would have anyway.
LONG WINAPI on_crash(EXCEPTION_POINTERS*) {
  restore_console();
  return EXCEPTION_CONTINUE_SEARCH;
}

void on_abort(int sig) {
  restore_console();
  signal(sig, SIG_DFL);
  raise(sig);
}

void enter_raw_mode() {
  HANDLE in = std_handle(STD_INPUT_HANDLE);
  DWORD mode = 0;
  if (in == nullptr || !GetConsoleMode(in, &mode)) return;  // a pipe, a file, or nothing
  input_is_console = true;
  saved_input_mode = mode;
  // Single keystrokes, no echo (the door echoes), and Ctrl+C as key 3, as
  // on a raw POSIX terminal.
  DWORD raw = mode & ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT |
                                         ENABLE_PROCESSED_INPUT);
  if (SetConsoleMode(in, raw)) InterlockedExchange(&input_mode_changed, 1);
}

void enable_ansi_output() {
  HANDLE out = std_handle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  if (out == nullptr || !GetConsoleMode(out, &mode)) return;  // not a console window
  saved_output_mode = mode;
  // The door's colours are ANSI sequences; a console window shows them only
  // with VT processing on. Older Windows refuse the flag: plain text then.
  if (SetConsoleMode(out, mode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING)) {
    InterlockedExchange(&output_mode_changed, 1);
  }
}

// Milliseconds left until the tick count until, for a wait (never INFINITE).
DWORD ms_left(ULONGLONG until) {
  const ULONGLONG now = GetTickCount64();
  if (now >= until) return 0;
  return static_cast<DWORD>(std::min<ULONGLONG>(until - now, INFINITE - 1));
}

// One key from a console window: key presses carrying a character. Shift,
// arrows and the like carry none and are passed over. A console's handle
// is signalled while input events wait.
int read_console_key(HANDLE in, int64_t timeout_ms) {
  if (repeat_left > 0) {
    --repeat_left;
    return repeat_key;
  }
  const ULONGLONG until = timeout_ms >= 0 ? GetTickCount64() + static_cast<ULONGLONG>(timeout_ms) : 0;
  for (;;) {
    if (timeout_ms >= 0) {
      const DWORD waited = WaitForSingleObject(in, ms_left(until));
      if (waited == WAIT_TIMEOUT) return kKeyTimeout;
      if (waited != WAIT_OBJECT_0) return kNoKey;
    }
    INPUT_RECORD record;
    DWORD got = 0;
    if (!ReadConsoleInputA(in, &record, 1, &got)) return kNoKey;
    if (got == 0 || record.EventType != KEY_EVENT) continue;
    const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
    if (!key.bKeyDown || key.uChar.AsciiChar == 0) continue;
    repeat_key = static_cast<unsigned char>(key.uChar.AsciiChar);
    repeat_left = key.wRepeatCount > 1 ? static_cast<WORD>(key.wRepeatCount - 1) : 0;
    return repeat_key;
  }
}

// The reading thread: whatever has arrived so far, a piece at a time. A
// closed pipe (ERROR_BROKEN_PIPE), end of file and any error end the input.
DWORD WINAPI read_stream(LPVOID arg) {
  HANDLE in = static_cast<HANDLE>(arg);
  unsigned char piece[sizeof reader.keys];
  for (;;) {
    WaitForSingleObject(reader.taken, INFINITE);
    DWORD got = 0;
    const bool read = ReadFile(in, piece, sizeof piece, &got, nullptr) && got > 0;
    EnterCriticalSection(&reader.lock);
    if (read) {
      std::copy(piece, piece + got, reader.keys);
      reader.used = got;
      reader.next = 0;
    } else {
      reader.over = true;
    }
    SetEvent(reader.ready);
    LeaveCriticalSection(&reader.lock);
    if (!read) return 0;
  }
}

bool start_reader(HANDLE in) {
  reader.started = true;
  InitializeCriticalSection(&reader.lock);
  reader.ready = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  reader.taken = CreateEventA(nullptr, FALSE, TRUE, nullptr);
  HANDLE thread = reader.ready != nullptr && reader.taken != nullptr
                      ? CreateThread(nullptr, std::size_t{64} << 10, read_stream, in,
                                     STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr)
                      : nullptr;
  if (thread == nullptr) return false;
  CloseHandle(thread);  // it ends with the input, or with the process
  return true;
}

// One byte from a pipe or file, waiting at most timeout_ms (-1: for ever).
int read_stream_key(HANDLE in, int64_t timeout_ms) {
  if (!reader.started) reader.failed = !start_reader(in);
  if (reader.failed) {
    // Without the thread, a blocking read: no time-out, as before there was one.
    unsigned char key = 0;
    DWORD got = 0;
    return ReadFile(in, &key, 1, &got, nullptr) && got == 1 ? key : kNoKey;
  }
  const DWORD wait = timeout_ms < 0 ? INFINITE
                                    : static_cast<DWORD>(std::min<int64_t>(timeout_ms, INFINITE - 1));
  if (WaitForSingleObject(reader.ready, wait) == WAIT_TIMEOUT) return kKeyTimeout;
  EnterCriticalSection(&reader.lock);
  int key = kNoKey;
  if (reader.next < reader.used) {
    key = reader.keys[reader.next++];
    if (reader.next == reader.used) {
      ResetEvent(reader.ready);
      SetEvent(reader.taken);
    }
  }
  LeaveCriticalSection(&reader.lock);
  return key;
}

}  // namespace

void console_open() {
  if (opened) return;
  opened = true;
  // Nothing of the door goes through stdio's text mode, but nothing may
  // ever turn its LF into CR LF or swallow a ^Z either.
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  enter_raw_mode();
  enable_ansi_output();
  SetConsoleCtrlHandler(on_console_event, TRUE);
  SetUnhandledExceptionFilter(on_crash);
  signal(SIGABRT, on_abort);
  std::atexit(restore_console);
}

void console_close() { restore_console(); }

// A Windows host closes the pipe instead of signalling; the next read or
// write tells.
bool console_hang_up_pending() { return false; }

int platform_read_key(int64_t timeout_ms) {
  HANDLE in = std_handle(STD_INPUT_HANDLE);
  if (in == nullptr) return kNoKey;
  return input_is_console ? read_console_key(in, timeout_ms) : read_stream_key(in, timeout_ms);
}

int64_t platform_monotonic_ms() { return static_cast<int64_t>(GetTickCount64()); }

bool platform_write(const char* data, std::size_t size) {
  HANDLE out = std_handle(STD_OUTPUT_HANDLE);
  if (out == nullptr) return false;
  while (size > 0) {
    // Older consoles refuse single writes much over 32 KB.
    DWORD chunk = size > 16384 ? 16384 : static_cast<DWORD>(size);
    DWORD written = 0;
    if (!WriteFile(out, data, chunk, &written, nullptr) || written == 0) return false;
    data += written;
    size -= written;
  }
  return true;
}

StreamKind console_stream_kind(int fd) {
  if (_isatty(fd) != 0) return StreamKind::terminal;
  struct _stat64 st {};
  if (_fstat64(fd, &st) != 0) return StreamKind::closed;
  return (st.st_mode & _S_IFMT) == _S_IFIFO ? StreamKind::pipe : StreamKind::other;
}

bool platform_local_time(int64_t seconds, struct tm& local) {
  time_t t = static_cast<time_t>(seconds);
  return localtime_s(&local, &t) == 0;
}
