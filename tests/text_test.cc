#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "door/drop_file.h"
#include "text/clock_text.h"
#include "text/color.h"

namespace {

std::string color(unsigned attr, int ansi = 1) {
  drop_info.ansi_flag = static_cast<int16_t>(ansi);
  ColorBuffer buf;
  buf.fill('x');
  return color_sequence(attr, buf);
}

TEST(ColorSequence, Attributes) {
  struct Case {
    unsigned attr;
    const char* sequence;
  } cases[] = {
      {2, "\x1b[0;32;40m"},        {14, "\x1b[0;1;36;40m"},    {137, "\x1b[0;5;1;31;40m"},
      {255, "\x1b[0;5;1;37;47m"},  {8, "\x1b[0;1;30;40m"},     {16, "\x1b[0;30;41m"},
      {129, "\x1b[0;5;31;40m"},    {7, "\x1b[0;37;40m"},       {0, ""},
      {128, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(color(c.attr), c.sequence) << c.attr;
}

TEST(ColorSequence, ColourOffGivesEmptyText) {
  for (unsigned attr : {1u, 14u, 137u, 255u}) EXPECT_EQ(color(attr, 0), "") << attr;
  // Any nonzero flag means colour, not just 1.
  EXPECT_EQ(color(2, -1), "\x1b[0;32;40m");
}

TEST(ColorSequence, LongestFitsWithTerminator) {
  EXPECT_EQ(color(255).size(), 14u);
}

TEST(FormatClock, WithAndWithoutSuffix) {
  struct Case {
    uint16_t minutes;
    const char* with_suffix;
    const char* without;
  } cases[] = {
      {0, "12:00 am", " 0:00 "},    {59, "12:59 am", " 0:59 "},   {65, " 1:05 am", " 1:05 "},
      {719, "11:59 am", "11:59 "},  {720, "12:00 pm", "12:00 "},  {750, "12:30 pm", "12:30 "},
      {780, " 1:00 pm", "13:00 "},  {1439, "11:59 pm", "23:59 "}, {3660, nullptr, " 1:00 "},
  };
  for (const Case& c : cases) {
    ClockBuffer buf;
    if (c.with_suffix != nullptr) {
      EXPECT_STREQ(format_clock(buf, c.minutes, true), c.with_suffix);
    }
    EXPECT_STREQ(format_clock(buf, c.minutes, false), c.without) << c.minutes;
  }
  ClockBuffer buf;
  EXPECT_STREQ(format_clock(buf, 65535, false), "12:15 ");  // 1092 hours count as 12
}

TEST(FormatElapsed, Ages) {
  const int64_t now = 1'800'000'000;
  struct Case {
    int64_t stamp;
    const char* text;
  } cases[] = {
      {now - 1, "0 days  0:00:01"},
      {now - 90061, "1 days  1:01:01"},
      {now - 86400 * 400 - 36000 - 59, "400 days 10:00:59"},
      {now, "Time corrupted"},
      {now + 5, "Time corrupted"},
      {0, " - NEVER - "},
      {-1, " - NEVER - "},
      {INT32_MIN, " - NEVER - "},
  };
  for (const Case& c : cases) {
    ElapsedBuffer buf;
    EXPECT_STREQ(format_elapsed_at(buf, static_cast<int32_t>(c.stamp), now), c.text) << c.stamp;
  }
}

TEST(FormatElapsed, StaysRightAfter2038) {
  ElapsedBuffer buf;
  const int64_t after_2038 = int64_t{INT32_MAX} + 86400 * 10 + 3661;
  EXPECT_STREQ(format_elapsed_at(buf, INT32_MAX, after_2038), "10 days  1:01:01");
}

}  // namespace
