// The door's run from start to farewell, driven through a pipe and a pty.
#include <gtest/gtest.h>

#include <string>

#include "support/board.h"
#include "support/door_runner.h"
#include "vethrask_version.h"

namespace {

// Each test builds a board in a folder of its own, feeds the door a fixed string of keys, and
// compares the bytes that come back with text assembled from the constants below. Most runs go
// through run(), which pins the clock so that greeting and dates can be written out in advance.
// The pty tests fill in DoorOptions themselves, because they wait for a prompt before each key.
// The sysop log is read after the run, as it holds the viewed screens and the closing line break.
const std::string kBannerPlain =
    "                              WWIV Vethrask " + std::string(kVersion) +
    "\r\n"
    "                  Caller & network statistics for WWIV boards\r\n"
    "               Free software - share it with every sysop you know\r\n";

// Greeting of the minimal board at 10:30 UTC on 22 December 2026, whose
// clock-seeded draw picks the "loud scream" entrance message.
const std::string kMinimalBoardTime = "2026-12-22 10:30:00";
const std::string kGreetingPlain =
    "\r\n"
    "A loud scream eminates from within Test BBS...\r\n"
    "\r\n"
    "Good morning, Wanderer, it's 10:30 am.\r\n"
    "You are the 5th caller today.\r\n"
    "You are the 1234th person to visit to date.\r\n"
    "\r\n";
const std::string kInvitation = "Would you care to view any of the extended information screens? ";
const std::string kMenu3 =
    "\r\n"
    "[1] Today's Statistics\r\n"
    "[2] Past 30 Day's Statistics\r\n"
    "[3] Top Ten Users Statistics\r\n"
    "\r\n";
const std::string kPrompt3 = "Which option [1-3,Q]: ";
const std::string kFarewell = "Thank you for using Vethrask " + std::string(kVersion) + "...\r\n";
// The literal is split after each \x03 because a hex escape takes in all the hex digits that
// follow: "\x031" would be the single byte 0x31. An entry opens with its own line break and has
// none at the end, so entries can be joined directly and the run's last "\r\n" closes them.
const std::string kLogToday =
    "\r\n   \x03"
    "1Vethrask\x03"
    "2: \x03"
    "5viewed Today's Statistics";

// Switches colour off and leaves the other fields at their defaults; a bare write_minimal() gives
// the coloured run.
Drop plain() {
  Drop d;
  d.ansi = "0";
  return d;
}

// The keys are all the input there is: once they are used up the door meets end of input, which
// EndOfInputEndsTheRunNormally relies on.
DoorRun run(const TestBoard& board, const std::string& keys) {
  DoorOptions o;
  o.dir = board.dir();
  o.input = keys;
  o.frozen_time = kMinimalBoardTime;
  return run_door_binary(o);
}

class Spine : public ::testing::Test {
 protected:
  // A skip in SetUp also keeps the test body from running. Without the pinned clock neither the
  // greeting nor the date in the statistics title could match.
  void SetUp() override {
    if (!have_faketime()) GTEST_SKIP() << "faketime is not installed";
  }
  // googletest builds a new fixture object for each test, so no log or removed file carries over
  // from one test to the next.
  TestBoard board;
};

// A plain TEST, since none of these messages depends on the clock and they can be checked without
// faketime.
TEST(Arguments, UsageAndUnopenableDropFile) {
  TestBoard board;
  board.write_minimal();
  std::string door = door_argument_zero();
  // No argument and two arguments are both refused; exactly one is needed to get as far as opening
  // the file.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, std::vector<std::string>{"CHAIN.TXT", "CHAIN.TXT"}}) {
    DoorOptions o;
    o.dir = board.dir();
    o.args = args;
    DoorRun r = run_door_binary(o);
    EXPECT_EQ(r.output, "Useage: " + door + " [path to BBS drop file]\n");
    EXPECT_EQ(r.exit_status, 1);
  }
  DoorOptions o;
  o.dir = board.dir();
  o.args = {"NO/SUCH.TXT"};
  DoorRun r = run_door_binary(o);
  // The whole output is compared, so this also shows that the banner does not come first.
  EXPECT_EQ(r.output, "Can't open NO/SUCH.TXT\n");
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_FALSE(board.exists("gfiles/SYSOP.LOG"));
  // The name comes from the chain's command line: its controls are shown.
  o.args = {"NO/\x1b[2JSUCH\x07.TXT"};
  r = run_door_binary(o);
  // Only the control bytes change: ESC becomes '?' while the "[2J" after it stays as ordinary
  // text, and BEL becomes '?'.
  EXPECT_EQ(r.output, "Can't open NO/?[2JSUCH?.TXT\n");
  EXPECT_EQ(r.exit_status, 1);
}

