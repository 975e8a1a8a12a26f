#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>

#include "text/clock_text.h"
#include "text/color.h"
#include "text/decimal.h"
#include "text/shown_text.h"

namespace {

std::string color(unsigned attr, int ansi = 1) {
  set_color_flag(ansi);
  ColorBuffer buf;
  buf.fill('x');
  return color_sequence(attr, buf);
}

TEST(ColorSequence, Attributes) {
  struct Case {
    unsigned attr;
    const char* sequence;
  } cases[] = {
      {2, "\x1b[0;32;40m"},
      {14, "\x1b[0;1;36;40m"},
      {137, "\x1b[0;5;1;31;40m"},
      {255, "\x1b[0;5;1;37;47m"},
      {8, "\x1b[0;1;30;40m"},
      {16, "\x1b[0;30;41m"},
      {129, "\x1b[0;5;31;40m"},
      {7, "\x1b[0;37;40m"},
      {0, ""},
      {128, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(color(c.attr), c.sequence) << c.attr;
}

TEST(ColorSequence, ColourOffGivesEmptyText) {
  for (unsigned attr : {1u, 14u, 137u, 255u}) EXPECT_EQ(color(attr, 0), "") << attr;
  // Any nonzero flag means colour, not just 1.
  EXPECT_EQ(color(2, -1), "\x1b[0;32;40m");
}

TEST(ColorSequence, LongestFitsWithTerminator) { EXPECT_EQ(color(255).size(), 14u); }

TEST(FormatClock, WithAndWithoutSuffix) {
  struct Case {
    uint16_t minutes;
    const char* with_suffix;
    const char* without;
  } cases[] = {
      {0, "12:00 am", " 0:00 "},   {59, "12:59 am", " 0:59 "},   {65, " 1:05 am", " 1:05 "},
      {719, "11:59 am", "11:59 "}, {720, "12:00 pm", "12:00 "},  {750, "12:30 pm", "12:30 "},
      {780, " 1:00 pm", "13:00 "}, {1439, "11:59 pm", "23:59 "}, {3660, nullptr, " 1:00 "},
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

TEST(WriteDecimal, SignedValuesToTheirEnds) {
  const struct {
    int64_t value;
    const char* text;
  } cases[] = {{0, "0"},
               {7, "7"},
               {-1, "-1"},
               {-32768, "-32768"},
               {INT64_MAX, "9223372036854775807"},
               {INT64_MIN, "-9223372036854775808"}};
  for (const auto& c : cases) {
    char out[20];
    EXPECT_EQ(std::string(out, write_signed_decimal(out, c.value)), c.text);
  }
}

TEST(FormatElapsed, Ages) {
  const int64_t now = 1'800'000'000;
  struct Case {
    uint32_t stamp;
    const char* text;
  } cases[] = {
      {now - 1, "0 days  0:00:01"},
      {now - 90061, "1 days  1:01:01"},
      {now - int64_t{86400} * 400 - 36000 - 59, "400 days 10:00:59"},
      {now, "Time corrupted"},
      {now + 5, "Time corrupted"},
      {0, " - NEVER - "},
      // Stamps are unsigned: what a signed reading took for "never" is a
      // stamp after 2038, not yet come.
      {0xFFFFFFFF, "Time corrupted"},
      {0x80000000, "Time corrupted"},
      {1, "20833 days  7:59:59"},
  };
  for (const Case& c : cases) {
    ElapsedBuffer buf;
    EXPECT_STREQ(format_elapsed(buf, c.stamp, now), c.text) << c.stamp;
  }
}

TEST(FormatElapsed, StaysRightAfter2038) {
  ElapsedBuffer buf;
  const int64_t after_2038 = int64_t{0xF0000000} + int64_t{86400} * 10 + 3661;
  EXPECT_STREQ(format_elapsed(buf, 0xF0000000, after_2038), "10 days  1:01:01");
  EXPECT_STREQ(format_elapsed(buf, 0xFFFFFFFF, after_2038), "Time corrupted");
}

// Written by hand, the texts must be those of "%lld days %2d:%02d:%02d",
// whatever the age: each field at its widths' edges, ages of 64 bits.
TEST(FormatElapsed, TheBytesOfTheFormat) {
  const int64_t ages[] = {1,         59,         60,    3599,      3600,
                          35999,     36000,      86399, 86400,     86401,
                          863999999, 4294967295, 90061, 864000000, INT64_MAX - 5000000000LL};
  for (int64_t age : ages) {
    for (uint32_t stamp :
         {uint32_t{1}, uint32_t{5000000}, uint32_t{0x7FFFFFFF}, uint32_t{0xFFFFFFFF}}) {
      if (age > INT64_MAX - stamp) continue;
      const int64_t now = stamp + age;
      char want[64];
      std::snprintf(want, sizeof want, "%lld days %2d:%02d:%02d",
                    static_cast<long long>(age / 86400), static_cast<int>(age % 86400 / 3600),
                    static_cast<int>(age % 3600 / 60), static_cast<int>(age % 60));
      ElapsedBuffer buf;
      EXPECT_STREQ(format_elapsed(buf, stamp, now), want) << age << " " << stamp;
    }
  }
}

// Every byte: 1-31 and 127 become '?', all others stay, one for one.
TEST(ShownText, EveryByte) {
  std::string all;
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  const std::string shown = shown_text(all);
  ASSERT_EQ(shown.size(), all.size());
  for (std::size_t i = 0; i < all.size(); ++i) {
    const int b = static_cast<unsigned char>(all[i]);
    EXPECT_EQ(shown[i], b <= 31 || b == 127 ? '?' : all[i]) << b;
  }
  EXPECT_EQ(shown_text(std::string("a\0b", 3)), std::string("a\0b", 3));  // NUL is no text byte
}

// For a UTF-8 terminal, C1 controls as UTF-8 spells them go too: one '?'
// for the pair; other letters and lone bytes stay.
TEST(ShownText, Utf8ControlsForTheSysopsTerminal) {
  const struct {
    std::string raw, shown;
  } cases[] = {
      {"A\xc2\x9b"
       "2JB",
       "A?2JB"},                                         // CSI
      {"\xc2\x80\xc2\x9f", "??"},                        // the first and last C1
      {"\xc2\xa0\xc3\xa9\xc2", "\xc2\xa0\xc3\xa9\xc2"},  // letters, a cut pair at the end
      {"\x9b\x1b[2J\x7f", "\x9b?[2J?"},                  // CP437's byte alone, C0, DEL
  };
  for (const auto& c : cases) EXPECT_EQ(shown_utf8_text(c.raw), c.shown) << c.raw;
}

}  // namespace
