// Bad files and failing lines: whatever a data file holds and however the
// caller's line fails, the door ends promptly with the right exit status
// and leaves every file of the board as it was (the sysop log may only
// grow at its end).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "support/board.h"
#include "support/door_runner.h"
#include "support/door_texts.h"
#include "vethrask_version.h"

namespace {

const std::string kInvitation = "extended information screens? ";
const std::string kPrompt = "Which option [1-4,Q]: ";
// Every screen once: the invitation, screens 1 to 4 (four pages for 3), Q.
const std::string kTour = "y123abcd4q";

// A whole sample board: two networks, each with CALLOUT.NET and
// CONTACT.NET, a DEAD.NET in the first, and a sysop log with entries.
class Faults : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string command = std::string(make_board_binary()) + " " + board.dir() +
                          " --users 30 --days 35 --networks 2 --contacts 12 --callouts 8"
                          " --now 1800000000 >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    ASSERT_TRUE(board.exists("net/wwivnet/DEAD.NET"));
    ASSERT_TRUE(board.exists("net/fidonet/CALLOUT.NET"));
  }
  // Runs the door on keys, then checks that it ended in time and changed
  // no file; returns the run and what the log gained.
  DoorRun run(const std::string& keys, bool close_stdin = false, const std::string& log = kLog) {
    before = snapshot(board.dir());
    DoorOptions o;
    o.dir = board.dir();
    o.input = keys;
    o.close_stdin = close_stdin;
    o.timeout_ms = 10000;
    DoorRun r = run_door_binary(o);
    check_files(r.timed_out, log);
    return r;
  }
  void check_files(bool timed_out, const std::string& log = kLog) {
    EXPECT_FALSE(timed_out);
    Snapshot after = snapshot(board.dir());
    EXPECT_EQ(changed_files(before, after, log), "");
    logged = after[log].substr(before.count(log) != 0 ? before[log].size() : 0);
  }
  TestBoard board;
  Snapshot before;
  std::string logged;  // what the run appended to the sysop log
};

TEST_F(Faults, InputEndsAtEveryPrompt) {
  struct Case {
    const char* where;
    std::string keys;
    std::string logged;
  } cases[] = {
      {"invitation", "", "\r\n"},
      {"menu", "y", "\r\n"},
      {"top-ten page 1", "y3", kEntry3 + "\r\n"},
      {"top-ten page 2", "y3a", kEntry3 + "\r\n"},
      {"top-ten page 3", "y3ab", kEntry3 + "\r\n"},
      {"top-ten page 4", "y3abc", kEntry3 + "\r\n"},
  };
  for (const Case& c : cases) {
    for (bool closed : {false, true}) {
      SCOPED_TRACE(std::string(c.where) + (closed ? ", input closed" : ", end of input"));
      // A closed descriptor cannot carry keys: it ends at the invitation.
      DoorRun r = run(closed ? "" : c.keys, closed);
      EXPECT_EQ(r.exit_status, 0);
      EXPECT_NE(r.output.find(kFarewell), std::string::npos);
      EXPECT_EQ(logged, closed ? "\r\n" : c.logged);
    }
  }
}

TEST_F(Faults, InputIsASocketWhoseOtherEndIsShut) {
  before = snapshot(board.dir());
  DoorOptions o;
  o.dir = board.dir();
  o.line_input = LineInput::shut_socket;
  o.timeout_ms = 10000;
  DoorRun r = run_door_faulty(o);
  check_files(r.timed_out);
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_NE(r.output.find(kFarewell), std::string::npos);
  EXPECT_EQ(logged, "\r\n");
}

