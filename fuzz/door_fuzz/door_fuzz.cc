// Whole-board fuzzing of the door binary: sample boards from make_board,
// damaged at random (sizes, NULs, huge numbers, truncated records, folders,
// FIFOs, symlink loops and unreadable files where files belong, the drop
// file too), each run with random keys and a time limit. A run is a finding
// when the door crashes, prints a sanitizer report, ends with an unknown
// status, outlives its time limit, or changes a file of the board other
// than by appending log entries. Each finding's board is kept whole.
//
//   door_fuzz --door PATH --make-board PATH --out DIR [--seconds N]
//             [--workers N] [--run-timeout N] [--seed N]
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Settings {
  std::string door;
  std::string make_board;
  std::string out;
  long seconds = 60;
  int workers = 1;
  int run_timeout = 10;
  unsigned long long seed = 1;
};

using Clock = std::chrono::steady_clock;
using Random = std::mt19937_64;

long ms_since(Clock::time_point start) {
  return static_cast<long>(
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

std::size_t pick(Random& r, std::size_t n) {
  return n == 0 ? 0 : static_cast<std::size_t>(r() % n);
}

std::string shell_quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Every folder and file of a board made readable and writable again, so that
// it can be removed. A board whose modes were never changed needs nothing,
// so a failure here is left to the removal after it.
bool open_modes(const std::string& board) {
  return std::system(("chmod -R u+rwx " + shell_quote(board) + " 2>/dev/null").c_str()) == 0;
}

std::string read_whole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The bytes of a regular file; "" for anything else (a FIFO would block).
std::string read_regular(const std::string& path) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > (1 << 24)) return "";
  return read_whole(path);
}

