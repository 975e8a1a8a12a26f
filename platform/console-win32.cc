// Windows console: the anonymous pipes a Windows BBS gives its doors, or a
// real console window when the sysop runs the door by hand.
#include <fcntl.h>
#include <io.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <windows.h>
#include <winsock2.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/console.h"
#include "platform/telnet.h"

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

// Socket mode: the caller's connection, inherited from the host; the
// host's, never closed here.
SOCKET caller_socket = INVALID_SOCKET;
TelnetFilter telnet;
// The connection's bytes that had already come when a key was last read or
// platform_input_arrived last looked: typed before the idle count began,
// or counted once already.
u_long counted_waiting = 0;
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
  DWORD raw =
      mode & ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_PROCESSED_INPUT);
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
  const ULONGLONG until =
      timeout_ms >= 0 ? GetTickCount64() + static_cast<ULONGLONG>(timeout_ms) : 0;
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
  const DWORD wait =
      timeout_ms < 0 ? INFINITE : static_cast<DWORD>(std::min<int64_t>(timeout_ms, INFINITE - 1));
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

namespace {

// select's time-out from a wait in ms (-1: none, nullptr).
timeval* select_wait(int64_t ms, timeval& tv) {
  if (ms < 0) return nullptr;
  tv.tv_sec = static_cast<long>(ms / 1000);
  tv.tv_usec = static_cast<long>(ms % 1000) * 1000;
  return &tv;
}

int read_socket_key(int64_t timeout_ms) {
  fd_set readable;
  FD_ZERO(&readable);
  FD_SET(caller_socket, &readable);
  timeval tv{};
  const int ready = select(0, &readable, nullptr, nullptr, select_wait(timeout_ms, tv));
  if (ready == 0) return kKeyTimeout;
  if (ready == SOCKET_ERROR) return kNoKey;
  // One byte at a time: what the caller types after the last key stays
  // in the connection for the host.
  char byte = 0;
  if (recv(caller_socket, &byte, 1, 0) != 1) return kNoKey;  // closed or reset: hung up
  u_long waiting = 0;
  counted_waiting = ioctlsocket(caller_socket, FIONREAD, &waiting) == 0 ? waiting : 0;
  const int key = telnet_filter_byte(telnet, static_cast<uint8_t>(byte));
  return key >= 0 ? key : kNoKeyYet;
}

WriteResult write_socket(const char* data, std::size_t size, int64_t deadline_ms) {
  WriteResult result;
  while (result.written < size) {
    fd_set writable;
    FD_ZERO(&writable);
    FD_SET(caller_socket, &writable);
    timeval tv{};
    const int64_t left =
        deadline_ms < 0 ? -1 : std::max<int64_t>(deadline_ms - platform_monotonic_ms(), 0);
    const int ready = select(0, nullptr, &writable, nullptr, select_wait(left, tv));
    if (ready == 0) {
      result.end = WriteEnd::deadline;
      result.held_up = true;
      return result;
    }
    if (ready != 1) {
      result.end = WriteEnd::gone;
      return result;
    }
    char safe[4096];
    const std::size_t n =
        telnet_safe_copy(data + result.written, size - result.written, safe, sizeof safe);
    const int sent = send(caller_socket, safe, static_cast<int>(n), 0);
    if (sent <= 0) {
      result.end = WriteEnd::gone;  // closed or reset: hung up
      return result;
    }
    const int64_t now = platform_monotonic_ms();
    if (result.held_up && (deadline_ms < 0 || now < deadline_ms)) result.taken_ms = now;
    if (static_cast<std::size_t>(sent) < n) result.held_up = true;
    result.written += static_cast<std::size_t>(sent);
  }
  return result;
}

}  // namespace

int platform_read_key(int64_t timeout_ms) {
  if (caller_socket != INVALID_SOCKET) return read_socket_key(timeout_ms);
  HANDLE in = std_handle(STD_INPUT_HANDLE);
  if (in == nullptr) return kNoKey;
  return input_is_console ? read_console_key(in, timeout_ms) : read_stream_key(in, timeout_ms);
}

int64_t platform_monotonic_ms() { return static_cast<int64_t>(GetTickCount64()); }

