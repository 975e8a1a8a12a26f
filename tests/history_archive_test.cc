// The history archive's pure parts: its CSV read and written, ZLOG.DAT's
// completed days, the merge, the board's records; and the lock that two
// runs share.
#include "web/history_archive.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "bbsdata/file_io.h"
#include "support/board.h"
#include "web/history_section.h"

namespace {

using std::chrono::sys_days;
using std::chrono::year_month_day;

// Gives the count of days from 1970-01-01, the form in which ArchiveDay holds a date, so day(1970,
// 1, 2) would be 1. It does not check the date: a day past the month's end runs into the next
// month, and day(2026, 2, 29) would silently equal day(2026, 3, 1).
int32_t day(int y, unsigned m, unsigned d) {
  return static_cast<int32_t>(
      sys_days(year_month_day{std::chrono::year{y}, std::chrono::month{m}, std::chrono::day{d}})
          .time_since_epoch()
          .count());
}

// kArchiveHeader carries no line end, so it is added here; the spreadsheet case below adds CR LF
// instead.
std::string header() { return std::string(kArchiveHeader) + "\n"; }

TEST(HistoryArchive, WrittenAndReadBack) {
  // The percentage has no field here, as it is derived from the minutes on writing: 1440 of a
  // day's 1440 minutes give 100.00. It is not capped, so 65535 minutes give 65535 / 1440 * 100 =
  // 4551.04.
  const std::vector<ArchiveDay> days = {
      {day(1999, 12, 31), 0, 0, 0, 0, 0, 0},
      {day(2000, 2, 29), 3, 1440, 1, 2, 0, 4},
      {day(2026, 12, 22), 65535, 65535, 65535, 65535, 65535, 65535},
  };
  const std::string text = archive_text(days);
  EXPECT_EQ(text, header() +
                      "1999-12-31,0,0,0.00,0,0,0,0\n"
                      "2000-02-29,3,1440,100.00,1,2,0,4\n"
                      "2026-12-22,65535,65535,4551.04,65535,65535,65535,65535\n");
  // The same vector takes all three parses, so the sizes checked further down also show that a
  // parse replaces what was there and does not append.
  std::vector<ArchiveDay> read;
  std::string err;
  ASSERT_TRUE(parse_archive(text, "h.csv", read, &err)) << err;
  EXPECT_EQ(read, days);

  // As a spreadsheet saves it again: CR LF, the percentage shortened, no
  // line end after the last day.
  ASSERT_TRUE(parse_archive(std::string(kArchiveHeader) +
                                "\r\n2000-02-29,3,1440,100,1,2,0,4\r\n2000-03-01,1,36,2.5,0,0,0,0",
                            "h.csv", read, &err))
      << err;
  ASSERT_EQ(read.size(), 2u);
  // 36 of 1440 minutes are 2.5 percent. The written form would be 2.50, so the parser accepts the
  // shorter spelling, just as it accepts 100 for 100.00.
  EXPECT_EQ(read[1].active_minutes, 36);
  // A header alone is an archive with no day yet.
  EXPECT_TRUE(parse_archive(header(), "h.csv", read, &err)) << err;
  // Two days were in the vector before this parse, so it has been emptied.
  EXPECT_TRUE(read.empty());
}

TEST(HistoryArchive, WhatIsNoArchiveIsNamedByItsLine) {
  const std::string day1 = "2026-12-21,5,60,4.17,1,1,0,0\n";
  const struct Case {
    std::string text;
    std::string error;
  } cases[] = {
      {"",
       "h.csv: line 1: not the header of a history archive (" + std::string(kArchiveHeader) + ")"},
      {"date,calls\n" + day1,
       "h.csv: line 1: not the header of a history archive (" + std::string(kArchiveHeader) + ")"},
      {header() + day1 + "\n",
       "h.csv: line 3: 1 field where a day has 8 (" + std::string(kArchiveHeader) + ")"},
      {header() + day1 + "2026-12-22,5,60,4.17,1,1,0\n",
       "h.csv: line 3: 7 fields where a day has 8 (" + std::string(kArchiveHeader) + ")"},
      {header() + "12/22/26,5,60,4.17,1,1,0,0\n",
       "h.csv: line 2: the date \"12/22/26\" is no date of the form YYYY-MM-DD"},
      {header() + "2026-02-29,5,60,4.17,1,1,0,0\n",
       "h.csv: line 2: the date \"2026-02-29\" is no date of the form YYYY-MM-DD"},
      {header() + "2026-12-22,65536,60,4.17,1,1,0,0\n",
       "h.csv: line 2: calls \"65536\" is no whole number from 0 to 65535"},
      {header() + "2026-12-22,5,60,4.17,-1,1,0,0\n",
       "h.csv: line 2: posts \"-1\" is no whole number from 0 to 65535"},
      {header() + "2026-12-22,5,60,4.17,1,1,0,\n",
       "h.csv: line 2: uploads \"\" is no whole number from 0 to 65535"},
      {header() + "2026-12-22,5,60,50.00,1,1,0,0\n",
       "h.csv: line 2: active_percent \"50.00\" is not the share of the day that 60 minutes are "
       "(4.17)"},
      {header() + "2026-12-22,5,60,0.0417e2,1,1,0,0\n",
       "h.csv: line 2: active_percent \"0.0417e2\" is not the share of the day that 60 minutes "
       "are (4.17)"},
      {header() + day1 + "2026-12-20,5,60,4.17,1,1,0,0\n",
       "h.csv: line 3: the date 2026-12-20 after 2026-12-21: the days must be oldest first"},
      {header() + day1 + day1, "h.csv: line 3: the date 2026-12-21 a second time"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Starts with one day in it, so that the check for an empty vector below proves that a failed
    // parse clears its output and hands no caller stale or half-read days.
    std::vector<ArchiveDay> days = {{1}};
    std::string err;
    EXPECT_FALSE(parse_archive(c.text, "h.csv", days, &err));
    // The whole message is compared, including the file name passed in, so any change of wording
    // has to be made in the table as well.
    EXPECT_EQ(err, c.error);
    EXPECT_TRUE(days.empty());
  }
}

TEST(HistoryArchive, CompletedDaysOfTheLog) {
  // Noon UTC of the day named, as is the next one, in seconds since 1970.
  const int64_t jan_5_2027 = 1799150400;
  const int64_t jan_2_2100 = 4102574400;
  const struct Case {
    const char* what;
    // A row holds date, minutes, calls, while ArchiveDay holds day, calls, minutes. The two
    // numbers therefore swap places between input and expected result: {"01/04/27", 10, 1} becomes
    // 1 call and 10 minutes.
    std::vector<DayRow> rows;  // newest first, as ZLOG.DAT holds them
    const char* today;
    // Settles the century of the two-digit years: with a time in January 2100, "01/01/00" is 2100
    // and "12/31/99" is 2099.
    int64_t now;
    std::vector<ArchiveDay> days;  // oldest first
  } cases[] = {
      {"oldest first, a day missing from the log left out, damaged dates passed over",
       {{"01/04/27", 10, 1}, {"01/02/27", 20, 2}, {"00/00/00", 30, 3}, {"01/0?/27", 40, 4}},
       "01/05/27",
       jan_5_2027,
       {{day(2027, 1, 2), 2, 20}, {day(2027, 1, 4), 1, 10}}},
      {"the running day, still counted in STATUS.DAT, is not complete",
       {{"01/05/27", 10, 1}, {"01/04/27", 20, 2}},
       "01/05/27",
       jan_5_2027,
       {{day(2027, 1, 4), 2, 20}}},
      {"the same date twice: the later written, nearer the start, counts",
       {{"01/04/27", 10, 7}, {"01/03/27", 20, 2}, {"01/04/27", 30, 3}},
       "01/05/27",
       jan_5_2027,
       {{day(2027, 1, 3), 2, 20}, {day(2027, 1, 4), 7, 10}}},
      {"a clock set back: a day logged while it ran ahead is still a day, in date order",
       {{"01/07/27", 10, 1}, {"01/06/27", 20, 2}, {"01/03/27", 30, 3}},
       "01/04/27",
       jan_5_2027,
       {{day(2027, 1, 3), 3, 30}, {day(2027, 1, 6), 2, 20}, {day(2027, 1, 7), 1, 10}}},
      {"across the century's end",
       {{"01/01/00", 10, 1}, {"12/31/99", 20, 2}},
       "01/02/00",
       jan_2_2100,
       {{day(2099, 12, 31), 2, 20}, {day(2100, 1, 1), 1, 10}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Only a row dated exactly today is left out as unfinished. Rows dated after today stay, as
    // the case with the clock set back shows.
    EXPECT_EQ(completed_days(c.rows, c.today, c.now), c.days);
  }
}

TEST(HistoryArchive, MergeTakesTheLogsFiguresAndDropsNothing) {
  std::vector<ArchiveDay> archive = {
      {day(2026, 1, 1), 1}, {day(2026, 1, 3), 3}, {day(2026, 1, 5), 5}};
  // Covers each position a logged day can take: before the archive's first day, on a day already
  // there, in a gap, and after the last.
  const std::vector<ArchiveDay> logged = {
      {day(2025, 12, 31), 9}, {day(2026, 1, 3), 30}, {day(2026, 1, 4), 4}, {day(2026, 1, 6), 6}};
  // The result says whether the archive changed. 2026-01-03 goes from 3 calls to 30, as the log
  // wins, while 2026-01-01 and 2026-01-05, unknown to the log, stay.
  EXPECT_TRUE(merge_days(archive, logged));
  EXPECT_EQ(archive, (std::vector<ArchiveDay>{{day(2025, 12, 31), 9},
                                              {day(2026, 1, 1), 1},
                                              {day(2026, 1, 3), 30},
                                              {day(2026, 1, 4), 4},
                                              {day(2026, 1, 5), 5},
                                              {day(2026, 1, 6), 6}}));
  // The same log again changes nothing, so the file is left as it is.
  EXPECT_FALSE(merge_days(archive, logged));
  // An empty log must not be taken as a reason to remove days.
  EXPECT_FALSE(merge_days(archive, {}));
  EXPECT_EQ(archive.size(), 6u);
}

TEST(HistoryArchive, TheBoardsRecords) {
  // 2026-01-30 to 02-02 have calls but 01-31 is missing: runs of 1 and 2
  // days; 03-01 to 03-03 is the longest, though 03-04 has no call.
  const std::vector<ArchiveDay> days = {
      {day(2026, 1, 30), 5}, {day(2026, 2, 1), 40}, {day(2026, 2, 2), 2}, {day(2026, 3, 1), 40},
      {day(2026, 3, 2), 1},  {day(2026, 3, 3), 1},  {day(2026, 3, 4), 0}, {day(2026, 3, 5), 3},
  };
  const HistoryRecords r = history_records(days);
  // The other records are read only once any_call is known to be true.
  ASSERT_TRUE(r.any_call);
  EXPECT_EQ(r.busiest_day.day, day(2026, 2, 1));  // the earlier of two with 40
  // A month is numbered as year * 12 plus the month counted from 0, so March adds 2. The sums are
  // 40 + 1 + 1 + 0 + 3 for March and 40 + 2 for February.
  EXPECT_EQ(r.busiest_month, 2026 * 12 + 2);      // March: 45 against February's 42
  EXPECT_EQ(r.busiest_month_calls, 45);
  EXPECT_EQ(r.run_days, 3);
  EXPECT_EQ(r.run_first, day(2026, 3, 1));
  EXPECT_EQ(r.run_last, day(2026, 3, 3));
  // A day that is present but has no calls does not count as activity, so there is no record to
  // show.
  EXPECT_FALSE(history_records(std::vector<ArchiveDay>{{day(2026, 1, 1), 0}}).any_call);
}

// One call is "1 call" wherever the section counts them: the records, the
// year's caption and the month's bar.
TEST(HistoryArchive, OneCallIsSaidInTheSingular) {
  BoardStats stats;
  // One call, no active minutes and one post; the fields left out are zero.
  stats.history = std::vector<ArchiveDay>{{day(2026, 3, 2), 1, 0, 1}};
  PageOutput page;
  write_history_section(stats, page);
  const std::string& html = page.text;
  EXPECT_NE(html.find("2026-03-02</time>: 1 call</td>"), std::string::npos) << html;
  EXPECT_NE(html.find("2026: 1 call, "), std::string::npos);
  EXPECT_NE(html.find("2026-03: 1 call, 1 post, 0 e-mail"), std::string::npos);
  // This plain search would also hit "21 calls", so it holds only while no other count on the page
  // ends in 1 before that word.
  EXPECT_EQ(html.find("1 calls"), std::string::npos);
  EXPECT_EQ(html.find(" 1 posts"), std::string::npos);
}

TEST(FileLock, ASecondHolderWaitsThenGivesUp) {
  TestBoard dir;
  const std::string path = dir.path("h.csv.lock");
  std::string err;
  {
    // The inner block ends the life of both locks, which is what releases the first one.
    FileLock first;
    ASSERT_TRUE(lock_file(path, 0, first, &err)) << err;
    FileLock second;
    const auto start = std::chrono::steady_clock::now();
    // Even within one process the second holder is refused, so the test needs no child process.
    // The wait is in milliseconds; the message gives it in seconds.
    EXPECT_FALSE(lock_file(path, 200, second, &err));
    // Only the lower bound is checked, as a busy machine may take longer.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
    EXPECT_EQ(err, "gave up after 0.2 seconds: another run still holds " + path +
                       " (the lock goes when that run ends)");
  }
  // Released with its holder; the file stays for the next run.
  FileLock again;
  // With a wait of 0 this succeeds only if the lock is already free.
  EXPECT_TRUE(lock_file(path, 0, again, &err)) << err;
  EXPECT_TRUE(dir.exists("h.csv.lock"));
  FileLock nowhere;
  // The folder is missing, so opening fails at once with the system's reason, which is kept apart
  // from the message about a lock that is held.
  EXPECT_FALSE(lock_file(dir.path("no/such/folder.lock"), 0, nowhere, &err));
  EXPECT_EQ(err, "cannot open the lock file " + dir.path("no/such/folder.lock") +
                     ": No such file or directory");
}

}  // namespace
