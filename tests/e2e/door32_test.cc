// A DOOR32 chain: the door handed the caller's own connection (door32.sys
// names it), standard input /dev/null and standard output the host's log.
// The caller must see what a STDIO caller sees, the telnet client's own
// bytes never taken as keys, and a hang-up must end the door at once, an
// SSH caller's (a socket pair whose far end the door inherits) too.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "support/board.h"
#include "support/door_runner.h"
#include "support/door_texts.h"
#include "vethrask_version.h"

namespace {

const std::string kInvitation = "Would you care to view any of the extended information screens? ";
const std::string kPrompt4 = "Which option [1-4,Q]: ";
const std::string kIdleEnd = "\r\nCall back later when you are there.\r\n";
const std::string kTimeEnd = "\r\nTime expired.\r\n";

std::string spaces_for_iac(std::string text) {
  for (char& c : text) {
    if (c == '\xff') c = ' ';
  }
  return text;
}

class Door32 : public ::testing::Test {
 protected:
  void SetUp() override {
    if (door_is_windows()) GTEST_SKIP() << "the DOOR32 runner is POSIX only";
    ASSERT_NO_FATAL_FAILURE(make_board(board));
    board.remove(kLog);
  }

  DoorRun run_socket(Door32Line line, const std::vector<DoorStep>& steps, bool caller_stays,
                     const std::vector<std::string>& args = {"CHAIN.TXT"},
                     int handle = kDoor32Handle) {
    DoorOptions o;
    o.door32_handle = handle;
    o.dir = board.dir();
    o.args = args;
    o.door32 = line;
    o.steps = steps;
    o.keep_input_open = caller_stays;
    o.timeout_ms = 20000;
    if (have_faketime()) o.frozen_time = kFrozenTime;
    DoorRun r = run_door_faulty(o);
    logged = board.read(kLog);
    board.remove(kLog);
    return r;
  }