TEST_F(Spine, WholeRunPlain) {
  board.write_minimal(plain());
  DoorRun r = run(board, "y1q");
  EXPECT_EQ(r.exit_status, 0);
  // The 5 and the 1234 are the same figures the greeting gives as 5th and 1234th.
  std::string today =
      "\r\n"
      "  -[ Test BBS Statistics for 12/22/26 ]-\r\n"
      "\r\n"
      "WWIV version    : 0.00\r\n"
      "Active Today    :  0:00  (0.00%)\r\n"
      "Messages Today  : 0\r\n"
      "E-Mail Today    : 0\r\n"
      "Feedback Today  : 0\r\n"
      "Uploads Today   : 0\r\n"
      "Calls Today     : 5\r\n"
      "Last Date Active: \r\n"
      "GFiles Updated  : \r\n"
      "Calls to Date   : 1234\r\n"
      "Total Users     : 0\r\n"
      "Max. User Slots : 0\r\n"
      "\r\n";
  // At the invitation the door echoes the key, steps back over it and writes the whole word, hence
  // "y\bYes". After a screen the prompt returns without the menu being listed again.
  EXPECT_EQ(r.output, kBannerPlain + kGreetingPlain + kInvitation + "y\bYes\r\n" + kMenu3 +
                          kPrompt3 + "1\r\n" + today + "\r\n" + kPrompt3 + "q\r\n" + kFarewell);
  EXPECT_EQ(board.read("gfiles/SYSOP.LOG"), kLogToday + "\r\n");
}

TEST_F(Spine, WholeRunInColour) {
  board.write_minimal();
  DoorRun r = run(board, "n");
  EXPECT_EQ(r.exit_status, 0);
  // The farewell is spelt out instead of using kFarewell because the colour reset falls between
  // its dots and the line end.
  EXPECT_EQ(
      r.output,
      "\x1b[0;1;37;40m                              WWIV Vethrask " + std::string(kVersion) +
          "\r\n"
          "\x1b[0;1;36;40m                  Caller & network statistics for WWIV boards\r\n"
          "\x1b[0;1;36;40m               Free software - share it with every sysop you know\r\n"
          "\r\n"
          "\x1b[0;1;31;40mA loud scream eminates from within Test BBS...\r\n"
          "\r\n"
          "\x1b[0;1;32;40mGood morning, Wanderer, it's 10:30 am.\r\n"
          "\x1b[0;1;33;40mYou are the \x1b[0;1;36;40m5th\x1b[0;1;33;40m caller today.\r\n"
          "\x1b[0;1;32;40mYou are the \x1b[0;1;37;40m1234th\x1b[0;1;32;40m person to visit to "
          "date.\r\n"
          "\r\n"
          "\x1b[0;32;40m" +
          kInvitation +
          "n\bNo\r\n"
          "\x1b[0;5;1;31;40mThank you for using Vethrask " +
          kVersion + "...\x1b[0;37;40m\r\n");
  // Declining adds the closing line break alone.
  EXPECT_EQ(board.read("gfiles/SYSOP.LOG"), "\r\n");
}

