#include "support/door_runner.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "support/board.h"

namespace {

// The door's command: VETHRASK_DOOR split on blanks, or the native build.
const std::vector<std::string>& door_command() {
  static const std::vector<std::string> words = [] {
    std::vector<std::string> w;
    const char* env = std::getenv("VETHRASK_DOOR");
    std::string word;
    for (const char* c = env != nullptr ? env : ""; *c != '\0'; ++c) {
      if (*c == ' ' || *c == '\t') {
        if (!word.empty()) w.push_back(word);
        word.clear();
      } else {
        word += *c;
      }
    }
    if (!word.empty()) w.push_back(word);
    if (w.empty()) w.push_back(VETHRASK_BIN);
    return w;
  }();
  return words;
}

}  // namespace

const char* door_binary() { return door_command().back().c_str(); }
const char* make_board_binary() { return MAKE_BOARD_BIN; }

void make_board(const TestBoard& board, const std::string& options) {
  const std::string command = std::string(make_board_binary()) + " " + board.dir() +
                              " --seed 7 --long-name --now " + std::to_string(kFrozenSeconds) +
                              " " + options + " >/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}
const char* native_door_binary() { return VETHRASK_BIN; }

bool door_is_windows() {
  const std::string& door = door_command().back();
  if (door.size() < 4) return false;
  std::string tail = door.substr(door.size() - 4);
  for (char& c : tail) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  return tail == ".exe";
}

bool door_is_under_valgrind() {
  for (const std::string& word : door_command()) {
    if (word.find("valgrind") != std::string::npos) return true;
  }
  return false;
}

std::vector<std::string> door_command_line(const std::vector<std::string>& args) {
  std::vector<std::string> argv = door_command();
  argv.insert(argv.end(), args.begin(), args.end());
  return argv;
}

int decode_wait_status(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

std::string door_argument_zero() {
  std::string door = door_binary();
  if (!door_is_windows() || door.empty() || door[0] != '/') return door;
  // Wine's drive Z: is the Unix root.
  for (char& c : door) {
    if (c == '/') c = '\\';
  }
  return "Z:" + door;
}

// libfaketime preloaded straight into the door, rather than its wrapper
// program, so that the door itself is the process the terminal and the
// test see (the wrapper forks and would take the hang-up signal).
const char* const kFaketimeLibrary = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1";

bool have_faketime() { return access(kFaketimeLibrary, R_OK) == 0; }

namespace {

std::vector<std::string> command_line(const DoorOptions& o) {
  return o.command.empty() ? door_command_line(o.args) : o.command;
}

[[noreturn]] void exec_door(const DoorOptions& o) {
  if (chdir(o.dir.c_str()) != 0) _exit(126);
  setenv("TZ", "UTC", 1);
  if (!o.frozen_time.empty()) {
    // An absolute FAKETIME date holds the clock still at that instant.
    setenv("LD_PRELOAD", kFaketimeLibrary, 1);
    setenv("FAKETIME", o.frozen_time.c_str(), 1);
    setenv("FAKETIME_DONT_RESET", "1", 1);
    // Real file times: Wine compares them to decide whether its prefix
    // needs an update, which a faked clock would set off on every run.
    if (door_is_windows()) setenv("NO_FAKE_STAT", "1", 1);
  } else if (o.clock_speed > 1) {
    setenv("LD_PRELOAD", kFaketimeLibrary, 1);
    setenv("FAKETIME", ("+0 x" + std::to_string(o.clock_speed)).c_str(), 1);
    setenv("FAKETIME_DONT_RESET", "1", 1);
    if (door_is_windows()) setenv("NO_FAKE_STAT", "1", 1);
  }
  for (const auto& [name, value] : o.env) setenv(name.c_str(), value.c_str(), 1);
  if (door_is_windows() && std::getenv("WINEDEBUG") == nullptr) {
    // Wine's own diagnostics would land in the door's output.
    setenv("WINEDEBUG", "-all", 1);
  }
  if (o.address_limit > 0) {
    struct rlimit limit {};
    limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(o.address_limit);
    setrlimit(RLIMIT_AS, &limit);
  }
  std::vector<std::string> args = command_line(o);
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  signal(SIGPIPE, SIG_DFL);
  execvp(argv[0], argv.data());
  _exit(127);
}

long elapsed_ms(std::chrono::steady_clock::time_point start) {
  return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::steady_clock::now() - start)
                               .count());
}

// Reads fd until it closes (or the time runs out), feeding pending input.
void pump(int out_fd, int in_fd, std::string pending, DoorRun& run, const DoorOptions& o, pid_t pid,
          std::size_t step_index) {
  auto start = std::chrono::steady_clock::now();
  bool in_open = in_fd >= 0;
  for (;;) {
    if (o.pty) {
      while (step_index < o.steps.size() &&
             run.output.find(o.steps[step_index].wait_for) != std::string::npos) {
        pending += o.steps[step_index].send;
        ++step_index;
      }
      if (step_index == o.steps.size() && pending.empty() && o.hang_up_at_end) {
        // Dropping the master hangs the line up under the door.
        return;
      }
    }
    long left = o.timeout_ms - elapsed_ms(start);
    if (left <= 0) {
      run.timed_out = true;
      kill(pid, SIGKILL);
      return;
    }
    struct pollfd fds[2];
    int n = 0;
    fds[n++] = {out_fd, POLLIN, 0};
    if (in_open && !pending.empty()) fds[n++] = {in_fd, POLLOUT, 0};
    int ready = poll(fds, static_cast<nfds_t>(n), static_cast<int>(left < 200 ? left : 200));
    if (ready < 0 && errno != EINTR) return;
    if (n == 2 && (fds[1].revents & (POLLOUT | POLLERR | POLLHUP))) {
      ssize_t w = write(in_fd, pending.data(), pending.size());
      if (w > 0) {
        pending.erase(0, static_cast<std::size_t>(w));
      } else if (w < 0 && errno != EAGAIN && errno != EINTR) {
        pending.clear();
      }
      if (pending.empty() && !o.pty) {
        close(in_fd);
        in_open = false;
      }
    }
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
      char buf[65536];
      ssize_t r = read(out_fd, buf, sizeof buf);
      if (r > 0) {
        run.output.append(buf, static_cast<std::size_t>(r));
      } else if (r == 0 || (errno != EINTR && errno != EAGAIN)) {
        return;  // EOF, or EIO once the pty's last slave closed
      }
    }
  }
}