  TestBoard board;
  std::string logged;
};

// Every screen (the top ten's four pages, the network screen), a refused
// key, the menu again and out, through both kinds of connection and both
// arguments: the bytes a STDIO caller gets, with the telnet client's own
// commands and Enters in between taken as no keys, IAC IAC as the key 0xFF
// (shown as a space: no lone 0xFF goes out), and nothing on standard output.
TEST_F(Door32, EveryScreenAsOnStdioWithTelnetBytesInBetween) {
  const std::string plain_keys = std::string("y123abcd4x\xff\r_q");
  const std::string telnet_keys = std::string("\xff\xfd\x03\xff\xfb\x1fy") +
                                  std::string("\xff\xfa\x1f\x00\x50\x00\x19\xff\xf0", 9) +
                                  "123abcd4x" + std::string("\xff\xff\r\0_q", 6);
  DoorOptions o;
  o.dir = board.dir();
  o.input = plain_keys;
  if (have_faketime()) o.frozen_time = kFrozenTime;
  const DoorRun stdio = run_door_binary(o);
  const std::string stdio_log = board.read(kLog);
  board.remove(kLog);
  ASSERT_EQ(stdio.exit_status, 0);
  ASSERT_NE(stdio.output.find("Network Statistics"), std::string::npos);
  const std::string farewell = kFarewell + " " + kVersion + "...";
  ASSERT_TRUE(stdio.output.ends_with(farewell + "\x1b[0;37;40m\r\n") ||
              stdio.output.ends_with(farewell + "\r\n"))
      << stdio.output.substr(stdio.output.size() - 100);

  struct Case {
    const char* what;
    Door32Line line;
    std::vector<std::string> args;
    int handle = kDoor32Handle;
  };
  board.write("chain.txt", board.read("CHAIN.TXT"));
  const Case cases[] = {
      {"telnet, chain.txt", Door32Line::tcp, {"CHAIN.TXT"}},
      {"telnet, door32.sys", Door32Line::tcp, {"door32.sys"}},
      {"SSH, chain.txt", Door32Line::socket_pair, {"CHAIN.TXT"}},
      // Past what an fd_set can hold: the door must wait on it all the same.
      {"telnet, handle 1500", Door32Line::tcp, {"CHAIN.TXT"}, 1500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const DoorRun r = run_socket(c.line, {{"", telnet_keys}}, true, c.args, c.handle);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(r.output, spaces_for_iac(stdio.output));
    EXPECT_EQ(r.output.find('\xff'), std::string::npos);
    EXPECT_EQ(r.stdout_output, "");
    EXPECT_EQ(logged, stdio_log);
    // The connection is the host's: the door leaves it open (the pair's end
    // was the door's alone, and closes with it).
    EXPECT_EQ(r.line_ended, c.line == Door32Line::socket_pair);
  }
}

// The caller hangs up at each key wait: the door ends within a second, with
// the closing log entry and status 0. An SSH caller's hang-up closes only
// the host's end of the pair, which the door inherited a copy of.
TEST_F(Door32, HangUpAtEachWaitEndsTheDoorAtOnce) {
  struct Wait {
    const char* what;
    std::vector<DoorStep> steps;
    std::string log;
  };
  const Wait waits[] = {
      {"invitation", {{kInvitation, ""}}, "\r\n"},
      {"menu", {{kInvitation, "y"}, {kPrompt4, ""}}, "\r\n"},
      {"top ten page", {{kInvitation, "y"}, {kPrompt4, "3"}, {kPage, ""}}, kEntry3 + "\r\n"},
  };
  for (Door32Line line : {Door32Line::tcp, Door32Line::socket_pair}) {
    for (const Wait& w : waits) {
      SCOPED_TRACE(std::string(line == Door32Line::tcp ? "telnet, " : "SSH, ") + w.what);
      const DoorRun r = run_socket(line, w.steps, false);
      EXPECT_FALSE(r.timed_out);
      EXPECT_EQ(r.exit_status, 0);
      ASSERT_EQ(r.step_ms.size(), w.steps.size());
      EXPECT_LT(r.ended_ms - r.step_ms.back(), 1000);
      EXPECT_EQ(logged, w.log);
      EXPECT_EQ(r.stdout_output, "");
    }
  }
}

// The host's idle and time rules, as on a terminal: the same words, the
// entry naming the limit and the closing entry, status 0; and then the door
// hangs the caller up, as the host would have.
struct LimitCase {
  const char* what;
  std::string seconds_left;
  std::string end;
  std::string log;
};

void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.what; }

class Door32Limit : public ::testing::TestWithParam<LimitCase> {};

TEST_P(Door32Limit, EndsTheCallAndHangsUp) {
  if (door_is_windows()) GTEST_SKIP() << "the DOOR32 runner is POSIX only";
  if (!have_faketime()) GTEST_SKIP() << "needs faketime";
  const LimitCase& c = GetParam();
  TestBoard board;
  ASSERT_NO_FATAL_FAILURE(make_board(board));
  board.remove(kLog);
  Drop drop;
  drop.seconds_left = c.seconds_left;
  board.write("CHAIN.TXT", TestBoard::drop_file(drop));
  board.write("wwiv.ini", "[WWIV]\nUSER_KEY_TIMEOUT = 30\n");
  DoorOptions o;
  o.dir = board.dir();
  o.door32 = Door32Line::tcp;
  o.steps = {{kInvitation, "y"}};
  o.keep_input_open = true;
  o.clock_speed = 20;
  o.timeout_ms = 20000;
  const DoorRun r = run_door_faulty(o);
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_status, 0);
  // One beep (10 s after the last key), then the end.
  EXPECT_TRUE(r.output.ends_with(kPrompt4 + "\a" + c.end))
      << r.output.substr(r.output.size() - 100);
  EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\a'), 1);
  EXPECT_EQ(board.read(kLog), c.log);
  EXPECT_TRUE(r.line_ended);
  EXPECT_EQ(r.stdout_output, "");
}

INSTANTIATE_TEST_SUITE_P(
    Door32, Door32Limit,
    ::testing::Values(LimitCase{"idle", "", kIdleEnd, kIdleEntry + "\r\n"},
                      LimitCase{"time", "     20.00", kTimeEnd, kTimeEntry + "\r\n"}),
    [](const ::testing::TestParamInfo<LimitCase>& info) { return std::string(info.param.what); });