TEST_F(Spine, MenuKeys) {
  // The first x is spent on the invitation, which refuses it and asks again; the keys from 5 on go
  // to the menu.
  board.write_minimal(plain());
  // 5, x and a code above 127 are refused without a blank line; _ folds to
  // ?, which lists the menu again; 4 without a network node does nothing.
  DoorRun r = run(board, "xy5x\xE9_4Q");
  EXPECT_EQ(r.exit_status, 0);
  std::string menu_part = kInvitation + "x\r\n" + kInvitation + "y\bYes\r\n" + kMenu3 + kPrompt3 +
                          "5\r\n" + kPrompt3 + "x\r\n" + kPrompt3 + "\xE9\r\n" + kPrompt3 +
                          "_\r\n" + kMenu3 + kPrompt3 + "4\r\n\r\n" + kPrompt3 + "Q\r\n" +
                          kFarewell;
  EXPECT_EQ(r.output, kBannerPlain + kGreetingPlain + menu_part);
  // None of these keys opened a screen, so the log gets the closing line break and no entry.
  EXPECT_EQ(board.read("gfiles/SYSOP.LOG"), "\r\n");
}

TEST_F(Spine, EndOfInputEndsTheRunNormally) {
  board.write_minimal(plain());
  // At the invitation: No. At the menu: Q. Either way the farewell and the
  // final log entry follow.
  DoorRun at_invitation = run(board, "");
  EXPECT_EQ(at_invitation.exit_status, 0);
  // With no key to echo, the line break follows the invitation directly, unlike the "n\bNo" of a
  // typed answer.
  EXPECT_EQ(at_invitation.output, kBannerPlain + kGreetingPlain + kInvitation + "\r\n" + kFarewell);
  DoorRun at_menu = run(board, "y1");
  EXPECT_EQ(at_menu.exit_status, 0);
  EXPECT_FALSE(at_menu.timed_out);
  std::string tail = kPrompt3 + "\r\n" + kFarewell;
  // Guards the subtraction below, which would wrap around on an output shorter than the tail.
  ASSERT_GE(at_menu.output.size(), tail.size());
  EXPECT_EQ(at_menu.output.substr(at_menu.output.size() - tail.size()), tail);
  // Both runs used the same board, so the log adds up: "\r\n" from the first, then the entry and
  // its closing line break from the second.
  EXPECT_EQ(board.read("gfiles/SYSOP.LOG"), "\r\n" + kLogToday + "\r\n");
}

TEST_F(Spine, MissingRecords) {
  board.write_minimal(plain());
  board.remove("data/STATUS.DAT");
  DoorRun no_status = run(board, "y");
  EXPECT_EQ(no_status.output, kBannerPlain + "data/STATUS.DAT not found!  Program Aborted!\r\n");
  // An abort over a missing record file exits with 0, whereas a drop file that can't be opened
  // gives 1.
  EXPECT_EQ(no_status.exit_status, 0);
  // STATUS.DAT is still missing here, so the message naming CONFIG.DAT shows that the
  // configuration is looked for first.
  board.remove("CONFIG.DAT");
  DoorRun no_config = run(board, "y");
  EXPECT_EQ(no_config.output, kBannerPlain + "CONFIG.DAT not found!  Program Aborted!\r\n");
  EXPECT_EQ(no_config.exit_status, 0);
  // A directory in place of a record file counts as missing.
  board.make_dir("CONFIG.DAT");
  EXPECT_EQ(run(board, "y").output, kBannerPlain + "CONFIG.DAT not found!  Program Aborted!\r\n");
  // Checked after all the aborted runs: none of them wrote even the closing line break.
  EXPECT_FALSE(board.exists("gfiles/SYSOP.LOG"));
}

TEST_F(Spine, SysopLogRules) {
  // Of the four combinations, only a co-sysop who is not remote goes unlogged.
  struct Case {
    const char* cosysop;
    const char* remote;
    bool written;
  } cases[] = {{"1", "0", false}, {"1", "1", true}, {"0", "0", true}, {"0", "1", true}};
  for (const Case& c : cases) {
    TestBoard b;
    Drop d = plain();
    d.cosysop = c.cosysop;
    d.remote = c.remote;
    b.write_minimal(d);
    // Earlier content shows that the door appends, and that an unlogged run leaves the file
    // exactly as it was.
    b.write("gfiles/SYSOP.LOG", "earlier\r\n");
    // Viewing the same screen twice must give two entries, not one.
    run(b, "y11q");
    std::string want = "earlier\r\n";
    if (c.written) {
      want += kLogToday;
      want += kLogToday;
      want += "\r\n";
    }
    EXPECT_EQ(b.read("gfiles/SYSOP.LOG"), want) << c.cosysop << c.remote;
  }
  // No log folder: the entries are lost quietly and the run goes on.
  TestBoard b;
  Drop d = plain();
  // This folder is never created on the board.
  d.gfiles_dir = "nowhere/";
  b.write_minimal(d);
  DoorRun r = run(b, "y1q");
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_NE(r.output.find(kFarewell), std::string::npos);
}

