/*
 * Checks the door's small pure helpers and its yes/no prompt against tables of inputs and expected
 * results. Each table row is a case, and its input or label is printed when an expectation fails,
 * so a new case needs only a new row. The prompt tests run against captured input and output, and
 * depend on the colour flag, which outlasts a single test and so is set before each prompt.
 */
#include "door/door.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "bbsdata/wwiv_ini.h"
#include "door/caller_line.h"
#include "door/drop_file.h"
#include "support/capture.h"
#include "text/color.h"

namespace {

// Gives center_text a writable, terminated copy. snprintf cuts text beyond kBannerMax characters,
// and the "%s" keeps percent signs in it literal.
std::string centered(const std::string& text, int width) {
  char buffer[kBannerMax + 1];
  std::snprintf(buffer, sizeof buffer, "%s", text.c_str());
  return center_text(buffer, width);
}

TEST(CenterText, LeadingSpaces) {
  const std::string title = std::string("WWIV Vethrask ") + kVersion;  // 19 characters
  struct Case {
    int width;
    std::size_t spaces;
  } cases[] = {
      {80, 30},
      {81, 31},
      {20, 0},
      {19, 0},
      {10, 0},
      {0, 0},
      {-5, 0},
      {21, 1},
      // Never longer than 82 characters: min((width - n) / 2, 82 - n).
      {200, 63},
      {32767, 63},
  };
  // The division drops the remainder: width 80 gives (80 - 19) / 2 = 30 spaces, and 20 gives 0. At
  // 200 the half would be 90, so the cap of 82 - 19 = 63 applies.
  for (const Case& c : cases) {
    EXPECT_EQ(centered(title, c.width), std::string(c.spaces, ' ') + title) << c.width;
  }
  // Already at the cap: 82 - 82 leaves no room, though half the spare width would be 59.
  std::string wide(82, 'w');
  EXPECT_EQ(centered(wide, 200), wide);
}

// The limits a run puts on its key waits, from wwiv.ini's values and the
// drop file: which idle limit, when the beep comes, when the time is up.
TEST(KeyWaitLimits, FromTheHostsValues) {
  struct Case {
    const char* what;
    int sysop_flag;
    double seconds_left;
    int64_t idle_ms, beep_ms, ends_at_ms;
  } cases[] = {
      {"a caller, the least limit: the beep 10 s after a key", 0, 0, 30000, 10000, -1},
      {"the sysop's own limit, the beep a minute before it", 1, 0, 75000, 15000, -1},
      {"time left, counted from the start, the fraction dropped", 0, 562.0015, 30000, 10000,
       1000 + 562001},
      {"no time left given: never", 0, -1, 30000, 10000, -1},
  };
  KeyTimeouts timeouts;
  timeouts.user_seconds = 30;
  timeouts.sysop_seconds = 75;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DropInfo drop;
    drop.sysop_flag = static_cast<int16_t>(c.sysop_flag);
    drop.seconds_left = c.seconds_left;
    // The run starts at 1000 ms, so 562.0015 s left ends it at 1000 + 562001 = 563001. A limit of
    // 75 s beeps at 75 - 60 = 15 s; 30 s has no full minute to spare, so 10 s is expected.
    const KeyWaitLimits limits = key_wait_limits(drop, timeouts, 1000);
    EXPECT_EQ(limits.idle_ms, c.idle_ms);
    EXPECT_EQ(limits.beep_ms, c.beep_ms);
    EXPECT_EQ(limits.ends_at_ms, c.ends_at_ms);
  }
  // The default of 180 seconds: the beep at 120.
  EXPECT_EQ(key_wait_limits(DropInfo{}, KeyTimeouts{}, 0).beep_ms, 120000);
}

TEST(FoldKey, Table) {
  struct Case {
    // Keys 91 to 127 drop by 32, letters or not: '_' is 95 and becomes 63, '?'. The neighbours 'Z'
    // (90) and 128 stay.
    int key, folded;
  } cases[] = {{'y', 'Y'}, {'q', 'Q'}, {'_', '?'}, {'[', ';'}, {127, 95}, {'Y', 'Y'},
               {'1', '1'}, {'Z', 'Z'}, {128, 128}, {255, 255}, {13, 13}};
  for (const Case& c : cases) EXPECT_EQ(fold_key(c.key), c.folded) << c.key;
}

TEST(AskYesNo, AnswersAndRepeats) {
  set_color_flag(0);
  struct Case {
    const char* keys;
    bool result;
    const char* shown;
  } cases[] = {
      {"y", true, "Q? y\bYes\r\n"},
      {"N", false, "Q? N\bNo\r\n"},
      {"\r", false, "Q? \r\r\n"},
      {"x5Y", true, "Q? x\r\nQ? 5\r\nQ? Y\bYes\r\n"},
      {"", false, "Q? \r\n"},  // end of input counts as No
      {"zz", false, "Q? z\r\nQ? z\r\nQ? \r\n"},
  };
  for (const Case& c : cases) {
    // A fresh capture for each row keeps one case's unread keys and output out of the next.
    Capture capture(c.keys);
    EXPECT_EQ(ask_yes_no("Q? "), c.result) << c.keys;
    EXPECT_EQ(capture.text(), c.shown) << c.keys;
  }
}

TEST(AskYesNo, PromptInGreen) {
  set_color_flag(1);
  Capture capture("n");
  ask_yes_no("Go? ");
  EXPECT_EQ(capture.text(), "\x1b[0;32;40mGo? n\bNo\r\n");
  // Back to no colour, so later tests in this process see plain text.
  set_color_flag(0);
}

// The connection only when door32.sys names a connected socket and
// standard input is not a STDIO chain's; a terminal alone decides nothing.
TEST(CallerLine, SocketOnlyOutsideAStdioChain) {
  using M = CallerLineMode;
  struct Case {
    const char* what;
    CallerLineFacts facts;
    CallerLineMode mode;
    const char* says;  // a piece of the reason
  } cases[] = {
      {"DOOR32 under systemd", {6, true, false, false}, M::socket, "connected socket 6"},
      {"DOOR32, wwivd started from a shell",
       {6, true, false, true},
       M::socket,
       "not the door's own"},
      {"STDIO chain, which inherits the socket too",
       {6, true, true, true},
       M::stdio,
       "STDIO chain"},
      {"no handle", {std::nullopt, false, false, true}, M::stdio, "names no connection"},
      {"a handle that is no connection", {1, false, false, false}, M::stdio, "no connected socket"},
  };
  for (const Case& c : cases) {
    const CallerLine line = choose_caller_line(c.facts);
    EXPECT_EQ(line.mode, c.mode) << c.what;
    EXPECT_NE(line.reason.find(c.says), std::string::npos) << c.what << ": " << line.reason;
  }
}

}  // namespace
