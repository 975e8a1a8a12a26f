// The past 30 days screen, run through the real door on small ZLOG.DAT files.
#include <gtest/gtest.h>

#include <string>

#include "support/board.h"
#include "support/door_runner.h"
#include "support/menu_screen.h"

namespace {

// Counts for one record of ZLOG.DAT. The date alone decides whether the record is empty, so an
// empty one may still carry counts.
struct Day {
  std::string date;  // fewer than 2 characters: an empty record
  uint16_t minutes = 0, calls = 0, posts = 0, email = 0, feedback = 0, uploads = 0;
};

// Packs a record into its 21 bytes: the date from offset 0, then six 16-bit numbers from offset 9,
// minutes before calls although the screen shows calls first. A nine-character date fills its
// field and leaves no room for a terminator.
Bytes day(const Day& d) {
  Bytes r(21);
  return r.text(0, d.date)
      .u16(9, d.minutes)
      .u16(11, d.calls)
      .u16(13, d.posts)
      .u16(15, d.email)
      .u16(17, d.feedback)
      .u16(19, d.uploads);
}

// Runs the door on a fresh board and returns just what screen 2 printed. A null zlog writes no
// ZLOG.DAT; an empty one writes a file of 0 bytes.
std::string show_history(const Bytes* zlog, const std::string& ansi = "1") {
  TestBoard board;
  Drop drop;
  drop.ansi = ansi;
  board.write_minimal(drop);
  if (zlog != nullptr) board.write("data/ZLOG.DAT", *zlog);
  DoorOptions o;
  o.dir = board.dir();
  o.input = "y2q";
  DoorRun run = run_door_binary(o);
  EXPECT_EQ(run.exit_status, 0);
  return menu_screen(run.output, '2');
}

// The title takes c14 and each column line c6; pass both empty for a caller without colour.
std::string heading(const std::string& c6, const std::string& c14) {
  return "\r\n" + c14 + " -[ Past 30 Days Activity for Test BBS ]-\r\n" + "\r\n" + c6 +
         "  Date      Total  System Activity  Message/Mail Statistics  Files\r\n" + c6 +
         "            Calls  (HH:MM) %Active   Posts   EMail   Fback   U/L'd\r\n" + c6 +
         "  ~~~~      ~~~~~  ~~~~~~~ ~~~~~~~   ~~~~~   ~~~~~   ~~~~~   ~~~~~\r\n";
}

const std::string kC6 = "\x1b[0;36;40m";
const std::string kC14 = "\x1b[0;1;36;40m";

TEST(HistoryScreen, WholeScreenInColourAndPlain) {
  Bytes zlog = day({"", 500, 9, 9, 9, 9, 9});  // empty before the first day
  zlog.append(day({"12/21/26", 65, 42, 3, 2, 1, 0}));
  zlog.append(day({"x", 1, 1, 1, 1, 1, 1}));  // one character: still empty
  // Nine characters and no terminator; a full day; more than a full day.
  zlog.append(day({"123456789", 1440, 0, 65535, 0, 0, 7}));
  zlog.append(day({"1/1/99", 2000, 7, 0, 0, 0, 0}));
  zlog.append(day({"", 0, 0, 0, 0, 0, 0}));
  // Active time is a share of 1440 minutes: 65 gives 1:05 and 4.51%, and 2000 gives 33:20 and
  // 138.89%, not capped. The date is not padded, so a short one moves its whole row left.
  const char* rows[] = {
      "12/21/26       42   1:05     4.51%       3       2       1       0\r\n",
      "123456789        0  24:00   100.00%   65535       0       0       7\r\n",
      "1/1/99        7  33:20   138.89%       0       0       0       0\r\n",
  };
  for (bool colour : {true, false}) {
    const std::string c6 = colour ? kC6 : "", c14 = colour ? kC14 : "";
    std::string want = heading(c6, c14);
    for (const char* row : rows) want += c14 + row;
    EXPECT_EQ(show_history(&zlog, colour ? "1" : "0"), want) << (colour ? "colour" : "plain");
  }
}

TEST(HistoryScreen, NothingAtAllWithoutAWholeRecord) {
  Bytes empty;
  // One byte less than a record, so not even the heading is due.
  Bytes short_file = Bytes(20).text(0, "12/21/26");
  EXPECT_EQ(show_history(&empty), "");
  EXPECT_EQ(show_history(&short_file), "");
}

TEST(HistoryScreen, OnlyEmptyRecordsGiveTheHeadingOnce) {
  Bytes zlog;
  // Whole records, though empty, do bring up the heading. There are more than 30 of them, with
  // counts that must not show.
  for (int i = 0; i < 40; ++i) zlog.append(day({i % 2 == 0 ? "" : "-", 60, 1, 1, 1, 1, 1}));
  EXPECT_EQ(show_history(&zlog), heading(kC6, kC14));
}

// Empty records are passed over without counting; the 31st day and a
// trailing fragment are never shown.
TEST(HistoryScreen, ThirtyDaysAtMostPastEmptyRecords) {
  Bytes zlog;
  for (int i = 1; i <= 35; ++i) {
    // If empty records counted towards the 30, the screen would end at day 25, after five of them.
    if (i % 5 == 0) zlog.append(day({"", 60, 99, 0, 0, 0, 0}));
    char date[9];
    std::snprintf(date, sizeof date, "day %02d", i);
    zlog.append(day({date, 0, static_cast<uint16_t>(i), 0, 0, 0, 0}));
  }
  std::string want = heading(kC6, kC14);
  for (int i = 1; i <= 30; ++i) {
    char row[96];
    std::snprintf(row, sizeof row,
                  "day %02d %8d   0:00     0.00%%       0       0       0       0\r\n", i, i);
    want += kC14 + row;
  }
  EXPECT_EQ(show_history(&zlog), want);

  // Fewer than 30 days: a fragment after the last whole record is ignored.
  Bytes few = day({"day 01", 0, 1, 0, 0, 0, 0});
  // Only the last byte is missing, so date and calls would show if the fragment were taken for a
  // day.
  few.append(Bytes(20).text(0, "day 02").u16(11, 2));
  EXPECT_EQ(show_history(&few),
            heading(kC6, kC14) + kC14 +
                "day 01        1   0:00     0.00%       0       0       0       0\r\n");
}

TEST(HistoryScreen, MissingFileIsReportedAndTheMenuGoesOn) {
  TestBoard board;
  board.write_minimal();
  DoorOptions o;
  o.dir = board.dir();
  // The 1 after the 2 shows that the menu still takes keys after the message.
  o.input = "y21q";
  DoorRun run = run_door_binary(o);
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(menu_screen(run.output, '2'), "data/ZLOG.DAT not found.\r\n");
  EXPECT_NE(run.output.find("Q]: 1\r\n"), std::string::npos);
  EXPECT_NE(run.output.find("Thank you for using Vethrask"), std::string::npos);
}

}  // namespace
