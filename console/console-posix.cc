// POSIX console: a pseudo-terminal from the BBS, or a pipe or socket.
#include <errno.h>
#include <signal.h>
#include <sys/select.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>

#include "console/console.h"

namespace {

struct termios saved_termios;
volatile sig_atomic_t raw_mode_on = 0;
volatile sig_atomic_t hung_up = 0;
bool opened = false;
sigset_t wait_mask;  // the mask while waiting for a key: SIGHUP let through

void restore_terminal() {
  if (raw_mode_on) {
    // tcsetattr is async-signal-safe, so this may run inside a handler.
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_termios);
    raw_mode_on = 0;
  }
}

void on_hangup(int) { hung_up = 1; }

void on_fatal_signal(int sig) {
  restore_terminal();
  signal(sig, SIG_DFL);
  raise(sig);
}

void enter_raw_mode() {
  if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &saved_termios) != 0) return;
  struct termios raw = saved_termios;
  // No line editing, no echo (the door echoes), 8-bit clean input, Enter as
  // CR, and no output processing: every byte written reaches the caller.
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR |
                                        ICRNL | IXON);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw) == 0) raw_mode_on = 1;
}

void install_handler(int sig, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a hang-up must interrupt a blocked read
  sigaction(sig, &action, nullptr);
}

}  // namespace

void console_open() {
  if (opened) return;
  opened = true;
  // A closed output pipe shows up as a failed write, not a dead door.
  signal(SIGPIPE, SIG_IGN);
  install_handler(SIGHUP, on_hangup);
  install_handler(SIGINT, on_fatal_signal);
  install_handler(SIGTERM, on_fatal_signal);
  install_handler(SIGQUIT, on_fatal_signal);
  // SIGHUP stays blocked except while waiting for a key, so a hang-up can
  // never slip in between the check and the read.
  sigset_t hup;
  sigemptyset(&hup);
  sigaddset(&hup, SIGHUP);
  sigprocmask(SIG_BLOCK, &hup, &wait_mask);
  sigdelset(&wait_mask, SIGHUP);
  enter_raw_mode();
  std::atexit(restore_terminal);
}

void console_close() { restore_terminal(); }

int platform_read_key() {
  for (;;) {
    if (hung_up) return kNoKey;
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(STDIN_FILENO, &readable);
    int ready = pselect(STDIN_FILENO + 1, &readable, nullptr, nullptr, nullptr,
                        opened ? &wait_mask : nullptr);
    if (ready < 0) {
      if (errno == EINTR) continue;
      // Not selectable (closed descriptor): fall through to the read.
    }
    unsigned char byte = 0;
    ssize_t n = read(STDIN_FILENO, &byte, 1);
    if (n == 1) return byte;
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    return kNoKey;  // end of input, EIO after a hang-up, or any other error
  }
}

bool platform_write(const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = write(STDOUT_FILENO, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool platform_local_time(int64_t seconds, struct tm& local) {
  time_t t = static_cast<time_t>(seconds);
  return localtime_r(&t, &local) != nullptr;
}
