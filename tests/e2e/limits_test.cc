// The host's limits inside the door: a caller who presses no key, and a
// caller whose time runs out. The door runs on a pseudo-terminal with its
// clocks sped up by faketime (its waits with them), so that limits of a
// minute pass in a few seconds; every time below is in the door's seconds.
// The tests hold the order and the counts (one BEL, then the end) and only
// that nothing came early: a slow machine (valgrind, the sanitizers) makes
// everything late, and the instants are plan_key_wait's unit test's.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "support/board.h"
#include "support/door_runner.h"
#include "support/door_texts.h"
#include "vethrask_version.h"

namespace {

const std::string kInvitation = "Would you care to view any of the extended information screens? ";
const std::string kPrompt3 = "Which option [1-3,Q]: ";
const std::string kPrompt4 = "Which option [1-4,Q]: ";
const std::string kIdleEnd = "\r\nCall back later when you are there.\r\n";
const std::string kTimeEnd = "\r\nTime expired.\r\n";

std::size_t count_of(const std::string& s, char c) {
  return static_cast<std::size_t>(std::count(s.begin(), s.end(), c));
}

// Every place text starts in s, overlaps too.
std::size_t count_of(const std::string& s, const std::string& text) {
  std::size_t n = 0;
  for (std::size_t at = s.find(text); at != std::string::npos; at = s.find(text, at + 1)) ++n;
  return n;
}

// The board and the runs of every test below.
class LimitRuns {
 protected:
  void write_board(const std::string& wwiv_ini, const std::string& sysop = "",
                   const std::string& seconds_left = "") {
    Drop drop;
    drop.ansi = "0";
    drop.sysop = sysop;
    drop.seconds_left = seconds_left;
    board.write_minimal(drop);
    if (!wwiv_ini.empty()) board.write("wwiv.ini", wwiv_ini);
    // One user, for the top ten pages.
    board.write("data/STATUS.DAT", TestBoard::minimal_status().u16(71, 1));
    board.write("data/USER.LST", Bytes(2048).text(1024, "ALICE").u16(1024 + 694, 5));
  }

  // The door on a pty, keys sent as the steps say, its clocks speed times
  // as fast; what it appended to the sysop log is in logged.
  DoorRun run(const std::vector<DoorStep>& steps, int speed,
              const std::vector<std::pair<std::string, std::string>>& env = {},
              int pause_reading_ms = 0) {
    DoorOptions o;
    o.dir = board.dir();
    o.pty = true;
    o.steps = steps;
    o.clock_speed = speed;
    o.env = env;
    o.pause_reading_ms = pause_reading_ms;
    o.timeout_ms = 20000;
    DoorRun r = run_door_faulty(o);
    logged = board.read(kLog);
    return r;
  }

  // A network screen of rows rows: more than a pseudo-terminal holds, so
  // that a host that stops reading holds the door up in the middle of it.
  void write_long_network_screen(int rows) {
    board.write("data/STATUS.DAT", TestBoard::minimal_status().u16(71, 1).u16(102, 53));
    board.write("data/NETWORKS.DAT", network_record("TestNet", "net/", 1));
    std::string callout;
    Bytes contacts;
    for (int node = 2; node < 2 + rows; ++node) {
      callout += "@" + std::to_string(node) + "\r\n";
      contacts.append(contact_record(static_cast<uint16_t>(node), 0, 0, 0, 100));
    }
    board.write("net/CALLOUT.NET", callout);
    board.write("net/CONTACT.NET", contacts);
  }

  // The door's seconds from the last step's keys (the start, without
  // steps) to the byte at offset of the output.
  static double seconds_to(const DoorRun& r, std::size_t offset, int speed) {
    const long from = r.step_ms.empty() ? 0 : r.step_ms.back();
    return static_cast<double>(r.arrival_of(offset) - from) * speed / 1000.0;
  }

  // The run ended as on a hang-up, with its closing log entry.
  void expect_ended_as_on_hang_up(const DoorRun& r, const std::string& log) {
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_TRUE(r.terminal_restored);
    EXPECT_EQ(r.output.find(kFarewell), std::string::npos);
    EXPECT_EQ(logged, log);
  }

