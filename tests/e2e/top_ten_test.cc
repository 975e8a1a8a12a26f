// The top ten users screen, run through the real door on small USER.LST files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/board.h"
#include "support/door_runner.h"
#include "support/menu_screen.h"

namespace {

// What one user record holds; every field at the offset of USER.LST.
struct User {
  std::string name;
  // The tests fill a User by position, so the order of these fields matters. The three mail counts
  // are ranked as one sum: 1, 2 and 3 give MORGRATH 6 in the e-mail column.
  uint16_t posts = 0, mail1 = 0, mail2 = 0, mail3 = 0;
  uint16_t up_files = 0, down_files = 0, calls = 0;
  // Signed, so that a test can store a negative count; record() writes the same bits, and -5 goes
  // out as FF FF FF FB in some byte order.
  int32_t up_kb = 0, down_kb = 0;
  // The screen shows whole minutes, rounded down: 6000 seconds are 100, and 119.9 are 1.
  float seconds_online = 0;
  bool inactive = false;
};

Bytes record(const User& u) {
  Bytes r(1024);
  r.text(0, u.name)
      .u8(576, u.inactive ? 1 : 0)
      .u16(694, u.posts)
      .u16(696, u.mail1)
      .u16(698, u.mail2)
      .u16(714, u.up_files)
      .u16(716, u.down_files)
      .u16(720, u.calls)
      .u16(722, u.mail3)
      .u32(788, static_cast<uint32_t>(u.up_kb))
      .u32(792, static_cast<uint32_t>(u.down_kb))
      .f32(876, u.seconds_online);
  return r;
}

// Record 0 (never a user) followed by the given users.
Bytes user_file(const std::vector<User>& users) {
  // This first record takes position 0, so users[0] lands in record 1 and is shown as "#1".
  Bytes file(1024);
  for (const User& u : users) file.append(record(u));
  return file;
}

// A board with the given user count in STATUS.DAT but no USER.LST. A test writes that file itself
// before run(), or leaves it out to see the door miss it.
struct Fixture {
  TestBoard board;
  explicit Fixture(uint16_t total_users, const std::string& ansi = "1") {
    Drop drop;
    drop.ansi = ansi;
    board.write_minimal(drop);
    board.write("data/STATUS.DAT", TestBoard::minimal_status().u16(71, total_users));
  }
  // The default keys answer the opening question, pick screen 3, give one key to each of its four
  // pages and leave the menu with q.
  DoorRun run(const std::string& keys = "y3abcdq") {
    DoorOptions o;
    o.dir = board.dir();
    o.input = keys;
    return run_door_binary(o);
  }
};

// The expected screen, drawn from the lists as a caller reads them.
struct Colors {
  std::string c2, c6, c10, c11, c14;
};
// Each code starts with 0, a reset, so the bold of one colour cannot carry over into the next.
const Colors kAnsi = {"\x1b[0;32;40m", "\x1b[0;36;40m", "\x1b[0;1;32;40m", "\x1b[0;1;33;40m",
                      "\x1b[0;1;36;40m"};
// Empty strings let the same drawing code give the screen without colour.
const Colors kPlain = {};

using Place = std::pair<std::string, long>;
using Column = std::vector<Place>;  // the places taken; the rest are nobody's

// Text already at the width comes back whole, never cut. The test also keeps the unsigned width -
// s.size() from wrapping round to a huge count.
std::string pad_right(const std::string& s, std::size_t width) {
  return s.size() >= width ? s : s + std::string(width - s.size(), ' ');
}
std::string pad_left(const std::string& s, std::size_t width) {
  return s.size() >= width ? s : std::string(width - s.size(), ' ') + s;
}

// Draws one page. It has ten rows however short the lists are, and the key pressed is echoed right
// behind the prompt.
std::string page(const Colors& c, const std::string& header, const Column& left,
                 const Column& right, char key) {
  std::string out = c.c2 + header + "\r\n" + "\r\n";
  for (std::size_t i = 0; i < 10; ++i) {
    Place l = i < left.size() ? left[i] : Place{">NOBODY<", 0};
    Place r = i < right.size() ? right[i] : Place{">NOBODY<", 0};
    // A normal row is 31 + 1 + 7 + 1 + 31 + 1 + 7 = 79 columns. A longer label is not cut here, so
    // it pushes the rest of its row to the right.
    out += c.c11 + pad_right(l.first, 31) + " " + c.c10 + pad_left(std::to_string(l.second), 7) +
           " " + c.c11 + pad_right(r.first, 31) + " " + c.c10 +
           pad_left(std::to_string(r.second), 7) + "\r\n";
  }
  out += "\r\n" + c.c6 + "Hit a key to continue" + key + "\r\n\r\n";
  return out;
}

// Titles right-aligned in 28/39, 28/42, 32/38 and 34/38 columns.
const std::string kHeader1 =
    std::string(13, ' ') + "Top Ten Posters" + std::string(22, ' ') + "Top Ten E-Mailers";
const std::string kHeader2 =
    std::string(13, ' ') + "Top Ten Callers" + std::string(23, ' ') + "Top Ten Time Online";
// 7 blanks and 25 characters end the left title at column 32; 16 and 22 give the right one its 38.
const std::string kHeader3 = std::string(7, ' ') + "Top Ten Uploaders (Files)" +
                             std::string(16, ' ') + "Top Ten Uploaders (KB)";
const std::string kHeader4 = std::string(7, ' ') + "Top Ten Downloaders (Files)" +
                             std::string(14, ' ') + "Top Ten Downloaders (KB)";

// Lists go in pairs, left and right, page by page: posts, mail, calls, minutes, files up, KB up,
// files down, KB down. Nothing checks the sizes, so callers must pass eight lists and at least
// four keys.
std::string screen(const Colors& c, const std::vector<Column>& lists, const std::string& keys) {
  std::string out =
      c.c6 + "Gathering/Tabulating data...please standby..." + c.c14 + "data tabulated\r\n\r\n";
  out += page(c, kHeader1, lists[0], lists[1], keys[0]);
  out += page(c, kHeader2, lists[2], lists[3], keys[1]);
  out += page(c, kHeader3, lists[4], lists[5], keys[2]);
  out += page(c, kHeader4, lists[6], lists[7], keys[3]);
  return out;
}

const std::vector<Column> kNobodyAnywhere(8);

// WANDERER's figures beat the others in every list, so the door would show at once if it ranked an
// inactive user. The record still takes position 2, which makes ZED #3.
std::vector<User> three_users() {
  User morgrath{"MORGRATH", 10, 1, 2, 3, 3, 7, 50, 300, 700, 6000.0f};
  User sleeper{"WANDERER", 900, 900, 900, 900, 900, 900, 900, 90000, 90000, 90000.0f, true};
  // Ties MORGRATH on posts, has no mail, a negative upload count and
  // 119.9 seconds on line (1 minute).
  User zed{"ZED", 10, 0, 0, 0, 0, 1, 60, -5, 100, 119.9f};
  return {morgrath, sleeper, zed};
}

const std::vector<Column> kThreeUsersLists = {
    {{"MORGRATH #1", 10}, {"ZED #3", 10}},  // the earlier user stays above
    {{"MORGRATH #1", 6}},                   // ZED's 0 stays out
    {{"ZED #3", 60}, {"MORGRATH #1", 50}},
    {{"MORGRATH #1", 100}, {"ZED #3", 1}},
    {{"MORGRATH #1", 3}},
    {{"MORGRATH #1", 300}},  // -5 KB never enters
    {{"MORGRATH #1", 7}, {"ZED #3", 1}},
    {{"MORGRATH #1", 700}, {"ZED #3", 100}},
};

TEST(TopTenScreen, WholeScreenInColourAndPlain) {
  for (bool colour : {true, false}) {
    // The count is 2 although the file holds three records, since only the active ones are
    // counted.
    Fixture f(2, colour ? "1" : "0");
    f.board.write("data/USER.LST", user_file(three_users()));
    DoorRun run = f.run("y3abcdq");
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(menu_screen(run.output, '3'),
              screen(colour ? kAnsi : kPlain, kThreeUsersLists, "abcd"))
        << (colour ? "colour" : "plain");
    if (!colour) {
      // Searches the whole run, not just this screen, for a stray escape.
      EXPECT_EQ(run.output.find('\x1b'), std::string::npos);
    }
  }
}

TEST(TopTenScreen, NobodyRankedWhenNoActiveWholeUser) {
  User active{"ACTIVE", 5, 5, 5, 5, 5, 5, 5, 5, 5, 600.0f};
  User asleep = active;
  asleep.inactive = true;
  struct Case {
    const char* what;
    Bytes file;
  } cases[] = {
      {"empty file", Bytes()},
      {"shorter than a record", Bytes(700).u16(694, 40)},
      {"record 0 alone, however full", Bytes(1024).text(0, "ZERO").u16(694, 40).u16(720, 9)},
      {"inactive users only", user_file({asleep, asleep, asleep})},
      {"an active user cut short", Bytes(1024).append(Bytes(1023).text(0, "CUT").u16(694, 9))},
  };
  for (const Case& c : cases) {
    // A count of 100 is far above what these files hold, so the empty lists cannot come from the
    // scan stopping early.
    Fixture f(100);
    f.board.write("data/USER.LST", c.file);
    DoorRun run = f.run();
    EXPECT_EQ(run.exit_status, 0) << c.what;
    EXPECT_EQ(menu_screen(run.output, '3'), screen(kAnsi, kNobodyAnywhere, "abcd")) << c.what;
  }
}

// Inactive records are passed over without counting; the scan stops once
// more active users than total_users have been taken; user numbers are
// record positions, inactive records included; a partial record never ranks.
TEST(TopTenScreen, ScanStopsPastTotalUsersCountingOnlyActiveRecords) {
  // Sets posts alone. The other seven lists must then stay empty, as a zero never takes a place.
  auto poster = [](const std::string& name, uint16_t posts, bool inactive = false) {
    User u;
    u.name = name;
    u.posts = posts;
    u.inactive = inactive;
    return u;
  };
  // Posts rise with position among the active users, so each further one scanned becomes the new
  // head of the list and shows how far the scan went.
  std::vector<User> users = {
      poster("ASLEEP", 50, true),     poster("FIRST", 10),  poster("ALSO ASLEEP", 60, true),
      poster("ASLEEP TOO", 70, true), poster("SECOND", 20), poster("THIRD", 30),
      poster("PAST THE COUNT", 40),
  };
  // A count of n lets n + 1 active users in: 1 gives FIRST and SECOND. With 4 the file runs out
  // after four, so the scan gets as far as the partial record.
  struct Case {
    uint16_t total_users;
    Column posters;
  } cases[] = {
      {0, {{"FIRST #2", 10}}},
      {1, {{"SECOND #5", 20}, {"FIRST #2", 10}}},
      {2, {{"THIRD #6", 30}, {"SECOND #5", 20}, {"FIRST #2", 10}}},
      {4, {{"PAST THE COUNT #7", 40}, {"THIRD #6", 30}, {"SECOND #5", 20}, {"FIRST #2", 10}}},
  };
  for (const Case& c : cases) {
    Fixture f(c.total_users);
    Bytes file = user_file(users);
    // 1000 of 1024 bytes; its 99 posts would head the list if it were ranked.
    file.append(Bytes(1000).text(0, "PARTIAL").u16(694, 99));
    f.board.write("data/USER.LST", file);
    std::vector<Column> lists(8);
    lists[0] = c.posters;
    DoorRun run = f.run();
    EXPECT_EQ(menu_screen(run.output, '3'), screen(kAnsi, lists, "abcd")) << c.total_users;
  }
}

TEST(TopTenScreen, ElevenTiedUsersKeepFileOrderAndLongNamesPushTheRow) {
  std::vector<User> users;
  for (int i = 0; i < 11; ++i) {
    User u;
    u.name = "TIED " + std::to_string(i + 1);
    u.calls = 500;
    users.push_back(u);
  }
  // Longer than the 31 columns of a label; cut only at 80 characters.
  User wordy;
  wordy.name = std::string(85, 'W');
  wordy.calls = 600;
  // One KB is enough to head the last list, which tries the long label in a right-hand column too;
  // the calls list tries it on the left.
  wordy.down_kb = 1;
  users.push_back(wordy);
  Fixture f(100);
  f.board.write("data/USER.LST", user_file(users));
  DoorRun run = f.run();
  std::vector<Column> lists(8);
  // The cut at 80 characters falls on the finished label, so the " #12" is lost with the last five
  // W's.
  lists[2].push_back({std::string(80, 'W'), 600});
  // The long name takes the first of ten places, so nine tied users fit and TIED 10 and TIED 11
  // drop out.
  for (int i = 1; i <= 9; ++i)
    lists[2].push_back({"TIED " + std::to_string(i) + " #" + std::to_string(i), 500});
  lists[7].push_back({std::string(80, 'W'), 1});
  EXPECT_EQ(menu_screen(run.output, '3'), screen(kAnsi, lists, "abcd"));
}

TEST(TopTenScreen, MissingUserFileEndsTheRunAtOnce) {
  Fixture f(5);
  DoorRun run = f.run("y3abcdq");
  EXPECT_EQ(run.exit_status, 0);
  const std::string tail = "Which option [1-3,Q]: 3\r\ndata/USER.LST not found.\r\n";
  // Must stop the test here: with a shorter output the subtraction below would wrap and substr
  // would throw.
  ASSERT_GE(run.output.size(), tail.size());
  EXPECT_EQ(run.output.substr(run.output.size() - tail.size()), tail);
  // The run ends at the message, without going back to the menu and its farewell.
  EXPECT_EQ(run.output.find("Thank you for using"), std::string::npos);
}

// A caller who hangs up at the first page: the pages finish without echoes
// and the menu takes the end of input as Q.
TEST(TopTenScreen, EndOfInputFinishesThePagesAndTheRun) {
  Fixture f(2);
  f.board.write("data/USER.LST", user_file(three_users()));
  DoorRun run = f.run("y3");
  EXPECT_FALSE(run.timed_out);
  EXPECT_EQ(run.exit_status, 0);
  // page() always adds a key, so "_" stands in for each and the loop takes it out again.
  // "continue" has 8 characters, hence at + 8.
  std::string want = screen(kAnsi, kThreeUsersLists, "____");
  for (std::size_t at; (at = want.find("continue_")) != std::string::npos;) want.erase(at + 8, 1);
  // The text sought is 7 bytes long, so start + 7 is the first byte of the screen.
  std::size_t start = run.output.find("Q]: 3\r\n");
  ASSERT_NE(start, std::string::npos);
  EXPECT_EQ(run.output.substr(start + 7, want.size()), want);
  EXPECT_NE(run.output.find("Thank you for using Vethrask", start + 7 + want.size()),
            std::string::npos);
}

// The widest row a caller sees on the sample board's screens, in columns,
// colour codes left out.
std::size_t widest_row(const std::string& output) {
  std::size_t widest = 0, column = 0;
  for (std::size_t i = 0; i < output.size(); ++i) {
    if (output[i] == '\x1b' && i + 1 < output.size() && output[i + 1] == '[') {
      // Steps over ESC and "[", then on to the final byte, such as the m of a colour code; the for
      // loop's own ++i passes that one.
      i += 2;
      while (i < output.size() && !(output[i] >= '@' && output[i] <= '~')) ++i;
    } else if (output[i] == '\r' || output[i] == '\n') {
      column = 0;
    } else if (output[i] == '\b') {
      // The column is unsigned, so a backspace at the left edge must leave it at 0.
      column -= column > 0 ? 1 : 0;
    } else {
      widest = std::max(widest, ++column);
    }
  }
  return widest;
}

// make demo's board fits an 80-column terminal on every screen; the tests'
// boards keep the long name that pushes a top-ten row to 81 columns.
TEST(TopTenScreen, SampleBoardFitsEightyColumnsUnlessItHasTheLongName) {
  for (const std::string options : {"", "--long-name"}) {
    SCOPED_TRACE(options);
    TestBoard board;
    const std::string command = std::string(make_board_binary()) + " " + board.dir() + " --now " +
                                std::to_string(kFrozenSeconds) + " " + options + " >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    DoorOptions o;
    o.dir = board.dir();
    o.input = "y123abcd4q";
    DoorRun run = run_door_binary(o);
    EXPECT_EQ(run.exit_status, 0);
    // Proves that the run got as far as the network screen; a run cut short could otherwise pass
    // as narrow.
    EXPECT_NE(run.output.find("Network Statistics for"), std::string::npos);
    if (options.empty()) {
      EXPECT_LE(widest_row(run.output), 80u);
    } else {
      // Also shows that widest_row() does notice a row that is too wide.
      EXPECT_GT(widest_row(run.output), 80u);
    }
  }
}

}  // namespace
