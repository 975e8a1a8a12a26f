#include "netstatus/callout_window.h"

#include <gtest/gtest.h>

#include <string>

#include "netstatus/call_out_parse.h"

namespace {

enum Day { kSun, kMon, kTue, kWed, kThu, kFri, kSat };

CallOutNode entry(uint16_t bits, uint8_t start, uint8_t end) {
  CallOutNode e{};
  e.option_bits = bits;
  e.min_hour = start;
  e.max_hour = end;
  return e;
}

struct Case {
  int day, hour, minute;
  uint16_t bits;
  uint8_t start, end;
  int callable;
};

template <std::size_t N>
void check(const Case (&cases)[N], CallOutRules rules = CallOutRules::classic) {
  for (const Case& c : cases) {
    EXPECT_EQ(
        is_callable_now(entry(c.bits, c.start, c.end), LocalClock{c.day, c.hour, c.minute}, rules),
        c.callable)
        << "day " << c.day << " " << c.hour << ":" << c.minute << " bits " << c.bits << " hours "
        << int{c.start} << "-" << int{c.end};
  }
}

TEST(CallOutWindow, OptionBits) {
  const Case cases[] = {
      {kMon, 12, 0, 0, 255, 255, 1},
      // '+' and '~': never, even on Saturday and inside an open window.
      {kSat, 12, 0, 8, 255, 255, 0},
      {kSun, 3, 0, 16, 255, 255, 0},
      {kWed, 10, 30, 8, 8, 17, 0},
      // '-': weekdays 07:00-22:59, Sundays 16:00-22:59.
      {kTue, 6, 59, 2, 255, 255, 1},
      {kTue, 7, 0, 2, 255, 255, 0},
      {kFri, 22, 59, 2, 255, 255, 0},
      {kFri, 23, 0, 2, 255, 255, 1},
      {kSun, 15, 59, 2, 255, 255, 1},
      {kSun, 16, 0, 2, 255, 255, 0},
      {kSun, 22, 59, 2, 255, 255, 0},
      {kSun, 23, 0, 2, 255, 255, 1},
      {kSat, 12, 0, 2, 255, 255, 1},
      // '=': weekdays 07:00-17:59 only.
      {kMon, 17, 59, 4, 255, 255, 0},
      {kMon, 18, 0, 4, 255, 255, 1},
      {kMon, 6, 59, 4, 255, 255, 1},
      {kSun, 12, 0, 4, 255, 255, 1},
      {kSat, 12, 0, 4, 255, 255, 1},
      // The other bits take no part.
      {kMon, 12, 0, 1 | 32 | 64 | 128, 255, 255, 1},
      // A bit rule is not undone by an open window.
      {kMon, 10, 0, 4, 8, 17, 0},
  };
  check(cases);
}

TEST(CallOutWindow, HourWindows) {
  const Case cases[] = {
      // 8-17: 08:12 to 16:30.
      {kSat, 8, 11, 0, 8, 17, 0},
      {kSat, 8, 12, 0, 8, 17, 1},
      {kSat, 16, 30, 0, 8, 17, 1},
      {kSat, 16, 31, 0, 8, 17, 0},
      {kSat, 17, 0, 0, 8, 17, 0},
      {kSat, 7, 59, 0, 8, 17, 0},
      // 22-6, over midnight: 22:12 to 23:59 and 00:00 to 05:30.
      {kSat, 22, 11, 0, 22, 6, 0},
      {kSat, 22, 12, 0, 22, 6, 1},
      {kSat, 23, 59, 0, 22, 6, 1},
      {kSat, 0, 0, 0, 22, 6, 1},
      {kSat, 5, 30, 0, 22, 6, 1},
      {kSat, 5, 31, 0, 22, 6, 0},
      {kSat, 12, 0, 0, 22, 6, 0},
      // To midnight (0 or 24): 20:12 to 23:30.
      {kSat, 20, 11, 0, 20, 0, 0},
      {kSat, 20, 12, 0, 20, 0, 1},
      {kSat, 23, 30, 0, 20, 0, 1},
      {kSat, 23, 31, 0, 20, 24, 0},
      {kSat, 21, 0, 0, 20, 24, 1},
      {kSat, 3, 0, 0, 20, 24, 0},
      // From midnight (0 or 24): 00:12 to 05:30.
      {kSat, 0, 11, 0, 0, 6, 0},
      {kSat, 0, 11, 0, 24, 6, 0},
      {kSat, 0, 12, 0, 24, 6, 1},
      {kSat, 5, 30, 0, 0, 6, 1},
      {kSat, 5, 31, 0, 24, 6, 0},
      {kSat, 6, 0, 0, 0, 6, 0},
      // 0-24: 00:12 to 23:30; 24-0: never.
      {kSat, 0, 11, 0, 0, 24, 0},
      {kSat, 0, 12, 0, 0, 24, 1},
      {kSat, 23, 30, 0, 0, 24, 1},
      {kSat, 23, 31, 0, 0, 24, 0},
      {kSat, 0, 30, 0, 24, 0, 0},
      {kSat, 23, 59, 0, 24, 0, 0},
      // 8-9: 08:12 to 08:30.
      {kSat, 8, 12, 0, 8, 9, 1},
      {kSat, 8, 30, 0, 8, 9, 1},
      {kSat, 8, 31, 0, 8, 9, 0},
      // Equal hours, or either hour at 128 or above: no window at all.
      {kSat, 3, 0, 0, 5, 5, 1},
      {kSat, 5, 0, 0, 5, 5, 1},
      {kSat, 3, 0, 0, 255, 17, 1},
      {kSat, 20, 0, 0, 8, 128, 1},
      {kSat, 3, 0, 0, 200, 6, 1},
      {kSat, 3, 0, 0, 8, 127, 0},
      // Hours above 24 are compared as they are: 30-5 is callable 00:00 to 04:30.
      {kSat, 0, 0, 0, 30, 5, 1},
      {kSat, 4, 30, 0, 30, 5, 1},
      {kSat, 4, 31, 0, 30, 5, 0},
      {kSat, 23, 0, 0, 30, 5, 0},
  };
  check(cases);
}

// WWIV 5's meanings, as its pending list and wwivd's call-outs showed them
// on live boards: only '+' stops calls, hours are whole.
TEST(CallOutWindow, Wwiv5Rules) {
  const Case cases[] = {
      {kMon, 12, 0, 0, 255, 255, 1},
      {kSat, 12, 0, kCallOutPlus, 255, 255, 0},
      {kWed, 10, 0, kCallOutPlus, 8, 20, 0},
      // '=', '-', '~' and the rest: no effect on calling.
      {kMon, 10, 0, kCallOutEquals, 255, 255, 1},
      {kTue, 12, 0, kCallOutMinus, 255, 255, 1},
      {kSun, 18, 0, kCallOutMinus, 255, 255, 1},
      {kSun, 3, 0, kCallOutTilde, 255, 255, 1},
      {kMon, 12, 0, kCallOutAmpersand | kCallOutBang | kCallOutSemicolon | kCallOutCaret, 255, 255,
       1},
      // (8 )20: 08:00 to 19:59 (live: the door once said no at 08:03 and 19:41).
      {kSat, 7, 59, 0, 8, 20, 0},
      {kSat, 8, 0, 0, 8, 20, 1},
      {kSat, 8, 3, 0, 8, 20, 1},
      {kSat, 19, 41, 0, 8, 20, 1},
      {kSat, 19, 59, 0, 8, 20, 1},
      {kSat, 20, 0, 0, 8, 20, 0},
      // L > H: WWIV 5.9 allows H <= hour < L (22-6: 06:00 to 21:59).
      {kSat, 23, 0, 0, 22, 6, 0},
      {kSat, 5, 59, 0, 22, 6, 0},
      {kSat, 6, 0, 0, 22, 6, 1},
      {kSat, 21, 59, 0, 22, 6, 1},
      {kSat, 22, 0, 0, 22, 6, 0},
      {kSat, 23, 0, 0, 8, 24, 1},
      // No window: L < 0 (stored as 128 and above), H <= 0, L == H.
      {kSat, 3, 0, 0, 255, 17, 1},
      {kSat, 3, 0, 0, 8, 0, 1},
      {kSat, 3, 0, 0, 8, 200, 1},
      {kSat, 3, 0, 0, 5, 5, 1},
      {kSat, 3, 0, 0, 0, 6, 1},
      {kSat, 6, 0, 0, 0, 6, 0},
  };
  check(cases, CallOutRules::wwiv5);
  for (CallOutRules rules : {CallOutRules::classic, CallOutRules::wwiv5}) {
    EXPECT_EQ(is_hidden_node(entry(kCallOutEquals, 255, 255), rules), rules == CallOutRules::wwiv5);
    EXPECT_FALSE(is_hidden_node(entry(0xFF & ~kCallOutEquals, 255, 255), rules));
  }
  EXPECT_EQ(call_out_rules_for(431), CallOutRules::classic);
  EXPECT_EQ(call_out_rules_for(499), CallOutRules::classic);
  EXPECT_EQ(call_out_rules_for(500), CallOutRules::wwiv5);
  EXPECT_EQ(call_out_rules_for(520), CallOutRules::wwiv5);
}

}  // namespace