// Writes a regular file (or a new one); leaves anything else in the path be.
void write_whole(const std::string& path, const std::string& bytes) {
  struct stat st {};
  if (lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// One entry per path under the board, symlinks and FIFOs not followed: its
// kind and, for files, the bytes (big ones by size and time only; a sparse
// file of gigabytes is never read).
using Snapshot = std::map<std::string, std::string>;

Snapshot snapshot(const std::string& dir) {
  Snapshot s;
  std::error_code ec;
  fs::recursive_directory_iterator it(dir, fs::directory_options::none, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    std::string full = it->path().string();
    std::string rel = fs::relative(it->path(), dir, ec).string();
    struct stat st {};
    if (lstat(full.c_str(), &st) != 0) continue;
    if (S_ISLNK(st.st_mode)) {
      s[rel] = "link:" + fs::read_symlink(it->path(), ec).string();
    } else if (S_ISFIFO(st.st_mode)) {
      s[rel] = "fifo";
    } else if (S_ISDIR(st.st_mode)) {
      s[rel] = "dir:" + std::to_string(st.st_mode & 07777);
    } else if (S_ISREG(st.st_mode) && st.st_size <= (1 << 24)) {
      s[rel] = "file:" + std::to_string(st.st_mode & 07777) + ":" + read_whole(full);
    } else {
      s[rel] = "big:" + std::to_string(st.st_size) + ":" + std::to_string(st.st_mtim.tv_sec) + "." +
               std::to_string(st.st_mtim.tv_nsec);
    }
  }
  return s;
}

// What a run may add to a file: log entries, each CR LF and one of the
// door's entry texts (the empty one included).
bool only_log_entries(std::string tail) {
  static const char* const kEntries[] = {
      "   \x03"
      "1Vethrask\x03"
      "2: \x03"
      "5viewed Today's Statistics",
      "   \x03"
      "1Vethrask\x03"
      "2: \x03"
      "5viewed Past 30 Days Statistics",
      "   \x03"
      "1Vethrask\x03"
      "2: \x03"
      "5viewed Top Ten Statistics",
      "   \x03"
      "1Vethrask\x03"
      "2: \x03"
      "5viewed Network Statistics",
  };
  while (!tail.empty()) {
    if (tail.compare(0, 2, "\r\n") != 0) return false;
    tail.erase(0, 2);
    for (const char* e : kEntries) {
      std::size_t n = std::strlen(e);
      if (tail.compare(0, n, e) == 0) {
        tail.erase(0, n);
        break;
      }
    }
  }
  return true;
}

// A big file's size from its snapshot entry ("big:SIZE:TIME").
long long big_size(const std::string& entry) {
  return entry.rfind("big:", 0) == 0 ? std::atoll(entry.c_str() + 4) : -1;
}

// The bytes of path from offset on (a big file's new end).
std::string read_from(const std::string& path, long long offset) {
  std::string tail;
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK);
  if (fd < 0) return tail;
  char buf[4096];
  for (ssize_t n;
       tail.size() < (1u << 20) &&
       (n = pread(fd, buf, sizeof buf, offset + static_cast<long long>(tail.size()))) > 0;) {
    tail.append(buf, static_cast<std::size_t>(n));
  }
  close(fd);
  return tail;
}

std::string changes(const Snapshot& before, const Snapshot& after, const std::string& board) {
  std::string out;
  for (const auto& [name, now] : after) {
    auto was = before.find(name);
    std::string old = was != before.end() ? was->second : "";
    if (was != before.end() && old == now) continue;
    long long old_size = big_size(old), new_size = big_size(now);
    if (old_size >= 0 && new_size > old_size &&
        only_log_entries(read_from((fs::path(board) / name).string(), old_size))) {
      continue;
    }
    bool grown = now.rfind("file:", 0) == 0 &&
                 (was == before.end() || (old.rfind("file:", 0) == 0 && now.size() > old.size() &&
                                          now.compare(0, old.size(), old) == 0));
    std::size_t header = now.find(':', 5) + 1;
    std::string tail = was == before.end() ? now.substr(header) : now.substr(old.size());
    if (grown && only_log_entries(tail)) continue;
    out += name + (was == before.end() ? " created; " : " changed; ");
  }
  for (const auto& [name, was] : before) {
    if (after.count(name) == 0) out += name + " removed; ";
  }
  return out;
}

// Damage: each returns a line for the finding's report.
std::string damage_file(Random& r, const std::string& board, const std::string& rel) {
  std::string path = board + "/" + rel;
  std::error_code ec;
  std::string bytes = read_regular(path);
  switch (pick(r, 14)) {
    case 0:
      fs::remove_all(path, ec);
      return rel + ": removed";
    case 1: {
      std::size_t n = pick(r, bytes.size() + 1);
      bytes.resize(n);
      write_whole(path, bytes);
      return rel + ": cut to " + std::to_string(n) + " bytes";
    }
    case 2: {
      std::size_t n = 1 + pick(r, 2048);
      for (std::size_t i = 0; i < n; ++i) bytes += static_cast<char>(r());
      write_whole(path, bytes);
      return rel + ": " + std::to_string(n) + " random bytes added";
    }
    case 3: {
      std::size_t n = 1 + pick(r, 16);
      for (std::size_t i = 0; i < n && !bytes.empty(); ++i)
        bytes[pick(r, bytes.size())] = static_cast<char>(r());
      write_whole(path, bytes);
      return rel + ": " + std::to_string(n) + " bytes changed";
    }
    case 4: {
      if (bytes.empty()) return rel + ": empty, left";
      std::size_t at = pick(r, bytes.size());
      std::size_t n = std::min(bytes.size() - at, 1 + pick(r, 64));
      std::fill_n(bytes.begin() + static_cast<long>(at), n, '\0');
      write_whole(path, bytes);
      return rel + ": " + std::to_string(n) + " NULs at " + std::to_string(at);
    }
    case 5: {
      // Huge or edge numbers at a random little-endian field.
      static const uint32_t kValues[] = {0xFFFFFFFFu, 0x7FFFFFFFu, 0x80000000u,
                                         0xFFFFu,     0x8000u,     0};
      if (bytes.size() < 4) return rel + ": too short for a number";
      std::size_t at = pick(r, bytes.size() - 3) & ~std::size_t{1};
      uint32_t v = kValues[pick(r, 6)];
      for (int i = 0; i < 4; ++i)
        bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(v >> (8 * i));
      write_whole(path, bytes);
      return rel + ": number " + std::to_string(v) + " at " + std::to_string(at);
    }
    case 6: {
      // Huge numbers in a text file: one run of digits replaced.
      static const char* const kNumbers[] = {
          "99999999999999999999999", "-1", "65536", "-32769", "4294967296", "0"};
      std::vector<std::size_t> starts;
      for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (std::isdigit(static_cast<unsigned char>(bytes[i])) &&
            (i == 0 || !std::isdigit(static_cast<unsigned char>(bytes[i - 1])))) {
          starts.push_back(i);
        }
      }
      if (starts.empty()) return rel + ": no digits";
      std::size_t at = starts[pick(r, starts.size())], end = at;
      while (end < bytes.size() && std::isdigit(static_cast<unsigned char>(bytes[end]))) ++end;
      const char* n = kNumbers[pick(r, 6)];
      bytes.replace(at, end - at, n);
      write_whole(path, bytes);
      return rel + ": digits at " + std::to_string(at) + " now " + n;
    }
    case 7:
      fs::remove_all(path, ec);
      fs::create_directory(path, ec);
      return rel + ": a folder";
    case 8:
      fs::remove_all(path, ec);
      mkfifo(path.c_str(), 0600);
      return rel + ": a FIFO";
    case 9:
      fs::remove_all(path, ec);
      fs::create_symlink(fs::path(rel).filename(), path, ec);
      return rel + ": a symlink to itself";
    case 10:
      chmod(path.c_str(), 0);
      return rel + ": mode 000";
    case 11: {
      // Sparse: a hole of gigabytes after what is there.
      long long size = static_cast<long long>(bytes.size()) + (1LL << (24 + pick(r, 9)));
      if (truncate(path.c_str(), size) != 0) return rel + ": could not grow";
      return rel + ": grown to " + std::to_string(size) + " bytes, sparse";
    }
    case 12: {
      // A truncated record: cut at an odd place near the end.
      std::size_t n = bytes.size() > 7 ? bytes.size() - 1 - pick(r, 7) : 0;
      bytes.resize(n);
      write_whole(path, bytes);
      return rel + ": last record cut to " + std::to_string(n) + " bytes";
    }
    default: {
      // Lines of a text file: one doubled, or CR and LF swapped around.
      for (char& c : bytes) {
        if (c == '\r' && pick(r, 4) == 0)
          c = '\n';
        else if (c == '\n' && pick(r, 8) == 0)
          c = '\r';
      }
      write_whole(path, bytes);
      return rel + ": line ends shuffled";
    }
  }
}