// A caller who sends nothing but bytes that make no key, as fast as the
// line takes them: the time limit ends the call on time all the same, with
// its words and its log entries. The door's clock runs at its own pace
// here, as the limit's instant is what is asked.
struct FloodCase {
  const char* what;
  std::string first;  // sent once, before the flood
  std::string flood;  // then this, over and over
};

void PrintTo(const FloodCase& c, std::ostream* os) { *os << c.what; }

class Door32Flood : public ::testing::TestWithParam<FloodCase> {};

TEST_P(Door32Flood, EndsAtTheTimeLimit) {
  if (door_is_windows()) GTEST_SKIP() << "the DOOR32 runner is POSIX only";
  const FloodCase& c = GetParam();
  TestBoard board;
  ASSERT_NO_FATAL_FAILURE(make_board(board));
  board.remove(kLog);
  Drop drop;
  drop.seconds_left = "       5.00";
  board.write("CHAIN.TXT", TestBoard::drop_file(drop));
  DoorOptions o;
  o.dir = board.dir();
  o.door32 = Door32Line::tcp;
  o.steps = {{kInvitation, "y" + c.first}};
  o.keep_input_open = true;
  o.flood = c.flood;
  o.flood_bytes = std::size_t{200} << 20;
  o.timeout_ms = 20000;
  const DoorRun r = run_door_faulty(o);
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_TRUE(r.output.ends_with(kPrompt4 + kTimeEnd)) << r.output.substr(r.output.size() - 100);
  EXPECT_EQ(board.read(kLog), kTimeEntry + "\r\n");
  EXPECT_TRUE(r.line_ended);
  // Not before the limit; well before the harness's own (a loaded machine
  // is late, never early).
  EXPECT_GE(r.ended_ms, 4900);
  EXPECT_LT(r.ended_ms, 8000);
  EXPECT_GT(r.flooded, std::size_t{1} << 20) << "the flood never got going";
}

INSTANTIATE_TEST_SUITE_P(
    Door32, Door32Flood,
    ::testing::Values(FloodCase{"NOP", "", "\xff\xf1"}, FloodCase{"NUL", "", std::string(1, '\0')},
                      FloodCase{"OpenSubnegotiation", "\xff\xfa\x18", "VT100 "}),
    [](const ::testing::TestParamInfo<FloodCase>& info) { return std::string(info.param.what); });