DoorRun run_on_pipes(const DoorOptions& o) {
  DoorRun run;
  int in[2], out[2];
  if (pipe(in) != 0 || pipe(out) != 0) return run;
  // Standard error apart goes to a nameless file, read once the door ends.
  int error_fd = -1;
  if (o.split_error) {
    char name[] = "/tmp/vethrask-stderr-XXXXXX";
    error_fd = mkstemp(name);
    if (error_fd >= 0) unlink(name);
  }
  pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], 1);
    dup2(error_fd >= 0 ? error_fd : out[1], 2);
    if (error_fd >= 0) close(error_fd);
    if (o.close_stdin) {
      close(0);
    } else {
      dup2(in[0], 0);
    }
    close(in[0]);
    close(in[1]);
    close(out[0]);
    close(out[1]);
    exec_door(o);
  }
  close(in[0]);
  close(out[1]);
  fcntl(in[1], F_SETFL, O_NONBLOCK);
  signal(SIGPIPE, SIG_IGN);
  if (o.input.empty()) {
    close(in[1]);
    pump(out[0], -1, "", run, o, pid, 0);
  } else {
    pump(out[0], in[1], o.input, run, o, pid, 0);
  }
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  run.exit_status = decode_wait_status(status);
  if (error_fd >= 0) {
    char buf[65536];
    ssize_t n = 0;
    lseek(error_fd, 0, SEEK_SET);
    while ((n = read(error_fd, buf, sizeof buf)) > 0)
      run.error.append(buf, static_cast<std::size_t>(n));
    close(error_fd);
  }
  return run;
}

DoorRun run_on_pty(const DoorOptions& o) {
  DoorRun run;
  int master = -1;
  pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
  if (pid < 0) return run;
  if (pid == 0) exec_door(o);
  pump(master, master, "", run, o, pid, 0);
  if (o.hang_up_at_end) {
    close(master);
    master = -1;
  }
  int status = 0;
  auto start = std::chrono::steady_clock::now();
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (master >= 0) {
      char buf[4096];
      struct pollfd fd = {master, POLLIN, 0};
      if (poll(&fd, 1, 10) > 0) {
        ssize_t r = read(master, buf, sizeof buf);
        if (r > 0) run.output.append(buf, static_cast<std::size_t>(r));
      }
    } else {
      usleep(1000);
    }
    if (elapsed_ms(start) > o.timeout_ms) {
      run.timed_out = true;
      kill(pid, SIGKILL);
    }
  }
  if (master >= 0) close(master);
  run.exit_status = decode_wait_status(status);
  return run;
}