// A pipe's write cannot be given a time-out; only the socket's is bounded.
WriteResult platform_write(const char* data, std::size_t size, int64_t deadline_ms) {
  if (caller_socket != INVALID_SOCKET) return write_socket(data, size, deadline_ms);
  HANDLE out = std_handle(STD_OUTPUT_HANDLE);
  WriteResult result;
  if (out == nullptr) return {0, WriteEnd::gone};
  // A pipe leads to a caller (WWIV's STDIO pump): no 0xFF on it. A console
  // window is the sysop's own and shows CP437 as it is.
  DWORD mode = 0;
  const bool to_caller = !GetConsoleMode(out, &mode);
  while (result.written < size) {
    // Older consoles refuse single writes much over 32 KB.
    char safe[16384];
    const std::size_t left = size - result.written;
    const char* from = data + result.written;
    std::size_t chunk = left > sizeof safe ? sizeof safe : left;
    if (to_caller) {
      chunk = telnet_safe_copy(from, chunk, safe, sizeof safe);
      from = safe;
    }
    DWORD written = 0;
    if (!WriteFile(out, from, static_cast<DWORD>(chunk), &written, nullptr) || written == 0) {
      result.end = WriteEnd::gone;
      return result;
    }
    result.written += written;
  }
  return result;
}

bool platform_input_arrived() {
  if (caller_socket == INVALID_SOCKET) return false;
  u_long waiting = 0;
  if (ioctlsocket(caller_socket, FIONREAD, &waiting) != 0) return false;
  const bool arrived = waiting > counted_waiting;
  counted_waiting = waiting;
  return arrived;
}

bool console_input_is_stdio_chain() {
  HANDLE in = std_handle(STD_INPUT_HANDLE);
  return in != nullptr && GetFileType(in) == FILE_TYPE_PIPE;
}

bool console_input_is_terminal() {
  HANDLE in = std_handle(STD_INPUT_HANDLE);
  DWORD mode = 0;
  return in != nullptr && GetConsoleMode(in, &mode);
}

bool console_is_connection(int64_t handle) {
  if (handle <= 0) return false;
  WSADATA wsa;
  if (WSAStartup(MAKEWORD(2, 2), &wsa) != 0) return false;
  sockaddr_storage peer{};
  int length = sizeof peer;
  const bool connected =
      getpeername(static_cast<SOCKET>(handle), reinterpret_cast<sockaddr*>(&peer), &length) == 0;
  // Winsock stays started for the connection's use; one start per check.
  if (!connected) WSACleanup();
  return connected;
}

bool console_use_socket(int64_t handle) {
  if (!console_is_connection(handle)) return false;
  caller_socket = static_cast<SOCKET>(handle);
  telnet = TelnetFilter{};
  return true;
}

bool console_socket_mode() { return caller_socket != INVALID_SOCKET; }

// Inherited handles have no table the door could sweep; nothing to close.
void console_close_inherited(int64_t) {}

void console_hang_up_caller() {
  if (caller_socket != INVALID_SOCKET) shutdown(caller_socket, SD_BOTH);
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

namespace {

// The one temporary file an interrupt must take with it.
// NOLINTBEGIN(cppcoreguidelines-avoid-non-const-global-variables)
char guarded_path[kGuardedPathMax];
volatile sig_atomic_t guarded = 0;
bool guard_installed = false;
// NOLINTEND(cppcoreguidelines-avoid-non-const-global-variables)

void on_guard_signal(int sig) {
  if (guarded) DeleteFileA(guarded_path);
  guarded = 0;
  signal(sig, SIG_DFL);
  raise(sig);
}

// Ctrl-C, Ctrl-Break and a closed console window come as control events.
BOOL WINAPI on_guard_event(DWORD) {
  if (guarded) DeleteFileA(guarded_path);
  guarded = 0;
  return FALSE;
}

}  // namespace

// No descriptor names a folder here: the path is the whole of it.
void platform_guard_temp_file(int /*folder*/, const char* path) {
  guarded = 0;
  if (path == nullptr) return;
  const std::size_t n = std::strlen(path);
  if (n >= sizeof guarded_path) return;
  std::memcpy(guarded_path, path, n + 1);
  if (!guard_installed) {
    guard_installed = true;
    signal(SIGTERM, on_guard_signal);
    signal(SIGINT, on_guard_signal);
    SetConsoleCtrlHandler(on_guard_event, TRUE);
  }
  guarded = 1;
}

// Windows delivers no signal between two calls of this thread's.
void platform_hold_guard_signals(bool) {}

void platform_write_error(const char* data, std::size_t size) {
  // Binary, so that a message's LF is not made CR LF on the way out.
  static const bool binary = _setmode(_fileno(stderr), _O_BINARY) != -1;
  (void)binary;
  std::fwrite(data, 1, size, stderr);
  std::fflush(stderr);
}