// The drop file's directory and log lines pointed elsewhere in the board.
std::string damage_drop_lines(Random& r, const std::string& board) {
  std::string path = board + "/CHAIN.TXT";
  std::string bytes = read_regular(path);
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\n') {
      lines.push_back(bytes.substr(start, i + 1 - start));
      start = i + 1;
    }
  }
  if (lines.size() < 19) return "CHAIN.TXT: too few lines to point elsewhere";
  static const char* const kDeepPath =
      "gfiles/gfiles/gfiles/gfiles/gfiles/gfiles/gfiles/gfiles/gfiles/gfiles/gfiles/gfiles/";
  static const char* const kTexts[] = {"",       "/",  "data/",       "gfiles",    "data/USER.LST",
                                       "net/",   "./", "../nowhere/", "CHAIN.TXT", "/dev/null",
                                       kDeepPath};
  std::size_t line = 16 + pick(r, 3);
  std::string text = kTexts[pick(r, sizeof kTexts / sizeof kTexts[0])];
  std::string& l = lines[line];
  std::size_t end = l.find_first_of("\r\n");
  l.replace(0, end, text);
  std::string joined;
  for (const std::string& s : lines) joined += s;
  write_whole(path, joined + bytes.substr(start));
  return "CHAIN.TXT: line " + std::to_string(line) + " now '" + text + "'";
}

void damage_board(Random& r, const std::string& board, std::vector<std::string>& report) {
  std::vector<std::string> files;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(board, ec), end; !ec && it != end; it.increment(ec)) {
    files.push_back(fs::relative(it->path(), board, ec).string());
  }
  std::size_t n = 1 + pick(r, 4);
  for (std::size_t i = 0; i < n && !files.empty(); ++i) {
    std::string rel = pick(r, 3) == 0 ? std::string("CHAIN.TXT") : files[pick(r, files.size())];
    if (fs::is_directory(fs::path(board) / rel, ec) && pick(r, 2) == 0) {
      report.push_back(damage_drop_lines(r, board));
    } else {
      report.push_back(damage_file(r, board, rel));
    }
  }
}

