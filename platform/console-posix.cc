// POSIX console: a pseudo-terminal from the BBS, or a pipe or socket.
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "platform/console.h"
#include "platform/telnet.h"

namespace {

// The terminal's and the signals' state: one console per process, reached
// from the signal handlers too.
// NOLINTBEGIN(cppcoreguidelines-avoid-non-const-global-variables)
struct termios saved_termios;
volatile sig_atomic_t raw_mode_on = 0;
// Set by SIGHUP and SIGTERM: the caller is gone, or the host wants the node
// back. Either way the run winds down as after a hang-up.
std::atomic<bool> hung_up{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");
// Standard output's flags while a write has O_NONBLOCK on, so that any way
// out can put them back.
volatile sig_atomic_t saved_out_flags = 0;
volatile sig_atomic_t out_nonblocking = 0;
bool opened = false;
bool hang_up_taken = false;  // the handlers below installed and the signals blocked
sigset_t wait_mask;  // the mask while waiting for the caller: SIGHUP and SIGTERM let through
// Bytes written since the caller last sent a key: what the host may not
// have passed on yet when the door ends.
std::size_t unseen_bytes = 0;
// Socket mode: the caller's connection, the host's and never closed here;
// -1 on the standard streams.
int socket_fd = -1;
TelnetFilter telnet;
// Bytes of the caller's that had already come when a key was last read or
// platform_input_arrived last looked: typed before the idle count began,
// or counted once already.
int counted_waiting = 0;

// Signals whose default is to end the process; the terminal goes back first.
constexpr int kFatalSignals[] = {SIGINT,  SIGQUIT, SIGABRT, SIGSEGV, SIGBUS,    SIGFPE,
                                 SIGILL,  SIGTRAP, SIGSYS,  SIGALRM, SIGVTALRM, SIGPROF,
                                 SIGUSR1, SIGUSR2, SIGXCPU, SIGXFSZ};
struct sigaction previous_actions[std::size(kFatalSignals)];
// A crash from a stack overflow still needs a stack to restore the terminal on.
alignas(16) char alternate_stack[64 * 1024];
// NOLINTEND(cppcoreguidelines-avoid-non-const-global-variables)

// The caller's bytes waiting to be read, as the system counts them.
int bytes_waiting() {
  int waiting = 0;
  return ioctl(socket_fd >= 0 ? socket_fd : STDIN_FILENO, FIONREAD, &waiting) == 0 ? waiting : 0;
}

// ppoll is Linux's and the BSDs' (not macOS's): the one wait that lets the
// door's signals in atomically with the wait itself, so that a hang-up can
// never come between the check and the wait. Every wait goes through here.
int poll_letting_in(struct pollfd* fds, nfds_t count, const struct timespec* wait,
                    const sigset_t* mask) {
  return ppoll(fds, count, wait, mask);
}

// Only async-signal-safe calls: this also runs inside signal handlers.
void restore_terminal() {
  if (out_nonblocking) {
    fcntl(STDOUT_FILENO, F_SETFL, static_cast<int>(saved_out_flags));
    out_nonblocking = 0;
  }
  if (raw_mode_on) {
    // TCSANOW, not TCSAFLUSH: draining the output would wait for ever on a
    // caller who stopped reading. Unread keys are dropped all the same.
    tcflush(STDIN_FILENO, TCIFLUSH);
    tcsetattr(STDIN_FILENO, TCSANOW, &saved_termios);
    raw_mode_on = 0;
  }
}

// The signal's own end, as if the door had no handler for it: its default
// action, let through. Only async-signal-safe calls.
void end_by_signal(int sig) {
  signal(sig, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, sig);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(sig);
}

void on_hangup(int) { hung_up = true; }

bool is_fault(int sig) { return sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE || sig == SIGILL; }

void on_fatal_signal(int sig, siginfo_t* info, void*) {
  restore_terminal();
  std::size_t i = 0;
  while (i < std::size(kFatalSignals) && kFatalSignals[i] != sig) ++i;
  if (is_fault(sig) && info != nullptr && info->si_code > 0 && i < std::size(kFatalSignals)) {
    // A real fault: returning runs the faulting instruction again, under the
    // handler that was there before (the default, or a sanitizer's report).
    sigaction(sig, &previous_actions[i], nullptr);
    return;
  }
  end_by_signal(sig);
}

void enter_raw_mode() {
  if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &saved_termios) != 0) return;
  struct termios raw = saved_termios;
  // No line editing, no echo (the door echoes), 8-bit clean input, Enter as
  // CR, and no output processing: every byte written reaches the caller.
  raw.c_iflag &=
      ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  // TCSANOW: a key typed while the host was starting the door is kept.
  if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0) raw_mode_on = 1;
}

void install_handler(int sig, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a hang-up must interrupt a blocked wait
  sigaction(sig, &action, nullptr);
}