TEST_F(Faults, OutputClosedOrBroken) {
  struct Case {
    const char* what;
    LineOutput output;
    std::vector<DoorStep> steps;
    std::size_t break_after;
    std::string logged;
  } cases[] = {
      // Nothing reaches the caller, so no key is waited for.
      {"stdout closed", LineOutput::closed, {{"", "y1q"}}, 0, "\r\n"},
      {"pipe broken before the start", LineOutput::broken, {{"", "y1q"}}, 0, "\r\n"},
      // Broken just as a screen is chosen: its entry and the last one are
      // both written whole, and the door stops asking for keys.
      {"pipe broken at the menu",
       LineOutput::broken,
       {{kInvitation, "y"}, {kPrompt, "1"}, {"", "2q"}},
       1,
       kEntry1 + "\r\n"},
      {"pipe broken on a top-ten page",
       LineOutput::broken,
       {{kInvitation, "y"}, {kPrompt, "3"}, {kPage, "a"}, {"", "bcdq"}},
       2,
       kEntry3 + "\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A wrapper around the door (valgrind, say) may open a file of its own
    // as descriptor 1 before the door starts: then stdout is not closed.
    if (c.output == LineOutput::closed && std::getenv("VETHRASK_DOOR") != nullptr) continue;
    before = snapshot(board.dir());
    DoorOptions o;
    o.dir = board.dir();
    o.line_output = c.output;
    o.steps = c.steps;
    o.break_after = c.break_after;
    o.timeout_ms = 10000;
    DoorRun r = run_door_faulty(o);
    check_files(r.timed_out);
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(logged, c.logged);
  }
}

TEST_F(Faults, SignalWhileWaitingForAKeyOnATerminal) {
  if (door_is_windows()) GTEST_SKIP() << "ptys and signals are POSIX only";
  struct Case {
    const char* what;
    int signal;
    std::vector<DoorStep> steps;
    int exit_status;
    std::string logged;
  } cases[] = {
      // A hang-up reads as the end of input: the run ends the normal way.
      {"SIGHUP at the invitation", SIGHUP, {{kInvitation, ""}}, 0, "\r\n"},
      {"SIGHUP at the menu", SIGHUP, {{kInvitation, "y"}, {kPrompt, ""}}, 0, "\r\n"},
      {"SIGHUP on a top-ten page",
       SIGHUP,
       {{kInvitation, "y"}, {kPrompt, "3"}, {kPage, ""}},
       0,
       kEntry3 + "\r\n"},
      // A relay sends SIGTERM when the caller goes: it ends the run as a
      // hang-up does, closing entry and all.
      {"SIGTERM at the invitation", SIGTERM, {{kInvitation, ""}}, 0, "\r\n"},
      {"SIGTERM on a top-ten page",
       SIGTERM,
       {{kInvitation, "y"}, {kPrompt, "3"}, {kPage, ""}},
       0,
       kEntry3 + "\r\n"},
      // Any other signal that ends a process ends the door the same way,
      // the terminal put back first.
      {"SIGSEGV at the invitation", SIGSEGV, {{kInvitation, ""}}, 128 + SIGSEGV, ""},
      {"SIGABRT on a top-ten page",
       SIGABRT,
       {{kInvitation, "y"}, {kPrompt, "3"}, {kPage, ""}},
       128 + SIGABRT,
       kEntry3},
      {"SIGBUS at the menu", SIGBUS, {{kInvitation, "y"}, {kPrompt, ""}}, 128 + SIGBUS, ""},
      {"SIGFPE at the invitation", SIGFPE, {{kInvitation, ""}}, 128 + SIGFPE, ""},
      {"SIGILL at the invitation", SIGILL, {{kInvitation, ""}}, 128 + SIGILL, ""},
      {"SIGALRM at the invitation", SIGALRM, {{kInvitation, ""}}, 128 + SIGALRM, ""},
      {"SIGUSR1 at the invitation", SIGUSR1, {{kInvitation, ""}}, 128 + SIGUSR1, ""},
      {"SIGUSR2 at the menu", SIGUSR2, {{kInvitation, "y"}, {kPrompt, ""}}, 128 + SIGUSR2, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // valgrind catches the fatal signals itself.
    if (door_is_under_valgrind() && c.signal != SIGHUP && c.signal != SIGTERM) continue;
    before = snapshot(board.dir());
    DoorOptions o;
    o.dir = board.dir();
    o.pty = true;
    o.steps = c.steps;
    o.signal = c.signal;
    o.timeout_ms = 10000;
    DoorRun r = run_door_faulty(o);
    check_files(r.timed_out);
    EXPECT_EQ(r.exit_status, c.exit_status);
    EXPECT_TRUE(r.terminal_restored);
    EXPECT_EQ(logged, c.logged);
  }
}

// A caller whose connection stalls: the host stops reading while the door
// writes a network screen far bigger than the pty holds. A hang-up or
// SIGTERM must still end the run at once, closing entry written.
TEST_F(Faults, HangUpWhileOutputIsStalled) {
  if (door_is_windows()) GTEST_SKIP() << "ptys and signals are POSIX only";
  std::string command = std::string(make_board_binary()) + " " + board.dir() +
                        " --users 30 --days 35 --networks 2 --contacts 4000 --callouts 4000"
                        " --now 1800000000 >/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  for (int signal : {SIGHUP, SIGTERM}) {
    SCOPED_TRACE(strsignal(signal));
    before = snapshot(board.dir());
    DoorOptions o;
    o.dir = board.dir();
    o.pty = true;
    o.steps = {{kInvitation, "y"}, {kPrompt, "4"}};
    o.stop_reading = true;
    o.signal = signal;
    o.signal_delay_ms = 300;
    o.timeout_ms = 10000;
    DoorRun r = run_door_faulty(o);
    check_files(r.timed_out);
    EXPECT_FALSE(r.ended_before_signal) << "the screen fitted: the output never stalled";
    EXPECT_GE(r.ms_after_signal, 0);
    EXPECT_LT(r.ms_after_signal, 1000);
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_TRUE(r.terminal_restored);
    EXPECT_EQ(logged, kEntry4 + "\r\n");
  }
}

// WWIV 5's relay moves one byte per loop and stops reading as soon as it
// sees that the door has exited: the door's last words must have reached
// it by then, the start-up messages written before the console is taken
// over too. A hang-up still ends the door at once.
TEST_F(Faults, LastWordsReachARelayThatStopsAtTheExit) {
  if (door_is_windows()) GTEST_SKIP() << "ptys are POSIX only";
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::vector<DoorStep> steps;
    std::string last_words;
    int signal;
    int status;
    bool remove_config;
  } cases[] = {
      {"farewell",
       {"CHAIN.TXT"},
       {{kInvitation, "n"}},
       kFarewell + " " + kVersion + "...",
       0,
       0,
       false},
      {"abort message",
       {"CHAIN.TXT"},
       {},
       "CONFIG.DAT not found!  Program Aborted!\r\n",
       0,
       0,
       true},
      // The terminal is still cooked: its LF goes out as CR LF.
      {"usage line",
       {},
       {},
       "Useage: " + door_argument_zero() + " [path to BBS drop file]\r\n",
       0,
       1,
       false},
      {"a drop file that is not there", {"CHAI"}, {}, "Can't open CHAI\r\n", 0, 1, false},
      {"hang-up at the invitation", {"CHAIN.TXT"}, {{kInvitation, ""}}, "", SIGHUP, 0, false},
  };
  const std::string config = board.read("CONFIG.DAT");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.remove_config) board.remove("CONFIG.DAT");
    before = snapshot(board.dir());
    DoorOptions o;
    o.dir = board.dir();
    o.args = c.args;
    o.pty = true;
    o.byte_pump = true;
    o.steps = c.steps;
    o.signal = c.signal;
    o.timeout_ms = 10000;
    DoorRun r = run_door_faulty(o);
    check_files(r.timed_out);
    EXPECT_EQ(r.exit_status, c.status);
    if (c.signal != 0) {
      EXPECT_LT(r.ms_after_signal, 500);
    } else {
      // Whole: the text, and after it nothing but the line's end.
      std::size_t at = r.output.rfind(c.last_words);
      ASSERT_NE(at, std::string::npos) << r.output;
      EXPECT_EQ(r.output.substr(r.output.size() - 2), "\r\n") << r.output.substr(at);
    }
    if (c.remove_config) board.write("CONFIG.DAT", config);
  }
}