// The faulty runs: keys go out step by step as the output asks for them,
// whatever the line.
using Clock = std::chrono::steady_clock;

void write_all(int fd, const std::string& s) {
  std::size_t done = 0;
  while (done < s.size()) {
    ssize_t n = write(fd, s.data() + done, s.size() - done);
    if (n <= 0) return;  // the door is gone or has closed its input
    done += static_cast<std::size_t>(n);
  }
}

// Sends the steps as the output asks for them, reading out_fd (if any)
// until it ends, the child is gone, or the time is up. Returns once the
// child has exited; the caller's descriptors are closed by then as asked.
void drive(const DoorOptions& o, pid_t pid, int& out_fd, int& in_fd, bool close_input_at_end,
           DoorRun& run) {
  auto start = Clock::now();
  auto last_step = start, signal_time = start;
  std::size_t step = 0;
  bool signalled = false;
  bool paused = false;
  bool typed_while_paused = false;
  Clock::time_point pause_end = start;
  std::size_t read_since_steps = 0;
  const std::string flood_piece = [&] {
    std::string piece;
    while (!o.flood.empty() && piece.size() < 65536) piece += o.flood;
    return piece;
  }();
  int status = 0;
  for (;;) {
    while (step < o.steps.size() && run.output.find(o.steps[step].wait_for) != std::string::npos) {
      // The pipe breaks before the step's keys go out, so that nothing the
      // door writes after reading them can still get through.
      if (o.line_output == LineOutput::broken && step == o.break_after && out_fd >= 0) {
        close(out_fd);
        out_fd = -1;
      }
      if (in_fd >= 0) write_all(in_fd, o.steps[step].send);
      ++step;
      last_step = Clock::now();
      run.step_ms.push_back(elapsed_ms(start));
    }
    if (step == o.steps.size()) {
      if (close_input_at_end && in_fd >= 0) {
        // On a connection, the caller's one descriptor for both ways.
        if (out_fd == in_fd) out_fd = -1;
        close(in_fd);
        in_fd = -1;
      }
      if (!flood_piece.empty() && in_fd >= 0 && run.flooded < o.flood_bytes) {
        const std::size_t n = std::min(flood_piece.size(), o.flood_bytes - run.flooded);
        const ssize_t sent = send(in_fd, flood_piece.data(), n, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (sent > 0) run.flooded += static_cast<std::size_t>(sent);
        if (sent < 0 && errno != EAGAIN && errno != EINTR) run.flooded = o.flood_bytes;
      }
      if (o.signal != 0 && !signalled && elapsed_ms(last_step) >= o.signal_delay_ms) {
        kill(pid, o.signal);
        signalled = true;
        signal_time = Clock::now();
      }
    }
    pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) {
      run.ended_ms = elapsed_ms(start);
      if (signalled) run.ms_after_signal = elapsed_ms(signal_time);
      run.ended_before_signal = o.signal != 0 && !signalled;
      break;
    }
    if (elapsed_ms(start) > o.timeout_ms) {
      run.timed_out = true;
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      break;
    }
    if (step == o.steps.size() && o.pause_reading_ms > 0 && !paused) {
      paused = true;
      pause_end = Clock::now() + std::chrono::milliseconds(o.pause_reading_ms);
    }
    if (paused && !typed_while_paused && in_fd >= 0 &&
        Clock::now() >= pause_end - std::chrono::milliseconds(o.pause_reading_ms / 2)) {
      write_all(in_fd, o.type_while_paused);
      typed_while_paused = true;
    }
    bool stalled =
        (o.stop_reading && step == o.steps.size()) || (paused && Clock::now() < pause_end);
    if (out_fd >= 0 && !stalled) {
      struct pollfd fd = {out_fd, POLLIN, 0};
      if (poll(&fd, 1, o.byte_pump ? 1 : 10) > 0) {
        char buf[65536];
        // The relay's loop: one byte, and a little time for the
        // rest of its work (the caller's socket, telnet commands).
        std::size_t room = o.byte_pump ? 1 : sizeof buf;
        if (o.read_bytes_per_second > 0 && step == o.steps.size()) {
          const auto allowed =
              static_cast<std::size_t>(elapsed_ms(last_step) * o.read_bytes_per_second / 1000);
          room = std::min(room, allowed > read_since_steps ? allowed - read_since_steps : 0);
        }
        ssize_t n = room == 0 ? -1 : read(out_fd, buf, room);
        if (room == 0) {
          usleep(1000);
          errno = EAGAIN;
        } else if (n > 0 && step == o.steps.size()) {
          read_since_steps += static_cast<std::size_t>(n);
        }
        if (o.byte_pump) usleep(20);
        if (n > 0) {
          run.arrivals.emplace_back(run.output.size(), elapsed_ms(start));
          run.output.append(buf, static_cast<std::size_t>(n));
        } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
          if (!o.pty) {
            if (in_fd == out_fd) in_fd = -1;
            close(out_fd);
            out_fd = -1;
          } else {
            usleep(1000);
          }
        }
      }
    } else {
      usleep(1000);
    }
  }
  run.exit_status = decode_wait_status(status);
  // What the door wrote just before it ended; a relay that stops when the
  // door exits never reads it.
  if (out_fd >= 0 && !o.byte_pump && !o.stop_reading) {
    fcntl(out_fd, F_SETFL, O_NONBLOCK);
    char buf[65536];
    const long end_ms = elapsed_ms(start);
    for (ssize_t n; (n = read(out_fd, buf, sizeof buf)) > 0;) {
      run.arrivals.emplace_back(run.output.size(), end_ms);
      run.output.append(buf, static_cast<std::size_t>(n));
    }
  }
}