void install_fatal_handlers() {
  stack_t current{};
  if (sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) != 0) {
    stack_t ours{};
    ours.ss_sp = alternate_stack;
    ours.ss_size = sizeof alternate_stack;
    sigaltstack(&ours, nullptr);
  }
  for (std::size_t i = 0; i < std::size(kFatalSignals); ++i) {
    struct sigaction action {};
    action.sa_sigaction = on_fatal_signal;
    sigfillset(&action.sa_mask);
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigaction(kFatalSignals[i], &action, &previous_actions[i]);
  }
}

// One write that never blocks: O_NONBLOCK is on for the call only, since the
// descriptor is shared (with standard input, and maybe with the host).
ssize_t write_once(const char* data, std::size_t size) {
  int flags = fcntl(STDOUT_FILENO, F_GETFL);
  if (flags >= 0 && (flags & O_NONBLOCK) == 0) {
    saved_out_flags = flags;
    out_nonblocking = 1;
    fcntl(STDOUT_FILENO, F_SETFL, flags | O_NONBLOCK);
  }
  ssize_t n = write(STDOUT_FILENO, data, size);
  int error = errno;
  if (out_nonblocking) {
    fcntl(STDOUT_FILENO, F_SETFL, static_cast<int>(saved_out_flags));
    out_nonblocking = 0;
  }
  errno = error;
  return n;
}

// SIGHUP and SIGTERM set the hang-up flag, and stay blocked except while
// waiting on the caller (for a key, for room to write, at the end), so that
// one can never slip in between the check and the wait.
void take_hang_up_signals() {
  if (hang_up_taken) return;
  hang_up_taken = true;
  install_handler(SIGHUP, on_hangup);
  install_handler(SIGTERM, on_hangup);
  sigset_t ends;
  sigemptyset(&ends);
  sigaddset(&ends, SIGHUP);
  sigaddset(&ends, SIGTERM);
  sigprocmask(SIG_BLOCK, &ends, &wait_mask);
  sigdelset(&wait_mask, SIGHUP);
  sigdelset(&wait_mask, SIGTERM);
}

// The host relays the door's output while the door runs and may stop the
// moment it ends, dropping what it has not read yet; the pty cannot tell how
// much that is. So linger as long as the bytes since the caller's last key
// could take at 4 a millisecond, plus 100 ms (2 s at most); a hang-up or a
// closed far side ends the wait at once. A message written before the
// console was opened (the usage line, "Can't open") waits the same.
void linger_for_caller() {
  if (unseen_bytes == 0 || socket_fd >= 0 || !isatty(STDOUT_FILENO)) return;
  take_hang_up_signals();
  if (console_hang_up_pending()) return;
  long ms = 100 + static_cast<long>(unseen_bytes / 4);
  if (ms > 2000) ms = 2000;
  // One wait, not a clock loop: a pinned clock (tests) must not stretch it.
  // No events asked for: only a hang-up (POLLHUP), an error or a signal
  // ends it early.
  struct timespec wait = {static_cast<time_t>(ms / 1000), (ms % 1000) * 1000000L};
  struct pollfd out = {STDOUT_FILENO, 0, 0};
  poll_letting_in(&out, 1, &wait, &wait_mask);
}

}  // namespace

void console_open() {
  if (opened) return;
  opened = true;
  // A closed output pipe shows up as a failed write, not a dead door.
  signal(SIGPIPE, SIG_IGN);
  take_hang_up_signals();
  install_fatal_handlers();
  // In socket mode a terminal on standard input is not the caller's (the
  // sysop's, inherited through wwivd): it is left as it is.
  if (socket_fd < 0) enter_raw_mode();
  std::atexit(restore_terminal);
}

void console_close() {
  linger_for_caller();
  restore_terminal();
}

bool console_hang_up_pending() {
  if (hung_up) return true;
  sigset_t pending;
  if (sigpending(&pending) != 0) return false;
  return sigismember(&pending, SIGHUP) == 1 || sigismember(&pending, SIGTERM) == 1;
}