// A FIFO where the sysop log belongs: with a reader the entries go through,
// without one they are dropped; the run never waits for either.
TEST_F(Faults, SysopLogIsAFifo) {
  if (door_is_windows()) GTEST_SKIP() << "FIFOs are POSIX only";
  board.remove(kLog);
  ASSERT_EQ(mkfifo(board.path(kLog).c_str(), 0600), 0);
  for (bool reader : {false, true}) {
    SCOPED_TRACE(reader ? "with a reader" : "without a reader");
    int fd = reader ? open(board.path(kLog).c_str(), O_RDONLY | O_NONBLOCK) : -1;
    if (reader) {
      ASSERT_GE(fd, 0);
    }
    before = snapshot(board.dir());
    DoorOptions o;
    o.dir = board.dir();
    o.pty = true;
    o.steps = {{kInvitation, "y"}, {kPrompt, "1q"}};
    o.timeout_ms = 5000;
    DoorRun r = run_door_faulty(o);
    check_files(r.timed_out);
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_NE(r.output.find(kFarewell), std::string::npos);
    if (reader) {
      char buf[4096];
      ssize_t n = read(fd, buf, sizeof buf);
      EXPECT_EQ(std::string(buf, n > 0 ? static_cast<std::size_t>(n) : 0), kEntry1 + "\r\n");
      close(fd);
    }
  }
}

