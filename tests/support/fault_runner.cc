#include "support/fault_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

[[noreturn]] void exec_door(const FaultOptions& o) {
  if (chdir(o.dir.c_str()) != 0) _exit(126);
  setenv("TZ", "UTC", 1);
  std::vector<std::string> words = door_command_line({"CHAIN.TXT"});
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  signal(SIGPIPE, SIG_DFL);
  execvp(argv[0], argv.data());
  _exit(127);
}

using Clock = std::chrono::steady_clock;

long ms_since(Clock::time_point start) {
  return static_cast<long>(
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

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
void drive(const FaultOptions& o, pid_t pid, int& out_fd, int& in_fd, bool close_input_at_end,
           FaultRun& run) {
  auto start = Clock::now();
  auto last_step = start, signal_time = start;
  std::size_t step = 0;
  bool signalled = false;
  int status = 0;
  for (;;) {
    while (step < o.steps.size() && run.output.find(o.steps[step].wait_for) != std::string::npos) {
      // The pipe breaks before the step's keys go out, so that nothing the
      // door writes after reading them can still get through.
      if (o.output == FaultOutput::broken && step == o.break_after && out_fd >= 0) {
        close(out_fd);
        out_fd = -1;
      }
      if (in_fd >= 0) write_all(in_fd, o.steps[step].send);
      ++step;
      last_step = Clock::now();
    }
    if (step == o.steps.size()) {
      if (close_input_at_end && in_fd >= 0) {
        close(in_fd);
        in_fd = -1;
      }
      if (o.signal != 0 && !signalled && ms_since(last_step) >= o.signal_delay_ms) {
        kill(pid, o.signal);
        signalled = true;
        signal_time = Clock::now();
      }
    }
    pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) {
      if (signalled) run.ms_after_signal = ms_since(signal_time);
      run.ended_before_signal = o.signal != 0 && !signalled;
      break;
    }
    if (ms_since(start) > o.timeout_ms) {
      run.timed_out = true;
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      break;
    }
    bool stalled = o.stop_reading && step == o.steps.size();
    if (out_fd >= 0 && !stalled) {
      struct pollfd fd = {out_fd, POLLIN, 0};
      if (poll(&fd, 1, o.byte_pump ? 1 : 10) > 0) {
        char buf[65536];
        // The relay's loop: one byte, and a little time for the
        // rest of its work (the caller's socket, telnet commands).
        ssize_t n = read(out_fd, buf, o.byte_pump ? 1 : sizeof buf);
        if (o.byte_pump) usleep(20);
        if (n > 0) {
          run.output.append(buf, static_cast<std::size_t>(n));
        } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
          if (!o.pty) {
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
    for (ssize_t n; (n = read(out_fd, buf, sizeof buf)) > 0;) run.output.append(buf, static_cast<std::size_t>(n));
  }
}

FaultRun run_on_pipes(const FaultOptions& o) {
  FaultRun run;
  int in[2] = {-1, -1}, out[2] = {-1, -1};
  if (o.input == FaultInput::shut_socket) {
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
    if (o.output == FaultOutput::closed) {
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
  if (o.output == FaultOutput::closed) {
    close(out_fd);
    out_fd = -1;
  }
  drive(o, pid, out_fd, in_fd, true, run);
  if (out_fd >= 0) close(out_fd);
  if (in_fd >= 0) close(in_fd);
  return run;
}

bool same_settings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && a.c_cc[VMIN] == b.c_cc[VMIN] && a.c_cc[VTIME] == b.c_cc[VTIME];
}

FaultRun run_on_pty(const FaultOptions& o) {
  FaultRun run;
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
  termios before {}, after {};
  bool have_before = slave >= 0 && tcgetattr(slave, &before) == 0;
  write_all(go[1], "g");
  close(go[1]);
  int in_fd = master;
  drive(o, pid, master, in_fd, false, run);
  run.terminal_restored = have_before && tcgetattr(slave, &after) == 0 && same_settings(before, after);
  if (slave >= 0) close(slave);
  if (master >= 0) close(master);
  return run;
}

}  // namespace

FaultRun run_door_faulty(const FaultOptions& options) {
  return options.pty ? run_on_pty(options) : run_on_pipes(options);
}

Snapshot snapshot(const std::string& dir) {
  Snapshot files;
  std::error_code ec;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir, ec)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    files[std::filesystem::relative(entry.path(), dir).string()] = bytes.str();
  }
  return files;
}

std::string changed_files(const Snapshot& before, const Snapshot& after, const std::string& log) {
  std::string changes;
  for (const auto& [name, bytes] : after) {
    auto old = before.find(name);
    if (name == log) {
      std::string was = old != before.end() ? old->second : "";
      if (bytes.compare(0, was.size(), was) != 0) changes += name + " rewritten, not appended to; ";
    } else if (old == before.end()) {
      changes += name + " created; ";
    } else if (old->second != bytes) {
      changes += name + " changed; ";
    }
  }
  for (const auto& [name, bytes] : before) {
    if (after.count(name) == 0) changes += name + " removed; ";
  }
  return changes;
}