int64_t platform_monotonic_ms() {
  struct timespec now {};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

namespace {

// Waits until fd is ready for events or the monotonic instant until_ms
// has passed (-1: no end), the door's signals let in only while it waits.
// poll rather than select: the host's handle may be any number, and a
// descriptor past FD_SETSIZE would overrun an fd_set.
int wait_ready(int fd, short events, int64_t until_ms) {
  struct pollfd watched {};
  watched.fd = fd;
  watched.events = events;
  struct timespec wait {};
  if (until_ms >= 0) {
    const int64_t left = std::max<int64_t>(until_ms - platform_monotonic_ms(), 0);
    wait.tv_sec = static_cast<time_t>(left / 1000);
    wait.tv_nsec = static_cast<long>(left % 1000) * 1000000L;
  }
  return poll_letting_in(&watched, 1, until_ms >= 0 ? &wait : nullptr,
                         opened ? &wait_mask : nullptr);
}

}  // namespace

int platform_read_key(int64_t timeout_ms) {
  const int64_t until = timeout_ms >= 0 ? platform_monotonic_ms() + timeout_ms : -1;
  const int in = socket_fd >= 0 ? socket_fd : STDIN_FILENO;
  for (;;) {
    if (hung_up) return kNoKey;
    const int ready = wait_ready(in, POLLIN, until);
    if (ready == 0) return kKeyTimeout;
    if (ready < 0) {
      if (errno == EINTR) continue;
      // Not selectable (closed descriptor): fall through to the read.
    }
    // One byte at a time, also from the connection: what the caller types
    // after the door's last key stays there for the host.
    unsigned char byte = 0;
    ssize_t n = read(in, &byte, 1);
    if (n == 1) {
      unseen_bytes = 0;
      counted_waiting = bytes_waiting();
      if (socket_fd < 0) return byte;
      const int key = telnet_filter_byte(telnet, byte);
      return key >= 0 ? key : kNoKeyYet;
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    return kNoKey;  // end of input, EIO or ECONNRESET after a hang-up, or any other error
  }
}

namespace {

// One write to the caller, never blocking: to the connection (never raising
// SIGPIPE) or to standard output; offered says how many bytes it tried. No
// 0xFF among the bytes, on either line: WWIV's STDIO relay does not double
// it either.
ssize_t write_caller_once(const char* data, std::size_t size, std::size_t& offered) {
  char safe[16384];
  const void* iac = std::memchr(data, 0xff, size);
  if (iac == data) {
    size = telnet_safe_copy(data, size, safe, sizeof safe);
    data = safe;
  } else if (iac != nullptr) {
    size = static_cast<std::size_t>(static_cast<const char*>(iac) - data);  // up to the 0xFF
  }
  offered = size;
  return socket_fd >= 0 ? send(socket_fd, data, size, MSG_DONTWAIT | MSG_NOSIGNAL)
                        : write_once(data, size);
}

}  // namespace

WriteResult platform_write(const char* data, std::size_t size, int64_t deadline_ms) {
  // A slow caller is waited for until the deadline; a hang-up ends the
  // wait, and after one nothing more is sent.
  const int out = socket_fd >= 0 ? socket_fd : STDOUT_FILENO;
  WriteResult result;
  while (result.written < size) {
    if (hung_up) {
      result.end = WriteEnd::gone;
      return result;
    }
    const int ready = wait_ready(out, POLLOUT, deadline_ms);
    if (ready == 0) {
      result.end = WriteEnd::deadline;
      result.held_up = true;
      return result;
    }
    if (ready < 0) {
      if (errno == EINTR) continue;
      result.end = WriteEnd::gone;  // a closed descriptor
      return result;
    }
    const char* from = data + result.written;
    const std::size_t left = size - result.written;
    std::size_t offered = 0;
    ssize_t n = write_caller_once(from, left, offered);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        result.held_up = true;
        continue;
      }
      result.end = WriteEnd::gone;  // EPIPE, ECONNRESET: the caller hung up
      return result;
    }
    if (n == 0) {
      result.end = WriteEnd::gone;
      return result;
    }
    // Taken by the caller, unless the wait woke only at its deadline: a
    // pseudo-terminal nobody reads may find a little room then, unasked.
    const int64_t now = platform_monotonic_ms();
    if (result.held_up && (deadline_ms < 0 || now < deadline_ms)) result.taken_ms = now;
    if (static_cast<std::size_t>(n) < offered) result.held_up = true;  // the line is full
    result.written += static_cast<std::size_t>(n);
    unseen_bytes += static_cast<std::size_t>(n);
  }
  return result;
}

bool platform_input_arrived() {
  const int waiting = bytes_waiting();
  const bool arrived = waiting > counted_waiting;
  counted_waiting = waiting;
  return arrived;
}

bool console_input_is_stdio_chain() {
  // tcgetsid answers only for the controlling terminal of the caller's own
  // session.
  const pid_t self = getpid();
  return isatty(STDIN_FILENO) != 0 && getsid(0) == self && tcgetsid(STDIN_FILENO) == self;
}

bool console_input_is_terminal() { return isatty(STDIN_FILENO) != 0; }

bool console_is_connection(int64_t handle) {
  if (handle < 0 || handle > 65535) return false;
  const int fd = static_cast<int>(handle);
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISSOCK(st.st_mode)) return false;
  struct sockaddr_storage peer {};
  socklen_t length = sizeof peer;
  return getpeername(fd, reinterpret_cast<struct sockaddr*>(&peer), &length) == 0;
}