// WWIV forks a DOOR32 door into wwivd's session, so that a wwivd started
// from the sysop's shell hands it the sysop's terminal as standard input:
// the door talks to its connection all the same, and leaves that terminal
// as it found it.
TEST_F(Door32, ATerminalOnStandardInputIsNotTheCallers) {
  DoorOptions o;
  o.dir = board.dir();
  o.door32 = Door32Line::tcp;
  o.door32_terminal = true;
  o.steps = {{kInvitation, "n"}};
  o.keep_input_open = true;
  o.timeout_ms = 20000;
  if (have_faketime()) o.frozen_time = kFrozenTime;
  const DoorRun r = run_door_faulty(o);
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_NE(r.output.find(kInvitation + "n\bNo\r\n"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find(kFarewell), std::string::npos);
  EXPECT_EQ(r.stdout_output, "");
  EXPECT_TRUE(r.terminal_restored);
  EXPECT_EQ(board.read(kLog), "\r\n");
}

// Without door32.sys, or with one that names no connection, a socket on
// standard input is no DOOR32 chain: the door runs on its streams as ever.
// door32.sys given as the argument names the file that is missing.
TEST_F(Door32, MissingFilesNamed) {
  DoorOptions o;
  o.dir = board.dir();
  o.args = {"temp/door32.sys"};
  DoorRun r = run_door_binary(o);
  EXPECT_EQ(r.output, "Can't open temp/door32.sys\n");
  EXPECT_EQ(r.exit_status, 1);
  board.make_dir("temp");
  board.write("temp/door32.sys", "0\n6\n38400\n");
  r = run_door_binary(o);
  EXPECT_EQ(r.output, "Can't open temp/CHAIN.TXT\n");
  EXPECT_EQ(r.exit_status, 1);
  // A handle that is no socket of the door's: the streams as they are.
  board.write("door32.sys", "0\n1\n38400\n");
  o.args = {"CHAIN.TXT"};
  o.input = "n";
  r = run_door_binary(o);
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_NE(r.output.find(kFarewell), std::string::npos);
}

// --check run by a caller's chain: which of the two drop files it found,
// the mode the door would take there and why, and the report on the
// caller's connection, line by line as a terminal takes it, ending in a key
// wait; nothing reaches standard output, which is wwivd's log.
TEST_F(Door32, CheckRunByAChainReportsToTheCaller) {
  const std::string ask = "Press a key to go back to the BBS.";
  for (const char* argument : {"CHAIN.TXT", "door32.sys"}) {
    SCOPED_TRACE(argument);
    DoorRun r = run_socket(Door32Line::tcp, {{ask, "x"}}, false, {"--check", argument});
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_status, 0) << r.output;
    EXPECT_EQ(r.stdout_output, "");
    EXPECT_NE(r.output.find("  door32.sys: door32.sys, handle 6\r\n"), std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("  mode: DOOR32, the caller's connection (handle 6): door32.sys "
                            "names the connected socket 6\r\n"),
              std::string::npos);
    EXPECT_NE(r.output.find("  report: run by a DOOR32 chain"), std::string::npos);
    EXPECT_NE(r.output.find("  a caller's run would work: screens 1, 2, 3 and 4 offered\r\n" + ask),
              std::string::npos);
    // The drop file asks for ANSI: the tags are coloured for the caller.
    EXPECT_NE(r.output.find("\x1b[32mOK  \x1b[0m  caller: \"Wanderer\""), std::string::npos);
  }
  // By hand, the handle names nothing of this shell's: the report is the
  // sysop's, on standard output, as ever.
  DoorOptions o;
  o.dir = board.dir();
  o.args = {"--check", "CHAIN.TXT"};
  DoorRun r = run_door_binary(o);
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_NE(r.output.find("door32.sys: door32.sys, handle 6\n"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("mode: standard input and output as they are"), std::string::npos);
  EXPECT_EQ(r.output.find(ask), std::string::npos);
}

// --check run by a STDIO chain: the terminal WWIV's forkpty made, whose
// session the check leads. The report reaches the caller through a relay
// that stops reading the moment the check exits, as WWIV's does, and the
// check waits for a key first.
TEST_F(Door32, CheckRunByAStdioChainWaitsForTheCaller) {
  const std::string ask = "Press a key to go back to the BBS.";
  board.remove("door32.sys");
  DoorOptions o;
  o.dir = board.dir();
  o.args = {"--check", "CHAIN.TXT"};
  o.pty = true;
  o.byte_pump = true;
  o.steps = {{ask, "x"}};
  o.timeout_ms = 20000;
  const DoorRun r = run_door_faulty(o);
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_status, 0) << r.output;
  EXPECT_NE(r.output.find("door32.sys: door32.sys not found (nor DOOR32.SYS) beside the drop "
                          "file"),
            std::string::npos)
      << r.output;
  EXPECT_NE(r.output.find("mode: STDIO, the caller on standard input and output: standard input "
                          "is the terminal of a session the door leads, as WWIV starts a STDIO "
                          "chain\r\n"),
            std::string::npos);
  EXPECT_NE(r.output.find("report: run by a STDIO chain"), std::string::npos);
  EXPECT_NE(r.output.find("a caller's run would work: screens 1, 2, 3 and 4 offered\r\n" + ask),
            std::string::npos);
  // The drop file asks for ANSI: the tags are coloured as on a terminal.
  EXPECT_NE(r.output.find("\x1b[32mOK  \x1b[0m  caller: \"Wanderer\""), std::string::npos);
}

// A key typed while the host was still starting the door (the terminal
// still cooked) answers the first question.
TEST(TypeAhead, KeyTypedBeforeTheDoorStartsIsRead) {
  if (door_is_windows()) GTEST_SKIP() << "ptys are POSIX only";
  TestBoard board;
  board.write_minimal();
  DoorOptions o;
  o.dir = board.dir();
  o.pty = true;
  o.type_ahead = "n";
  o.timeout_ms = 10000;
  const DoorRun r = run_door_faulty(o);
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_NE(r.output.find(kInvitation + "n\bNo\r\n"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find(kFarewell), std::string::npos);
}

}  // namespace