DoorRun faulty_on_pipes(const DoorOptions& o) {
  DoorRun run;
  int in[2] = {-1, -1}, out[2] = {-1, -1};
  if (o.line_input == LineInput::shut_socket) {
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, in) != 0) return run;
    shutdown(in[1], SHUT_RDWR);
    close(in[1]);
    in[1] = -1;
  } else if (pipe(in) != 0) {
    return run;
  }
  if (pipe(out) != 0) return run;
  signal(SIGPIPE, SIG_IGN);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], 0);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 2);
    if (o.line_output == LineOutput::closed) {
      close(1);
    } else {
      dup2(out[1], 1);
    }
    for (int fd : {in[0], in[1], out[0], out[1], null}) {
      if (fd > 2) close(fd);
    }
    exec_door(o);
  }
  close(in[0]);
  close(out[1]);
  int out_fd = out[0], in_fd = in[1];
  if (o.line_output == LineOutput::closed) {
    close(out_fd);
    out_fd = -1;
  }
  drive(o, pid, out_fd, in_fd, !o.keep_input_open, run);
  if (out_fd >= 0) close(out_fd);
  if (in_fd >= 0) close(in_fd);
  return run;
}

bool same_settings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && a.c_cc[VMIN] == b.c_cc[VMIN] && a.c_cc[VTIME] == b.c_cc[VTIME];
}

// The two ends of a DOOR32 line: the door's and the caller's.
bool door32_line(Door32Line kind, int& door_end, int& caller_end) {
  if (kind == Door32Line::socket_pair) {
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) return false;
    door_end = pair[0];
    caller_end = pair[1];
    return true;
  }
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  auto* any = reinterpret_cast<sockaddr*>(&address);
  const bool ok = listener >= 0 && bind(listener, any, sizeof address) == 0 &&
                  listen(listener, 1) == 0 && getsockname(listener, any, &length) == 0 &&
                  (caller_end = socket(AF_INET, SOCK_STREAM, 0)) >= 0 &&
                  connect(caller_end, any, sizeof address) == 0 &&
                  (door_end = accept(listener, nullptr, nullptr)) >= 0;
  if (listener >= 0) close(listener);
  return ok;
}