std::string random_keys(Random& r) {
  static const char* const kTours[] = {
      "y123abcd4q", "y1q", "y2q", "y3\r\n\r\n\r\0\r\nq", "n", "\r", "y4q", "y?_5x3abcdq", ""};
  std::string keys = kTours[pick(r, sizeof kTours / sizeof kTours[0])];
  if (pick(r, 3) == 0) {
    std::size_t n = pick(r, 40);
    for (std::size_t i = 0; i < n; ++i) keys += static_cast<char>(r());
  }
  return keys;
}

struct Outcome {
  std::string kind;  // "" when all was well
  std::string detail;
  std::string output;
  std::string errors;
};

// How the caller's line ends: normally (the keys, then end of input), or by
// a hang-up or SIGTERM at a random moment, maybe while the host has stopped
// reading (a stalled connection). After the signal the door has a second.
struct LineEnd {
  int signal = 0;
  long delay_ms = 0;
  bool stall = false;
};

LineEnd random_line_end(Random& r) {
  LineEnd e;
  switch (pick(r, 8)) {
    case 0:
      e.signal = SIGHUP;
      break;
    case 1:
      e.signal = SIGTERM;
      break;
    case 2:
      e.signal = SIGHUP;
      e.stall = true;
      break;
    default:
      return e;
  }
  e.delay_ms = static_cast<long>(pick(r, 400));
  return e;
}