TEST_F(Spine, LinuxDropFileWithLineFeeds) {
  Drop d = plain();
  d.line_end = "\n";
  board.write_minimal(d);
  DoorRun r = run(board, "y1q");
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.output.substr(0, kBannerPlain.size()), kBannerPlain);
  // The log folder is named in the drop file, so an entry in the usual place shows that line was
  // read correctly without its CR.
  EXPECT_EQ(board.read("gfiles/SYSOP.LOG"), kLogToday + "\r\n");
}

TEST_F(Spine, OnAPseudoTerminal) {
  if (door_is_windows()) GTEST_SKIP() << "a pty and stty are POSIX only";
  board.write_minimal(plain());
  // Each step pairs a text to wait for with the keys to send then, so a key is not typed before
  // the door has asked for it.
  DoorOptions o;
  o.dir = board.dir();
  o.pty = true;
  o.frozen_time = kMinimalBoardTime;
  // Enter must reach the door as CR (13), which the menu refuses.
  o.steps = {{kInvitation, "y"}, {kPrompt3, "\r"}, {kPrompt3 + "\r\r\n" + kPrompt3, "q"}};
  // The shell prints the terminal's settings after the door ends.
  o.command = {"/bin/sh", "-c", std::string(door_binary()) + " CHAIN.TXT; stty -a"};
  DoorRun r = run_door_binary(o);
  // This is the status of stty, the last command the shell runs.
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_FALSE(r.timed_out);
  // Every key echoed exactly once, by the door, and no output translation
  // (a cooked pty would turn each \r\n into \r\r\n).
  std::string expected = kBannerPlain + kGreetingPlain + kInvitation + "y\bYes\r\n" + kMenu3 +
                         kPrompt3 + "\r\r\n" + kPrompt3 + "q\r\n" + kFarewell;
  // Must hold before the settings are cut out below, since substr throws when its start lies past
  // the end.
  ASSERT_GE(r.output.size(), expected.size());
  EXPECT_EQ(r.output.substr(0, expected.size()), expected);
  // Cooked mode is back once the door has gone.
  std::string settings = r.output.substr(expected.size());
  // stty puts a '-' before a setting that is off, so the leading blank tells " icanon" from
  // "-icanon". The blank after echo keeps echoe and echok from matching.
  EXPECT_NE(settings.find(" icanon"), std::string::npos) << settings;
  EXPECT_NE(settings.find(" echo "), std::string::npos) << settings;
  EXPECT_NE(settings.find(" icrnl"), std::string::npos) << settings;
  // No leading blank here, because opost may begin a line; the next check rules out "-opost"
  // instead.
  EXPECT_NE(settings.find("opost"), std::string::npos) << settings;
  EXPECT_EQ(settings.find("-opost"), std::string::npos) << settings;
  EXPECT_EQ(settings.find("-icanon"), std::string::npos) << settings;
}

TEST_F(Spine, HangUpOnAPseudoTerminal) {
  if (door_is_windows()) GTEST_SKIP() << "a pty hang-up is POSIX only";
  board.write_minimal(plain());
  DoorOptions o;
  o.dir = board.dir();
  o.pty = true;
  o.frozen_time = kMinimalBoardTime;
  // The last step sends nothing: it waits for the final line of the statistics, so the hang-up
  // comes once the screen has been shown.
  o.steps = {{kInvitation, "y"}, {kPrompt3, "1"}, {"Max. User Slots", ""}};
  o.hang_up_at_end = true;
  DoorRun r = run_door_binary(o);
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_status, 0);
  // The hang-up reads as Q: the run ends normally, final entry included.
  EXPECT_EQ(board.read("gfiles/SYSOP.LOG"), kLogToday + "\r\n");
}

}  // namespace