bool console_use_socket(int64_t handle) {
  if (!console_is_connection(handle)) return false;
  socket_fd = static_cast<int>(handle);
  telnet = TelnetFilter{};
  return true;
}

bool console_socket_mode() { return socket_fd >= 0; }

void console_close_inherited(int64_t keep) {
  const int first = 3;
  const bool keeps = keep >= first && keep <= 65535;
  const auto k = static_cast<unsigned>(keep);
#ifdef SYS_close_range
  const bool closed_all = keeps ? (k == first || syscall(SYS_close_range, first, k - 1, 0) == 0) &&
                                      syscall(SYS_close_range, k + 1, ~0U, 0) == 0
                                : syscall(SYS_close_range, first, ~0U, 0) == 0;
  if (closed_all) return;
#endif
  // An older kernel: one by one, up to the descriptor limit.
  long most = sysconf(_SC_OPEN_MAX);
  if (most < 0 || most > 65536) most = 65536;
  for (int fd = first; fd < most; ++fd) {
    if (!keeps || fd != static_cast<int>(keep)) close(fd);
  }
}

void console_hang_up_caller() {
  if (socket_fd >= 0) shutdown(socket_fd, SHUT_RDWR);
}

StreamKind console_stream_kind(int fd) {
  if (isatty(fd) != 0) return StreamKind::terminal;
  struct stat st {};
  if (fstat(fd, &st) != 0) return StreamKind::closed;
  if (S_ISFIFO(st.st_mode)) return StreamKind::pipe;
  return S_ISSOCK(st.st_mode) ? StreamKind::socket : StreamKind::other;
}

bool platform_local_time(int64_t seconds, struct tm& local) {
  time_t t = static_cast<time_t>(seconds);
  return localtime_r(&t, &local) != nullptr;
}

namespace {

// The one temporary file a signal must take with it, reached from the
// handler: a fixed buffer, as a handler may not touch the heap.
// NOLINTBEGIN(cppcoreguidelines-avoid-non-const-global-variables)
char guarded_name[kGuardedPathMax];
volatile sig_atomic_t guarded_folder = AT_FDCWD;
volatile sig_atomic_t guarded = 0;
bool guard_installed = false;
// NOLINTEND(cppcoreguidelines-avoid-non-const-global-variables)

// Every signal whose default ends the process and that a handler can catch
// (all but SIGKILL), the faults among them.
constexpr int kGuardSignals[] = {
    SIGTERM,   SIGHUP,  SIGINT,  SIGPIPE, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU, SIGXFSZ,
    SIGVTALRM, SIGPROF, SIGABRT, SIGTRAP, SIGSYS,  SIGSEGV, SIGBUS,  SIGFPE,  SIGILL,
#ifdef SIGPOLL
    SIGPOLL,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGLOST
    SIGLOST,
#endif
#ifdef SIGEMT
    SIGEMT,
#endif
};

template <typename Visit>
void for_each_guard_signal(Visit visit) {
  for (int sig : kGuardSignals) visit(sig);
#ifdef SIGRTMIN
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) visit(sig);
#endif
}

// Only async-signal-safe calls: unlinkat, then the signal's own end.
void on_guard_signal(int sig) {
  if (guarded) unlinkat(guarded_folder, guarded_name, 0);
  guarded = 0;
  restore_terminal();
  end_by_signal(sig);
}

}  // namespace

void platform_guard_temp_file(int folder, const char* name) {
  guarded = 0;
  if (name == nullptr) return;
  const std::size_t n = std::strlen(name);
  if (n >= sizeof guarded_name) return;
  std::memcpy(guarded_name, name, n + 1);
  guarded_folder = folder >= 0 ? folder : AT_FDCWD;
  if (!guard_installed) {
    guard_installed = true;
    for_each_guard_signal([](int sig) {
      struct sigaction action {};
      action.sa_handler = on_guard_signal;
      sigfillset(&action.sa_mask);
      sigaction(sig, &action, nullptr);
    });
  }
  guarded = 1;
}

void platform_hold_guard_signals(bool hold) {
  // The mask as it was before the hold comes back after it, so that what
  // was blocked before (a caller's run blocks SIGHUP and SIGTERM) stays so.
  static sigset_t
      before;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables): one hold at a time
  if (!hold) {
    sigprocmask(SIG_SETMASK, &before, nullptr);
    return;
  }
  sigset_t set;
  sigemptyset(&set);
  // A fault is never held: blocked, it would end the process unhandled.
  for_each_guard_signal([&set](int sig) {
    if (sig != SIGSEGV && sig != SIGBUS && sig != SIGFPE && sig != SIGILL) sigaddset(&set, sig);
  });
  sigprocmask(SIG_BLOCK, &set, &before);
}

void platform_write_error(const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = write(STDERR_FILENO, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}