Outcome run_door(const Settings& s, const std::string& board, const std::string& keys,
                 const LineEnd& line) {
  Outcome o;
  int in[2], out[2], err[2];
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
    o.kind = "harness";
    o.detail = "pipe failed";
    return o;
  }
  pid_t pid = fork();
  if (pid == 0) {
    // A door outlives no worker.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    if (chdir(board.c_str()) != 0) _exit(126);
    setenv("TZ", "UTC", 1);
    // Distinct statuses for the sanitizers' reports.
    setenv("ASAN_OPTIONS", "exitcode=86:detect_leaks=1:abort_on_error=0", 1);
    setenv("UBSAN_OPTIONS", "exitcode=87:print_stacktrace=1:halt_on_error=1", 1);
    // The door starts with the signals' default actions, as a host gives
    // them, even when this fuzzer runs under nohup.
    signal(SIGPIPE, SIG_DFL);
    signal(SIGHUP, SIG_DFL);
    signal(SIGTERM, SIG_DFL);
    execl(s.door.c_str(), s.door.c_str(), "CHAIN.TXT", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  close(err[1]);
  fcntl(in[1], F_SETFL, O_NONBLOCK);
  std::size_t sent = 0;
  int in_fd = in[1];
  if (keys.empty()) {
    close(in_fd);
    in_fd = -1;
  }
  auto start = Clock::now(), signal_time = start;
  bool out_open = true, err_open = true, signalled = false;
  int status = 0;
  bool timed_out = false, slow_end = false;
  for (;;) {
    if (waitpid(pid, &status, WNOHANG) == pid) break;
    if (line.signal != 0 && !signalled && ms_since(start) >= line.delay_ms) {
      kill(pid, line.signal);
      signalled = true;
      signal_time = Clock::now();
    }
    bool too_slow = signalled && ms_since(signal_time) > 1000;
    if (too_slow || ms_since(start) > s.run_timeout * 1000L) {
      (too_slow ? slow_end : timed_out) = true;
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      break;
    }
    struct pollfd fds[3];
    nfds_t n = 0;
    if (out_open && !(line.stall && ms_since(start) >= line.delay_ms / 2))
      fds[n++] = {out[0], POLLIN, 0};
    if (err_open) fds[n++] = {err[0], POLLIN, 0};
    if (in_fd >= 0) fds[n++] = {in_fd, POLLOUT, 0};
    poll(fds, n, 10);
    for (nfds_t i = 0; i < n; ++i) {
      if (fds[i].revents == 0) continue;
      if (fds[i].fd == in_fd) {
        ssize_t w = write(in_fd, keys.data() + sent, keys.size() - sent);
        if (w > 0) sent += static_cast<std::size_t>(w);
        if (w < 0 && errno != EAGAIN) sent = keys.size();
        if (sent == keys.size()) {
          close(in_fd);
          in_fd = -1;
        }
        continue;
      }
      char buf[65536];
      ssize_t got = read(fds[i].fd, buf, sizeof buf);
      std::string& into = fds[i].fd == out[0] ? o.output : o.errors;
      if (got > 0) {
        // Only the end matters for a report; a runaway output is not kept whole.
        if (into.size() < (1u << 20)) into.append(buf, static_cast<std::size_t>(got));
      } else {
        (fds[i].fd == out[0] ? out_open : err_open) = false;
      }
    }
  }
  if (in_fd >= 0) close(in_fd);
  char buf[65536];
  fcntl(err[0], F_SETFL, O_NONBLOCK);
  for (ssize_t got; (got = read(err[0], buf, sizeof buf)) > 0;)
    o.errors.append(buf, static_cast<std::size_t>(got));
  close(out[0]);
  close(err[0]);
  std::string how = line.signal != 0 ? std::string(" after ") + strsignal(line.signal) +
                                           (line.stall ? " with the output stalled" : "")
                                     : "";
  if (timed_out) {
    o.kind = "hang";
    o.detail = "still running after " + std::to_string(s.run_timeout) + " s" + how;
  } else if (slow_end) {
    o.kind = "hang";
    o.detail = "still running a second" + how;
  } else if (WIFSIGNALED(status) && WTERMSIG(status) == line.signal) {
    // Sent before the door had its handlers: it ended as the signal does.
  } else if (WIFSIGNALED(status)) {
    o.kind = "crash";
    o.detail = std::string("ended by signal ") + strsignal(WTERMSIG(status));
  } else if (o.errors.find("Sanitizer") != std::string::npos ||
             o.errors.find("runtime error") != std::string::npos) {
    o.kind = "sanitizer";
    o.detail = "report on standard error";
  } else if (!WIFEXITED(status) || (WEXITSTATUS(status) != 0 && WEXITSTATUS(status) != 1)) {
    o.kind = "status";
    o.detail = "exit status " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  }
  return o;
}

std::string board_options(Random& r) {
  static const char* const kShapes[] = {
      "--users 20 --days 35 --networks 2 --contacts 12 --callouts 10",
      "--users 3 --days 4 --networks 1 --contacts 4 --callouts 4 --lf --ansi 0 --width 0",
      "--users 12 --days 8 --networks 0 --contacts 6 --callouts 6",
      "--users 30 --days 97 --networks 3 --contacts 30 --callouts 30 --dead-all --width 132",
      "--users 0 --days 0 --networks 1 --contacts 0 --callouts 0 --dead-bytes 0 --net-version 0",
      // A network screen far bigger than a pipe holds, for stalled output.
      "--users 30 --days 35 --networks 2 --contacts 4000 --callouts 4000",
  };
  return std::string(kShapes[pick(r, sizeof kShapes / sizeof kShapes[0])]) + " --seed " +
         std::to_string(1 + pick(r, 1000)) + " --now 1800000000";
}

// One worker: boards in out/work/<worker>, findings in out/findings/.
int work(const Settings& s, int worker, Clock::time_point until) {
  std::string board = s.out + "/work/" + std::to_string(worker);
  std::string tally = s.out + "/work/" + std::to_string(worker) + ".tally";
  long runs = 0, findings = 0;
  std::error_code ec;
  while (Clock::now() < until) {
    // Every run of every worker has a seed of its own: (seed, worker, run).
    unsigned long long run_seed =
        ((s.seed * 1000ULL + static_cast<unsigned long long>(worker)) << 32) |
        static_cast<unsigned long long>(runs);
    Random r(run_seed);
    // Modes first: a folder of mode 000 would stop the removal.
    open_modes(board);
    fs::remove_all(board, ec);
    std::string options = board_options(r);
    std::string command =
        shell_quote(s.make_board) + " " + shell_quote(board) + " " + options + " >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) {
      std::fprintf(stderr, "make_board failed: %s\n", command.c_str());
      return 2;
    }
    std::vector<std::string> report = {"board: make_board DIR " + options,
                                       "seed: " + std::to_string(run_seed)};
    damage_board(r, board, report);
    std::string keys = random_keys(r);
    LineEnd line = random_line_end(r);
    if (line.signal != 0) {
      report.push_back(std::string(strsignal(line.signal)) + " after " +
                       std::to_string(line.delay_ms) + " ms" +
                       (line.stall ? ", the output stalled from half that" : ""));
    }
    Snapshot before = snapshot(board);
    Outcome o = run_door(s, board, keys, line);
    if (o.kind.empty()) {
      std::string changed = changes(before, snapshot(board), board);
      if (!changed.empty()) {
        o.kind = "changed";
        o.detail = changed;
      }
    }
    ++runs;
    if (!o.kind.empty()) {
      ++findings;
      std::string dir = s.out + "/findings/" + o.kind + "-" + std::to_string(run_seed);
      fs::create_directories(dir, ec);
      if (std::system(
              ("cp -a " + shell_quote(board) + " " + shell_quote(dir + "/board") + " 2>/dev/null")
                  .c_str()) != 0) {
        std::fprintf(stderr, "could not keep the board of %s\n", dir.c_str());
      }
      write_whole(dir + "/keys", keys);
      std::string text = o.kind + ": " + o.detail + "\n";
      for (const std::string& line : report) text += line + "\n";
      text += "--- standard error ---\n" + o.errors;
      write_whole(dir + "/report.txt", text);
      write_whole(dir + "/output", o.output);
      std::printf("finding: %s (%s) in %s\n", o.kind.c_str(), o.detail.c_str(), dir.c_str());
      std::fflush(stdout);
    }
    write_whole(tally, std::to_string(runs) + " " + std::to_string(findings) + "\n");
  }
  open_modes(board);
  fs::remove_all(board, ec);
  return 0;
}