DoorRun faulty_on_socket(const DoorOptions& o) {
  DoorRun run;
  int door_end = -1, caller_end = -1, out[2] = {-1, -1};
  if (!door32_line(o.door32, door_end, caller_end) || pipe(out) != 0) return run;
  if (!o.door32_file.empty()) {
    write_path(o.dir + "/" + o.door32_file,
               "0\n" + std::to_string(o.door32_handle) +
                   "\n38400\nWWIV 5.9.0\n1\nWanderer\nWanderer\n10\n600\n1\n1\n");
  }
  signal(SIGPIPE, SIG_IGN);
  int terminal = -1, terminal_far = -1;
  termios before{};
  if (o.door32_terminal && (openpty(&terminal_far, &terminal, nullptr, nullptr, nullptr) != 0 ||
                            tcgetattr(terminal, &before) != 0)) {
    return run;
  }
  pid_t pid = fork();
  if (pid == 0) {
    int null = open("/dev/null", O_RDONLY);
    dup2(o.door32_terminal ? terminal : null, 0);
    if (terminal >= 0) close(terminal);
    if (terminal_far >= 0) close(terminal_far);
    dup2(out[1], 1);
    dup2(out[1], 2);
    // Out of the way of the numbers below first.
    int door = fcntl(door_end, F_DUPFD, 20);
    int far = fcntl(caller_end, F_DUPFD, 20);
    // A high handle needs the room for it.
    struct rlimit files {};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur <= rlim_t(o.door32_handle)) {
      files.rlim_cur = std::min<rlim_t>(files.rlim_max, rlim_t(o.door32_handle) + 1);
      setrlimit(RLIMIT_NOFILE, &files);
    }
    dup2(door, o.door32_handle);
    // An SSH session: the host's end of the pair is inherited too.
    if (o.door32 == Door32Line::socket_pair) dup2(far, kDoor32FarEnd);
    for (int fd : {null, out[0], out[1], door_end, caller_end, door, far}) {
      if (fd > 2 && fd != o.door32_handle && fd != kDoor32FarEnd) close(fd);
    }
    exec_door(o);
  }
  close(out[1]);
  // A TCP connection stays open on the host's side, as the BBS holds it;
  // the pair's door end is the door's alone.
  if (o.door32 == Door32Line::socket_pair) {
    close(door_end);
    door_end = -1;
  }
  int line = caller_end;
  int in_fd = caller_end;
  drive(o, pid, line, in_fd, !o.keep_input_open, run);
  // Kept open by the caller, closed by the drive: it read the end of stream.
  run.line_ended = o.keep_input_open && in_fd < 0;
  if (in_fd >= 0) {
    // What is left, then whether the door's side ended the connection
    // (end of stream) or left it open, as the host's.
    pollfd fd = {in_fd, POLLIN, 0};
    char rest[4096];
    ssize_t n = 1;
    while (n > 0 && poll(&fd, 1, 200) > 0 && (n = read(in_fd, rest, sizeof rest)) > 0) {
      run.output.append(rest, static_cast<std::size_t>(n));
    }
    run.line_ended = n == 0;
    close(in_fd);
  }
  if (door_end >= 0) close(door_end);
  if (terminal >= 0) {
    termios after{};
    run.terminal_restored = tcgetattr(terminal, &after) == 0 && same_settings(before, after);
    close(terminal);
    close(terminal_far);
  }
  fcntl(out[0], F_SETFL, O_NONBLOCK);
  char buf[4096];
  for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) {
    run.stdout_output.append(buf, static_cast<std::size_t>(n));
  }
  close(out[0]);
  return run;
}

DoorRun faulty_on_pty(const DoorOptions& o) {
  DoorRun run;
  int go[2];
  if (pipe(go) != 0) return run;
  int master = -1;
  pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
  if (pid < 0) return run;
  if (pid == 0) {
    // Held until the parent has noted the terminal's settings.
    close(go[1]);
    char byte;
    if (read(go[0], &byte, 1) != 1) _exit(125);
    close(go[0]);
    exec_door(o);
  }
  close(go[0]);
  // The parent keeps the slave open, so that the terminal's settings can
  // still be read once the door has gone.
  int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
  termios before{}, after{};
  bool have_before = slave >= 0 && tcgetattr(slave, &before) == 0;
  write_all(master, o.type_ahead);
  write_all(go[1], "g");
  close(go[1]);
  int in_fd = master;
  drive(o, pid, master, in_fd, false, run);
  run.terminal_restored =
      have_before && tcgetattr(slave, &after) == 0 && same_settings(before, after);
  if (slave >= 0) close(slave);
  if (master >= 0) close(master);
  return run;
}

}  // namespace

long DoorRun::arrival_of(std::size_t offset) const {
  long at = -1;
  for (const auto& [from, ms] : arrivals) {
    if (from > offset) break;
    at = ms;
  }
  return offset < output.size() ? at : -1;
}

DoorRun run_door_binary(const DoorOptions& options) {
  if (options.pty) return run_on_pty(options);
  DoorRun run = run_on_pipes(options);
  // Wine, busy with many tests at once, now and then fails to start a
  // program: status 1 and not one byte, which no run of the door gives (it
  // says why before any status 1). Such a run is tried once more.
  if (door_is_windows() && run.exit_status == 1 && run.output.empty() && !run.timed_out) {
    run = run_on_pipes(options);
  }
  return run;
}

DoorRun run_door_faulty(const DoorOptions& options) {
  if (options.door32 != Door32Line::none) return faulty_on_socket(options);
  return options.pty ? faulty_on_pty(options) : faulty_on_pipes(options);
}
