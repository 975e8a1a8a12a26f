/*
 * Compares the text of the greeting and the daily statistics screens with what a caller should
 * see, down to blanks, line ends and colour codes. Each screen test fills in a Board, starts a
 * Capture and then calls the screen, so that the output lands in the captured text. The random
 * draw and the clock are passed in as arguments, which makes the greeting repeatable. Two tables
 * at the end of their screens' tests check the helpers for ordinals and percentages on their own.
 */
#include <gtest/gtest.h>

#include <string>

#include "bbsdata/board.h"
#include "bbsdata/zlog.h"
#include "screens/greeting.h"
#include "screens/today_stats.h"
#include "support/capture.h"
#include "text/color.h"

namespace {

class ScreenTest : public ::testing::Test {
 protected:
  // The colour flag is shared by all tests in the program, so it is cleared before and after each
  // one. Otherwise a colour test would put escape codes into the plain texts of the next.
  void SetUp() override {
    set_color_flag(0);
    board.config.system_name = "Crypt";
    board.config.sysop_name = "Morgrath";
  }
  void TearDown() override { set_color_flag(0); }
  void greet_at(unsigned draw, int hour, int minute) {
    show_greeting_for(board, "Wanderer", draw, hour, minute);
  }
  std::string greet(unsigned draw) {
    Capture capture;
    // Midnight and the same counters each time, so two results differ by their draw alone.
    greet_at(draw, 0, 0);
    return capture.text();
  }
  Board board;
};

// The draw that selects entrance message n (1..15).
unsigned draw_for_message(int n) { return static_cast<unsigned>((n - 1) * 32768 / 15 + 1); }

TEST_F(ScreenTest, GreetingWholeScreen) {
  board.status.calls_today = 2;
  board.status.total_calls = 101;
  Capture capture;
  // Message 6 gets the draw 5 * 32768 / 15 + 1 = 10923, and 10923 * 15 / 32768 is 5, the index of
  // the sixth message. Without the + 1 the rounded-down 10922 would still fall to message 5.
  greet_at(draw_for_message(6), 12, 30);
  EXPECT_EQ(capture.text(),
            "\r\n"
            "The entrance to Crypt is dark and dank....\r\n"
            "\r\n"
            "Good afternoon, Wanderer, it's 12:30 pm.\r\n"
            "You are the 2nd caller today.\r\n"
            "You are the 101st person to visit to date.\r\n"
            "\r\n");
}

TEST_F(ScreenTest, GreetingColours) {
  set_color_flag(1);
  // The first caller of the day gets a wording of its own instead of the usual "caller today"
  // line.
  board.status.calls_today = 1;
  board.status.total_calls = 7;
  Capture capture;
  greet_at(draw_for_message(4), 9, 5);
  EXPECT_EQ(
      capture.text(),
      "\r\n"
      "\x1b[0;1;33;40mUnspeakable \x1b[0;5;31;40mHORRORS\x1b[0;1;33;40m await you within the "
      "confines of \x1b[0;1;36;40mCrypt.\r\n"
      "\r\n"
      "\x1b[0;1;32;40mGood morning, Wanderer, it's  9:05 am.\r\n"
      "\x1b[0;36;40mYou are the \x1b[0;1;31;40m1st\x1b[0;36;40m to dare enter today!\r\n"
      "\x1b[0;1;32;40mYou are the \x1b[0;1;37;40m7th\x1b[0;1;32;40m person to visit to date.\r\n"
      "\r\n");
}

TEST_F(ScreenTest, EveryEntranceMessageIsReachable) {
  // Message n takes the draws r with r * 15 / 32768 == n - 1: both ends of
  // each share give the same message, and neighbouring shares differ.
  std::string previous;
  for (int n = 1; n <= 15; ++n) {
    // Rounds up to the smallest draw of the share, and last is one below the next share's start.
    // Message 1 takes 0 to 2184, message 2 starts at 2185, and message 15 ends at 32767.
    unsigned first = static_cast<unsigned>(((n - 1) * 32768 + 14) / 15);
    unsigned last = static_cast<unsigned>((n * 32768 + 14) / 15 - 1);
    std::string text = greet(first);
    EXPECT_EQ(text, greet(last)) << n;
    EXPECT_NE(text, previous) << n;
    previous = text;
  }
  // The two ends of the draw range are pinned to their texts, so a shift of the whole list would
  // be noticed.
  EXPECT_NE(greet(0).find("An unseen force opens the portal with a creek"), std::string::npos);
  EXPECT_NE(greet(32767).find("The fog lifts revealing the entrance to Crypt..."),
            std::string::npos);
}

TEST_F(ScreenTest, GreetingWordByHour) {
  // The hours stand in pairs around each change: 11 and 12, then 16 and 17, with 0 and 23 as the
  // ends of the day.
  struct Case {
    int hour;
    const char* word;
  } cases[] = {{0, "Good morning, "},    {11, "Good morning, "}, {12, "Good afternoon, "},
               {16, "Good afternoon, "}, {17, "Good evening, "}, {23, "Good evening, "}};
  for (const Case& c : cases) {
    Capture capture;
    greet_at(0, c.hour, 0);
    EXPECT_NE(capture.text().find(std::string(c.word) + "Wanderer, it's"), std::string::npos)
        << c.hour;
  }
}

TEST_F(ScreenTest, BusyDay) {
  // Above 50 calls a short welcome replaces the entrance message, the time line and the ordinal
  // for today. The total still appears, and 112 takes "th".
  board.status.calls_today = 51;
  board.status.total_calls = 112;
  Capture capture;
  greet_at(0, 10, 0);
  EXPECT_EQ(capture.text(),
            "\r\n"
            "Welcome to Crypt!\r\n"
            "Morgrath is overcome... More than 50 adventurers have visited here today!\r\n"
            "You are the 112th person to visit to date.\r\n"
            "\r\n");
  // Exactly 50 is not yet a busy day, so the usual line returns.
  board.status.calls_today = 50;
  Capture fifty;
  greet_at(0, 10, 0);
  EXPECT_NE(fifty.text().find("You are the 50th caller today."), std::string::npos);
}

// The last two digits decide before the last one: 11 to 13 take "th", also as 111 to 113, while 21
// and 101 take "st". The largest value ends in 91 and does not fit a signed 32-bit number.
TEST(OrdinalSuffix, Table) {
  struct Case {
    unsigned long x;
    const char* suffix;
  } cases[] = {{0, "th"},    {1, "st"},           {2, "nd"},   {3, "rd"},   {4, "th"},
               {11, "th"},   {12, "th"},          {13, "th"},  {21, "st"},  {22, "nd"},
               {23, "rd"},   {101, "st"},         {111, "th"}, {112, "th"}, {113, "th"},
               {1000, "th"}, {4294967291UL, "st"}};
  for (const Case& c : cases) EXPECT_STREQ(ordinal_suffix(c.x), c.suffix) << c.x;
}

TEST_F(ScreenTest, TodayStatsWholeScreen) {
  board.status.today_date = "12/22/26";
  board.status.bbs_version = 422;
  board.status.active_minutes_today = 720;
  board.status.posts_today = 3;
  board.status.email_today = 4;
  board.status.feedback_today = 5;
  board.status.uploads_today = 6;
  // This and the 4000000000 below would print as negative numbers if taken for signed 16-bit and
  // 32-bit values.
  board.status.calls_today = 65535;
  board.status.last_active_date = "12/21/26";
  board.status.gfiles_date = "12/20/26";
  board.status.total_calls = 4000000000u;
  board.status.total_users = 77;
  board.config.max_users = 500;
  // Times are minutes since midnight: 210 is 3 * 60 + 30, shown as 3:30 am, and 1080 is 18 * 60,
  // shown as 6:00 pm.
  board.config.event_time = 210;
  // A start of 0 is a real time, midnight. The end being set is what makes the line appear.
  board.config.net_start = 0;
  board.config.net_end = 240;
  board.config.chat_start = 1080;
  board.config.chat_end = 1380;
  Capture capture;
  show_today_stats(board);
  EXPECT_EQ(capture.text(),
            "\r\n"
            "  -[ Crypt Statistics for 12/22/26 ]-\r\n"
            "\r\n"
            "WWIV version    : 4.22\r\n"
            "Active Today    : 12:00  (50.00%)\r\n"
            "Messages Today  : 3\r\n"
            "E-Mail Today    : 4\r\n"
            "Feedback Today  : 5\r\n"
            "Uploads Today   : 6\r\n"
            "Calls Today     : 65535\r\n"
            "Last Date Active: 12/21/26\r\n"
            "GFiles Updated  : 12/20/26\r\n"
            "Calls to Date   : 4000000000\r\n"
            "Total Users     : 77\r\n"
            "Max. User Slots : 500\r\n"
            "External Event  :  3:30 am\r\n"
            "Net Only Between: 12:00 am and  4:00 am\r\n"
            "Chat Between    :  6:00 pm and 11:00 pm\r\n"
            "\r\n");
}

TEST_F(ScreenTest, TodayStatsOptionalLinesAndColours) {
  set_color_flag(1);
  board.config.net_start = 100;  // no end: no line, whatever the start
  board.config.chat_start = 100;
  board.config.chat_end = 200;
  Capture capture;
  show_today_stats(board);
  const std::string& text = capture.text();
  // No event time was set in this test, and a zero there leaves the line out instead of showing
  // midnight.
  EXPECT_EQ(text.find("External Event"), std::string::npos);
  EXPECT_EQ(text.find("Net Only"), std::string::npos);
  EXPECT_NE(text.find("\x1b[0;1;33;40mChat Between    :\x1b[0;1;37;40m  1:40 am "
                      "\x1b[0;1;32;40mand\x1b[0;1;37;40m  3:20 am\r\n"),
            std::string::npos);
  EXPECT_NE(text.find("\x1b[0;1;33;40mActive Today    :\x1b[0;1;32;40m  0:00  "
                      "\x1b[0;1;37;40m(0.00%)\r\n"),
            std::string::npos);
}

// The share is of a day's 1440 minutes and is not capped, so 2880 gives 200.00. One minute is
// 0.0694 percent, shown as 0.07.
TEST(ActivePercentage, Table) {
  struct Case {
    uint16_t minutes;
    const char* shown;
  } cases[] = {{0, "0.00"}, {720, "50.00"}, {1440, "100.00"}, {2880, "200.00"}, {1, "0.07"}};
  for (const Case& c : cases) {
    char text[32];
    // Compared as printed with two decimals, so the tiny errors of binary fractions do not matter.
    std::snprintf(text, sizeof text, "%0.2f", active_percentage(c.minutes));
    EXPECT_STREQ(text, c.shown) << c.minutes;
  }
}

}  // namespace