  TestBoard board;
  std::string logged;
};

#define SKIP_WITHOUT_FAKETIME()                                               \
  do {                                                                        \
    if (!have_faketime()) GTEST_SKIP() << "faketime is not installed";        \
    if (door_is_windows()) GTEST_SKIP() << "a pseudo-terminal is POSIX only"; \
  } while (false)

class Limits : public ::testing::Test, public LimitRuns {
 protected:
  void SetUp() override { SKIP_WITHOUT_FAKETIME(); }
};

// Late is the machine's load; early is a fault (a shorter limit, or the
// wrong one). So only the floor is asked.
void expect_not_before(double seconds, double expected, const char* what) {
  EXPECT_GE(seconds, expected - 0.5) << what;
}

struct IdleCase {
  const char* what;
  std::string ini;
  std::string sysop;
  std::vector<std::pair<std::string, std::string>> env;
  std::vector<DoorStep> steps;
  std::string waits_at;  // the prompt the door was waiting at
  int speed;
  double beep, end;
};

void PrintTo(const IdleCase& c, std::ostream* os) { *os << c.what; }

// A test name of letters and digits from a case's words.
template <typename Case>
std::string case_name(const ::testing::TestParamInfo<Case>& info) {
  std::string name;
  for (const char* c = info.param.what; *c != '\0'; ++c) {
    if ((*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9'))
      name += *c;
  }
  return name;
}

const std::vector<DoorStep> kAtMenu = {{kInvitation, "y"}};

class IdleCaller : public ::testing::TestWithParam<IdleCase>, public LimitRuns {
 protected:
  void SetUp() override { SKIP_WITHOUT_FAKETIME(); }
};

// Each case on its own, so that they run side by side.
TEST_P(IdleCaller, HearsOneBeepAndIsSentAway) {
  const IdleCase& c = GetParam();
  write_board(c.ini, c.sysop);
  const DoorRun r = run(c.steps, c.speed, c.env);
  ASSERT_TRUE(r.output.ends_with(c.waits_at + "\a" + kIdleEnd)) << r.output;
  EXPECT_EQ(count_of(r.output, '\a'), 1u);
  expect_not_before(seconds_to(r, r.output.rfind('\a'), c.speed), c.beep, "the beep");
  expect_not_before(seconds_to(r, r.output.size() - 1, c.speed), c.end, "the end");
  expect_ended_as_on_hang_up(r, kIdleEntry + "\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Limits, IdleCaller,
    ::testing::Values(IdleCase{"caller at the menu",
                               "[WWIV]\nUSER_KEY_TIMEOUT = 30\nSYSOP_KEY_TIMEOUT = 75\n",
                               "0",
                               {},
                               kAtMenu,
                               kPrompt3,
                               20,
                               10,
                               30},
                      IdleCase{"caller at the invitation",
                               "[WWIV]\r\nUSER_KEY_TIMEOUT = 30 ; seconds\r\n",
                               "",
                               {},
                               {},
                               kInvitation,
                               20,
                               10,
                               30},
                      // A minute before the end, once the end is more than 70 seconds away.
                      IdleCase{"sysop",
                               "[WWIV]\nUSER_KEY_TIMEOUT = 30\nSYSOP_KEY_TIMEOUT = 75\n",
                               "1",
                               {},
                               kAtMenu,
                               kPrompt3,
                               50,
                               15,
                               75},
                      IdleCase{"sysop, under the floor of 30",
                               "[WWIV]\nSYSOP_KEY_TIMEOUT = 5\n",
                               "1",
                               {},
                               kAtMenu,
                               kPrompt3,
                               20,
                               10,
                               30},
                      IdleCase{"the instance's section wins",
                               "[WWIV]\nUSER_KEY_TIMEOUT = 30\n[WWIV-3]\nUSER_KEY_TIMEOUT = 45\n"
                               "[WWIV-2]\nUSER_KEY_TIMEOUT = 90\n",
                               "",
                               {{"WWIV_INSTANCE", "2"}},
                               kAtMenu,
                               kPrompt3,
                               60,
                               30,
                               90},
                      IdleCase{"another instance: [WWIV]",
                               "[WWIV]\nUSER_KEY_TIMEOUT = 30\n[WWIV-2]\nUSER_KEY_TIMEOUT = 90\n",
                               "",
                               {{"WWIV_INSTANCE", "3"}},
                               kAtMenu,
                               kPrompt3,
                               20,
                               10,
                               30}),
    case_name<IdleCase>);

// On pipes, as a Windows BBS runs its doors: the same wait, the same end.
// Wine's tick count does not follow faketime, so the Windows build waits
// the 30 seconds in earnest.
TEST(LimitsOnPipes, IdleCaller) {
  if (!have_faketime()) GTEST_SKIP() << "faketime is not installed";
  const int speed = door_is_windows() ? 1 : 20;
  TestBoard board;
  Drop drop;
  drop.ansi = "0";
  board.write_minimal(drop);
  board.write("wwiv.ini", "[WWIV]\r\nUSER_KEY_TIMEOUT = 30\r\n");
  DoorOptions o;
  o.dir = board.dir();
  o.steps = {{kInvitation, "y"}};
  o.keep_input_open = true;
  o.clock_speed = speed;
  o.timeout_ms = 45000;
  const DoorRun r = run_door_faulty(o);
  ASSERT_TRUE(r.output.ends_with(kPrompt3 + "\a" + kIdleEnd)) << r.output;
  EXPECT_EQ(count_of(r.output, '\a'), 1u);
  const double beep =
      static_cast<double>(r.arrival_of(r.output.rfind('\a')) - r.step_ms.back()) * speed / 1000;
  const double end =
      static_cast<double>(r.arrival_of(r.output.size() - 1) - r.step_ms.back()) * speed / 1000;
  expect_not_before(beep, 10, "the beep");
  expect_not_before(end, 30, "the end");
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.output.find(kFarewell), std::string::npos);
  EXPECT_EQ(board.read(kLog), kIdleEntry + "\r\n");
}

TEST_F(Limits, AnyKeyStartsTheCountAgain) {
  write_board("[WWIV]\nUSER_KEY_TIMEOUT = 30\n");
  // A key the menu does not take, after the first beep: a second beep 10
  // seconds after it, and the end 30 seconds after it.
  const DoorRun r = run({{kInvitation, "y"}, {"\a", "5"}}, 20);
  ASSERT_TRUE(r.output.ends_with(kPrompt3 + "\a5\r\n" + kPrompt3 + "\a" + kIdleEnd)) << r.output;
  EXPECT_EQ(count_of(r.output, '\a'), 2u);
  expect_not_before(seconds_to(r, r.output.rfind('\a'), 20), 10, "the second beep");
  expect_not_before(seconds_to(r, r.output.size() - 1, 20), 30, "the end");
  expect_ended_as_on_hang_up(r, kIdleEntry + "\r\n");
}

struct TimeCase {
  const char* what;
  std::vector<DoorStep> steps;
  std::string tail;
  std::size_t pages;
  std::string log;
};

void PrintTo(const TimeCase& c, std::ostream* os) { *os << c.what; }

class TimeLeft : public ::testing::TestWithParam<TimeCase>, public LimitRuns {
 protected:
  void SetUp() override { SKIP_WITHOUT_FAKETIME(); }
};

TEST_P(TimeLeft, RunsOut) {
  const TimeCase& c = GetParam();
  // No wwiv.ini: the default of 180 seconds is far off.
  write_board("", "0", "       8.00");
  const DoorRun r = run(c.steps, 10);
  ASSERT_TRUE(r.output.ends_with(c.tail)) << r.output;
  EXPECT_EQ(count_of(r.output, '\a'), 0u);
  std::size_t pages = 0;
  for (std::size_t at = r.output.find(kPage); at != std::string::npos;
       at = r.output.find(kPage, at + 1))
    ++pages;
  EXPECT_EQ(pages, c.pages);
  // Counted from the door's start, not from a key.
  const double at = static_cast<double>(r.arrival_of(r.output.size() - 1)) * 10 / 1000.0;
  expect_not_before(at, 8, "time expired");
  expect_ended_as_on_hang_up(r, c.log);
}

INSTANTIATE_TEST_SUITE_P(
    Limits, TimeLeft,
    ::testing::Values(
        TimeCase{"at the menu", {{kInvitation, "y"}}, kPrompt3 + kTimeEnd, 0, kTimeEntry + "\r\n"},
        TimeCase{"on the second top-ten page",
                 {{kInvitation, "y"}, {kPrompt3, "3"}, {kPage, "a"}},
                 "\r\n" + kPage + kTimeEnd,
                 2,
                 kEntry3 + kTimeEntry + "\r\n"}),
    case_name<TimeCase>);

// A caller whose line stalls in the middle of a long screen (a dead
// connection, a full window) and who types nothing new: the write is given
// up at the idle limit or at the end of the caller's time, whichever comes
// first, and the run ends as on a hang-up; the screen is never finished. A
// key typed with the choice and never read counts once, not at every
// deadline.
struct StallCase {
  const char* what;
  std::string wwiv_ini;
  std::string seconds_left;
  std::string keys;
  int pause_ms;  // the host reads nothing for so long (0: never again)
  int speed;     // the door's clocks this many times as fast
  std::string log;
  // Real milliseconds the run must end within (0: no bound): a key typed
  // ahead and never read must not win a second idle limit (3 s at 20x).
  long ends_within_ms = 0;
};

void PrintTo(const StallCase& c, std::ostream* os) { *os << c.what; }

class StalledWrite : public ::testing::TestWithParam<StallCase>, public LimitRuns {
 protected:
  void SetUp() override { SKIP_WITHOUT_FAKETIME(); }
};

constexpr int kStallRows = 3000;

TEST_P(StalledWrite, EndsAtTheLimit) {
  const StallCase& c = GetParam();
  write_board(c.wwiv_ini, "0", c.seconds_left);
  write_long_network_screen(kStallRows);
  DoorOptions o;
  o.dir = board.dir();
  o.pty = true;
  o.steps = {{kInvitation, c.keys}};
  o.clock_speed = c.speed;
  o.pause_reading_ms = c.pause_ms;
  o.stop_reading = c.pause_ms == 0;
  o.timeout_ms = 20000;
  const DoorRun r = run_door_faulty(o);
  logged = board.read(kLog);
  const std::size_t rows = count_of(r.output, "- NEVER -");
  EXPECT_LT(rows, 3u * kStallRows);
  // No prompt after the screen's.
  const std::size_t prompt = r.output.find(kPrompt4);
  EXPECT_TRUE(prompt == std::string::npos ||
              r.output.find(kPrompt4, prompt + 1) == std::string::npos);
  // Ended by the door, not by the harness's limit.
  expect_ended_as_on_hang_up(r, c.log);
  if (c.ends_within_ms > 0) {
    EXPECT_LT(r.ended_ms, c.ends_within_ms);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Limits, StalledWrite,
    ::testing::Values(StallCase{"time left 3 s, host stalled 5 s", "", "     3.00", "y4", 1000, 5,
                                kEntry4 + kTimeEntry + "\r\n"},
                      StallCase{"idle limit 30 s, host stalled for good",
                                "[WWIV]\nUSER_KEY_TIMEOUT = 30\n", "", "y4", 0, 20,
                                kEntry4 + kIdleEntry + "\r\n"},
                      StallCase{"idle limit 30 s, a key typed ahead and never read",
                                "[WWIV]\nUSER_KEY_TIMEOUT = 30\n", "", "y4x", 0, 20,
                                kEntry4 + kIdleEntry + "\r\n", 2900}),
    case_name<StallCase>);

// A caller who takes the screen steadily, if slowly, is not idle: the
// screen arrives whole however long it takes, and the idle count starts
// at its last byte.
TEST_F(Limits, ASteadyReaderGetsTheScreenWhole) {
  constexpr int kRows = 2500;
  write_board("[WWIV]\nUSER_KEY_TIMEOUT = 30\n");
  write_long_network_screen(kRows);
  DoorOptions o;
  o.dir = board.dir();
  o.pty = true;
  o.steps = {{kInvitation, "y4"}};
  // 30 of the door's seconds pass in 1.5 s; the screen takes several.
  o.clock_speed = 20;
  o.read_bytes_per_second = 50000;
  o.timeout_ms = 40000;
  const DoorRun r = run_door_faulty(o);
  logged = board.read(kLog);
  const std::size_t rows = count_of(r.output, "- NEVER -");
  EXPECT_EQ(rows, 3u * kRows);  // three columns of each row say it
  // Taken for longer than the idle limit, and then the limit at the prompt.
  EXPECT_GT(seconds_to(r, r.output.rfind(kPrompt4), 20), 30.0);
  EXPECT_TRUE(r.output.ends_with(kPrompt4 + "\a" + kIdleEnd))
      << r.output.substr(r.output.size() - 200);
  expect_ended_as_on_hang_up(r, kEntry4 + kIdleEntry + "\r\n");
}

// A key typed while the screen was held up longer than the idle limit is
// the caller's answer at the next wait: no beep, no end.
TEST_F(Limits, KeyTypedAheadAnswersTheWait) {
  write_board("[WWIV]\nUSER_KEY_TIMEOUT = 30\n");
  write_long_network_screen(3000);
  // The host reads nothing for 40 of the door's seconds; the caller types
  // q at the 20th.
  DoorOptions o;
  o.dir = board.dir();
  o.pty = true;
  o.steps = {{kInvitation, "y4"}};
  o.clock_speed = 20;
  o.pause_reading_ms = 2000;
  o.type_while_paused = "q";
  o.timeout_ms = 20000;
  const DoorRun r = run_door_faulty(o);
  logged = board.read(kLog);
  EXPECT_EQ(count_of(r.output, '\a'), 0u);
  EXPECT_EQ(r.output.find(kIdleEnd), std::string::npos);
  EXPECT_TRUE(r.output.ends_with(kPrompt4 + "q\r\n" + kFarewell + " " + kVersion + "...\r\n"))
      << r.output.substr(r.output.size() - 200);
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(logged, kEntry4 + "\r\n");
}

}  // namespace