// A FIFO as the drop file, nobody writing it: it reads as an empty drop
// file (no data folder, so STATUS.DAT is not found), and the door ends.
TEST_F(Faults, DropFileIsAFifoWithoutAWriter) {
  if (door_is_windows()) GTEST_SKIP() << "FIFOs are POSIX only";
  board.remove("CHAIN.TXT");
  ASSERT_EQ(mkfifo(board.path("CHAIN.TXT").c_str(), 0600), 0);
  before = snapshot(board.dir());
  DoorOptions o;
  o.dir = board.dir();
  o.pty = true;
  o.timeout_ms = 5000;
  DoorRun r = run_door_faulty(o);
  check_files(r.timed_out);
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_NE(r.output.find("STATUS.DAT not found!  Program Aborted!"), std::string::npos)
      << r.output;
}

// ZLOG.DAT of nothing but empty records, written or a sparse file's hole:
// read no further than a bound far above any real file, so the screen
// shows at once, without the day far past it.
TEST_F(Faults, ZlogOfZerosOrHoles) {
  if (door_is_windows()) GTEST_SKIP() << "sparse files are made here with POSIX calls";
  const std::string name = "data/ZLOG.DAT";
  std::string day(21, '\0');
  day.replace(0, 8, "12/31/26");
  day[11] = 7;  // calls
  struct Case {
    const char* what;
    off_t hole;
    std::size_t zeros;  // empty records written out before the day
    bool day_shown;
  } cases[] = {
      {"16 GiB of hole, then a day", (off_t{1} << 34) / 21 * 21, 0, false},
      {"70000 empty records, then a day", 0, 70000, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    board.remove(name);
    board.write(name, std::string(c.zeros * 21, '\0'));
    int fd = open(board.path(name).c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    off_t at = static_cast<off_t>(c.zeros * 21) + c.hole;
    ASSERT_EQ(pwrite(fd, day.data(), day.size(), at), static_cast<ssize_t>(day.size()));
    close(fd);
    const bool shown = c.day_shown;
    DoorOptions o;
    o.dir = board.dir();
    o.input = "y2q";
    o.timeout_ms = 5000;
    DoorRun r = run_door_binary(o);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_NE(r.output.find("Past 30 Days Activity"), std::string::npos);
    EXPECT_EQ(r.output.find("12/31/26") != std::string::npos, shown);
    EXPECT_NE(r.output.find(kFarewell), std::string::npos);
  }
  board.remove(name);
}

// Found by the whole-board fuzzer: a CALLOUT.NET or CONTACT.NET grown to
// gigabytes of hole was read whole, and the caller waited seconds at the
// network screen (4.5 s for a 2 GiB CALLOUT.NET, 7 s for a 4 GiB
// CONTACT.NET). A file over its bound is now named and left unread.
TEST_F(Faults, NetworkTablesOfHolesDoNotStall) {
  for (const char* name : {"net/wwivnet/CALLOUT.NET", "net/wwivnet/CONTACT.NET"}) {
    SCOPED_TRACE(name);
    const std::string original = board.read(name);
    ASSERT_EQ(truncate(board.path(name).c_str(), off_t{1} << 32), 0);
    DoorOptions o;
    o.dir = board.dir();
    o.input = "y4q";
    o.timeout_ms = 2000;
    DoorRun r = run_door_binary(o);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_NE(r.output.find(kFarewell), std::string::npos);
    board.remove(name);
    board.write(name, original);
  }
}

// A telnet client sends Enter as CR LF or CR NUL: one Enter, one page.
TEST_F(Faults, TelnetEnterTurnsOnePage) {
  if (door_is_windows()) GTEST_SKIP() << "ptys are POSIX only";
  for (const std::string& enter : {std::string("\r\n"), std::string("\r\0", 2)}) {
    SCOPED_TRACE(enter[1] == '\n' ? "CR LF" : "CR NUL");
    before = snapshot(board.dir());
    DoorOptions o;
    o.dir = board.dir();
    o.pty = true;
    // Page 2 shown, then time for a second page to turn if it would.
    o.steps = {{kInvitation, "y"}, {kPrompt, "3"}, {kPage, enter}, {"Top Ten Callers", ""}};
    o.signal = SIGHUP;
    o.signal_delay_ms = 300;
    o.timeout_ms = 10000;
    DoorRun r = run_door_faulty(o);
    check_files(r.timed_out);
    std::size_t pages = 0;
    for (std::size_t at = 0; (at = r.output.find(kPage, at)) != std::string::npos; ++at) ++pages;
    EXPECT_EQ(pages, 2u) << r.output;
    EXPECT_EQ(r.exit_status, 0);
  }
}

// Each data file in turn: missing, empty, a byte short, a byte over, a
// folder in its place, random bytes. The caller visits every screen.
TEST_F(Faults, DamagedDataFiles) {
  struct File {
    const char* name;
    bool needed;  // missing or unreadable, the door stops with its message
  } files[] = {
      {"CONFIG.DAT", true},
      {"data/STATUS.DAT", true},
      {"data/ZLOG.DAT", false},
      {"data/USER.LST", true},
      {"data/NETWORKS.DAT", false},
      {"net/wwivnet/CALLOUT.NET", false},
      {"net/wwivnet/CONTACT.NET", false},
      {"net/wwivnet/DEAD.NET", false},
  };
  std::mt19937 random(20261222);
  struct Damage {
    const char* what;
    bool unreadable;
    std::function<void(TestBoard&, const std::string&, const std::string&)> apply;
    bool posix_only = false;
  } damages[] = {
      {"missing", true,
       [](TestBoard& b, const std::string& n, const std::string&) { b.remove(n); }},
      {"empty", false,
       [](TestBoard& b, const std::string& n, const std::string&) { b.write(n, ""); }},
      {"a byte short", false,
       [](TestBoard& b, const std::string& n, const std::string& s) {
         b.write(n, s.substr(0, s.size() - 1));
       }},
      {"a byte over", false,
       [](TestBoard& b, const std::string& n, const std::string& s) { b.write(n, s + "Z"); }},
      {"a folder", true,
       [](TestBoard& b, const std::string& n, const std::string&) {
         b.remove(n);
         b.make_dir(n);
       }},
      {"random bytes", false,
       [&random](TestBoard& b, const std::string& n, const std::string& s) {
         std::string noise(s.size(), '\0');
         for (char& c : noise) c = static_cast<char>(random());
         b.write(n, noise);
       }},
      // Neither a pipe nor an endless device is a data file: the door must
      // neither block opening one nor read one for ever.
      {"a pipe", true,
       [](TestBoard& b, const std::string& n, const std::string&) {
         b.remove(n);
         ASSERT_EQ(mkfifo(b.path(n).c_str(), 0600), 0);
       },
       true},
      {"a link to /dev/zero", true,
       [](TestBoard& b, const std::string& n, const std::string&) {
         b.remove(n);
         ASSERT_EQ(symlink("/dev/zero", b.path(n).c_str()), 0);
       },
       true},
  };
  for (const File& f : files) {
    const std::string original = board.read(f.name);
    ASSERT_FALSE(original.empty()) << f.name;
    for (const Damage& d : damages) {
      if (d.posix_only && door_is_windows()) continue;
      SCOPED_TRACE(std::string(f.name) + " " + d.what);
      d.apply(board, f.name, original);
      DoorRun r = run(kTour);
      EXPECT_EQ(r.exit_status, 0);
      bool stops = f.needed && d.unreadable;
      EXPECT_EQ(r.output.find(kFarewell) != std::string::npos, !stops);
      if (stops) {
        EXPECT_NE(r.output.find(" not found"), std::string::npos);
      }
      board.remove(f.name);
      board.write(f.name, original);
    }
  }
}

TEST_F(Faults, DamagedDropFiles) {
  const std::string good = board.read("CHAIN.TXT");
  auto line_ends_removed = [&](const std::string& cut) {
    std::string s;
    for (char c : good) {
      if (cut.find(c) == std::string::npos) s += c;
    }
    return s;
  };
  // Lines 0..18 of the drop file, for cases that set single lines.
  auto lines = [](std::vector<std::string> at) {
    at.resize(20);
    std::string s;
    for (const std::string& l : at) s += l + "\r\n";
    return s;
  };
  std::string huge = good;
  while (huge.size() < (1u << 20)) huge += "filler line of a drop file far too long\r\n";
  struct Case {
    const char* what;
    std::string drop;
    bool farewell;    // false: no data folder, so STATUS.DAT is not found
    std::string log;  // where the sysop log is, relative to the board
  } cases[] = {
      {"0 bytes", "", false, kLog},
      {"1 MiB", huge, true, kLog},
      {"line feeds only", line_ends_removed("\r"), true, kLog},
      {"no line ends", line_ends_removed("\r\n"), false, kLog},
      // A NUL ends a text: the log is the file the two lines name together,
      // never the data file before the NUL.
      {"NUL bytes",
       lines({"1", std::string("Wan\0derer", 9), "", "", "", "", "", "",
              "8\0"
              "0",
              "", "", "0", "", "1", "1", "", std::string("data/STATUS.DAT\0", 16), "data/",
              "SYSOP.LOG"}),
       true, "data/STATUS.DATSYSOP.LOG"},
      {"numbers far outside 16 bits",
       lines({"1", "Wanderer", "", "", "", "", "", "", "99999999999999999999999", "", "",
              "4294967296", "", "-18446744073709551617", "65537", "", "gfiles/", "data/",
              "SYSOP.LOG"}),
       true, kLog},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    board.write("CHAIN.TXT", c.drop);
    DoorRun r = run(kTour, false, c.log);
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(r.output.find(kFarewell) != std::string::npos, c.farewell);
    if (!c.farewell) {
      EXPECT_NE(r.output.find("STATUS.DAT not found!"), std::string::npos);
    }
    if (c.log != kLog) board.remove(c.log);
  }
}

}  // namespace
