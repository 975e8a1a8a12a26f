// vethrask --html/--json with --history, run through the real door: the
// archive keeps every completed day ZLOG.DAT held in any run, a damaged one
// stops the run before anything changes, and two runs at once lose no day.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "support/board.h"
#include "support/door_runner.h"
#include "support/json_view.h"

namespace {

using std::chrono::sys_days;
using std::chrono::year_month_day;

struct Figures {
  uint16_t minutes = 0, calls = 0, posts = 0, email = 0, feedback = 0, uploads = 0;
};

int day_number(int y, unsigned m, unsigned d) {
  return static_cast<int>(
      sys_days(year_month_day{std::chrono::year{y}, std::chrono::month{m}, std::chrono::day{d}})
          .time_since_epoch()
          .count());
}

year_month_day date_of(int day) { return year_month_day{sys_days{std::chrono::days{day}}}; }

std::string format_date(int day, const char* fmt) {
  const year_month_day d = date_of(day);
  char buf[32];
  const int year = static_cast<int>(d.year());
  const unsigned month = static_cast<unsigned>(d.month()), mday = static_cast<unsigned>(d.day());
  if (fmt[0] == 'i') {
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", year, month, mday);
  } else {
    std::snprintf(buf, sizeof buf, "%02u/%02u/%02d", month, mday, year % 100);
  }
  return buf;
}
std::string iso(int day) { return format_date(day, "iso"); }
std::string bbs(int day) { return format_date(day, "bbs"); }

// A day's figures, different for every day.
Figures figures_of(int day) {
  const auto u = [](int v) { return static_cast<uint16_t>(v); };
  return {u(day * 37 % 1441), u(day % 89), u(day % 31), u(day % 17), u(day % 5), u(day % 7)};
}

// ZLOG.DAT as WWIV keeps it: 97 records, the newest day first, then empty ones.
Bytes zlog(const std::vector<int>& newest_first) {
  Bytes b(97 * 21);
  for (std::size_t i = 0; i < newest_first.size() && i < 97; ++i) {
    const Figures f = figures_of(newest_first[i]);
    const std::size_t at = i * 21;
    b.text(at, bbs(newest_first[i]))
        .u16(at + 9, f.minutes)
        .u16(at + 11, f.calls)
        .u16(at + 13, f.posts)
        .u16(at + 15, f.email)
        .u16(at + 17, f.feedback)
        .u16(at + 19, f.uploads);
  }
  return b;
}

// The board on its day "today": STATUS.DAT counts it, ZLOG.DAT holds the
// days before it.
void set_day(TestBoard& board, int today, const std::vector<int>& logged_newest_first) {
  Bytes status(151);
  status.text(0, bbs(today)).u16(75, 5).u32(94, 1234);
  board.write("data/STATUS.DAT", status);
  board.write("data/ZLOG.DAT", zlog(logged_newest_first));
}

std::string archive_line(int day) {
  const Figures f = figures_of(day);
  char buf[128];
  std::snprintf(buf, sizeof buf, "%s,%u,%u,%.2f,%u,%u,%u,%u\n", iso(day).c_str(), f.calls,
                f.minutes, 100.0 - 100.0 * ((1440.0 - f.minutes) / 1440.0), f.posts, f.email,
                f.feedback, f.uploads);
  return buf;
}

const std::string kHeader =
    "date,calls,active_minutes,active_percent,posts,email,feedback,uploads\n";

std::string archive_of(const std::map<int, bool>& days) {
  std::string text = kHeader;
  for (const auto& [day, held] : days) text += archive_line(day);
  return text;
}

DoorRun run_at(const std::string& dir, int day, const std::vector<std::string>& args) {
  DoorOptions o;
  o.dir = dir;
  o.args = args;
  o.frozen_time = iso(day) + " 12:00:00";
  return run_door_binary(o);
}

bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(HistoryArchive, FortyDaysOfAPageKeepEveryDayTheLogHeld) {
  if (!have_faketime()) GTEST_SKIP() << "faketime is needed to pin the clock";
  TestBoard board;
  board.write_minimal();
  // The board has run since long before the first page; it was down on some
  // days, which then never reach ZLOG.DAT (WWIV logs the day it closes).
  const int first_page = day_number(2026, 12, 1);
  const auto down = [](int day) { return day % 23 == 0; };
  std::vector<int> logged;  // newest first
  for (int day = first_page - 1; day > first_page - 140; --day) {
    if (!down(day)) logged.push_back(day);
  }
  std::map<int, bool> expected;
  std::vector<int> held;  // what ZLOG.DAT holds: a day the board is down, it stands still
  for (int today = first_page; today < first_page + 40; ++today) {
    SCOPED_TRACE(iso(today));
    if (!down(today)) {
      set_day(board, today, logged);
      held = logged;
    }
    for (std::size_t i = 0; i < held.size() && i < 97; ++i) expected[held[i]] = true;
    DoorRun r = run_at(board.dir(), today, {"--html", "page.html", "--history", "h.csv"});
    ASSERT_EQ(r.exit_status, 0) << r.output;
    ASSERT_EQ(r.output, "");
    ASSERT_EQ(board.read("h.csv"), archive_of(expected));
    // The day ends: at the next day's first call WWIV logs it.
    if (!down(today)) logged.insert(logged.begin(), today);
  }
  // Days have fallen out of ZLOG.DAT meanwhile, and stayed in the archive.
  EXPECT_LT(expected.begin()->first, held[96]);
  const std::string page = board.read("page.html");
  ASSERT_TRUE(has(page, "<h2>History</h2>"));
  for (const auto& [day, held] : expected) {
    const Figures f = figures_of(day);
    EXPECT_TRUE(has(page, "<title>" + iso(day) + ": " + std::to_string(f.calls) +
                              (f.calls == 1 ? " call, " : " calls, ")))
        << iso(day);
  }
  // The JSON carries the same days, oldest first.
  DoorRun json = run_at(board.dir(), first_page + 40, {"--json", "-", "--history", "h.csv"});
  ASSERT_EQ(json.exit_status, 0);
  const ParsedJson parsed(json.output);
  const JsonView history = parsed["history"];
  ASSERT_EQ(history.size(), expected.size());
  EXPECT_EQ(history[0]["date"], iso(expected.begin()->first));
  EXPECT_EQ(history[0]["calls"], figures_of(expected.begin()->first).calls);
}

TEST(HistoryArchive, ADamagedArchiveStopsTheRunAndChangesNothing) {
  if (!have_faketime()) GTEST_SKIP() << "faketime is needed to pin the clock";
  TestBoard board;
  board.write_minimal();
  const int today = day_number(2027, 1, 13);
  set_day(board, today, {today - 1, today - 2});
  const std::string good = kHeader + archive_line(today - 9) + archive_line(today - 8);
  const struct Case {
    std::string archive;
    std::string message;
  } cases[] = {
      {"Date;Calls\n" + archive_line(today - 9),
       "h.csv: line 1: not the header of a history archive (" +
           kHeader.substr(0, kHeader.size() - 1) + ")"},
      {good + "2027-01-05,5,60\n",
       "h.csv: line 4: 3 fields where a day has 8 (" + kHeader.substr(0, kHeader.size() - 1) + ")"},
      {good + archive_line(today - 10),
       "h.csv: line 4: the date 2027-01-03 after 2027-01-05: the "
       "days must be oldest first"},
      {good + archive_line(today - 8), "h.csv: line 4: the date 2027-01-05 a second time"},
      {good + "2027-01-06,70000,60,4.17,0,0,0,0\n",
       "h.csv: line 4: calls \"70000\" is no whole number from 0 to 65535"},
  };
  board.write("page.html", "the page as it was");
  // The lock beside the archive is the one file a run may leave: it is taken
  // before the archive is read.
  board.write("h.csv.lock", "");
  for (const Case& c : cases) {
    for (const char* format : {"--html", "--json"}) {
      SCOPED_TRACE(c.message + " " + format);
      board.write("h.csv", c.archive);
      const Snapshot before = snapshot(board.dir());
      DoorRun r = run_at(board.dir(), today, {format, "page.html", "--history", "h.csv"});
      EXPECT_EQ(r.exit_status, 1);
      EXPECT_EQ(r.output, "vethrask: " + c.message + "\n");
      EXPECT_EQ(changed_files(before, snapshot(board.dir()), ""), "");
    }
  }
  // Made good again, the same run takes the log's two days.
  board.write("h.csv", good);
  DoorRun r = run_at(board.dir(), today, {"--html", "page.html", "--history", "h.csv"});
  EXPECT_EQ(r.exit_status, 0) << r.output;
  EXPECT_EQ(board.read("h.csv"), good + archive_line(today - 2) + archive_line(today - 1));
}

TEST(HistoryArchive, TwoRunsAtOnceLoseNoDay) {
  if (!have_faketime()) GTEST_SKIP() << "faketime is needed to pin the clock";
  // Two boards with days of their own, one archive: without the lock each
  // run would write back what it read plus its own days, and the one
  // renamed last would drop the other's.
  TestBoard a, b, shared;
  a.write_minimal();
  b.write_minimal();
  const std::string archive = shared.path("h.csv");
  const int start = day_number(2026, 6, 1);
  std::map<int, bool> expected;
  std::string script;
  for (const TestBoard* board : {&a, &b}) {
    std::string command;
    for (const std::string& word :
         door_command_line({"--html", "page.html", "--history", archive})) {
      command += "'" + word + "' ";
    }
    script += "(cd '" + board->dir() + "' && exec " + command + ">out.txt 2>&1) & ";
  }
  script += "wait";
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE(round);
    const int first = start + round * 10;
    a.write("data/ZLOG.DAT", zlog({first + 4, first + 3, first + 2, first + 1, first}));
    b.write("data/ZLOG.DAT", zlog({first + 9, first + 8, first + 7, first + 6, first + 5}));
    for (int day = first; day < first + 10; ++day) expected[day] = true;
    DoorOptions o;
    o.dir = shared.dir();
    o.command = {"/bin/sh", "-c", script};
    // A clock that starts there and runs: the run that waits for the lock
    // sleeps, and under Wine a sleep on a frozen clock never ends.
    o.frozen_time = "@" + iso(first + 10) + " 12:00:00";
    DoorRun r = run_door_binary(o);
    ASSERT_EQ(r.exit_status, 0);
    ASSERT_EQ(a.read("out.txt") + b.read("out.txt"), "");
    ASSERT_EQ(shared.read("h.csv"), archive_of(expected));
  }
}

}  // namespace