bool parse(int argc, char** argv, Settings& s) {
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string key = argv[i], value = argv[i + 1];
    if (key == "--door")
      s.door = value;
    else if (key == "--make-board")
      s.make_board = value;
    else if (key == "--out")
      s.out = value;
    else if (key == "--seconds")
      s.seconds = std::atol(value.c_str());
    else if (key == "--workers")
      s.workers = std::max(1, std::atoi(value.c_str()));
    else if (key == "--run-timeout")
      s.run_timeout = std::max(1, std::atoi(value.c_str()));
    else if (key == "--seed")
      s.seed = std::strtoull(value.c_str(), nullptr, 10);
    else
      return false;
  }
  return argc % 2 == 1 && !s.door.empty() && !s.make_board.empty() && !s.out.empty();
}

}  // namespace

int main(int argc, char** argv) {
  Settings s;
  if (!parse(argc, argv, s)) {
    std::fprintf(stderr,
                 "usage: door_fuzz --door PATH --make-board PATH --out DIR [--seconds N]"
                 " [--workers N] [--run-timeout N] [--seed N]\n");
    return 2;
  }
  s.door = fs::absolute(s.door).string();
  s.make_board = fs::absolute(s.make_board).string();
  s.out = fs::absolute(s.out).string();
  std::error_code ec;
  fs::create_directories(s.out + "/work", ec);
  fs::create_directories(s.out + "/findings", ec);
  signal(SIGPIPE, SIG_IGN);
  auto start = Clock::now();
  auto until = start + std::chrono::seconds(s.seconds);
  std::vector<pid_t> workers;
  for (int w = 0; w < s.workers; ++w) {
    pid_t pid = fork();
    if (pid == 0) {
      // A worker outlives no fuzzer: stopping the fuzzer stops the lot.
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      _exit(work(s, w, until));
    }
    workers.push_back(pid);
  }
  bool failed = false;
  for (pid_t pid : workers) {
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) failed = true;
  }
  long runs = 0, findings = 0;
  for (int w = 0; w < s.workers; ++w) {
    std::istringstream tally(read_whole(s.out + "/work/" + std::to_string(w) + ".tally"));
    long r = 0, f = 0;
    tally >> r >> f;
    runs += r;
    findings += f;
  }
  std::printf(
      "door_fuzz: %ld runs in %.1f minutes with %d workers, %ld findings (in %s/findings)\n", runs,
      static_cast<double>(ms_since(start)) / 60000.0, s.workers, findings, s.out.c_str());
  if (failed) return 2;
  return findings > 0 ? 1 : 0;
}
