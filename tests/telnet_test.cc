#include "platform/telnet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The keys a run of the caller's bytes makes, one filter for the run.
std::vector<int> keys_of(const std::string& bytes) {
  TelnetFilter filter;
  std::vector<int> keys;
  for (char c : bytes) {
    const int key = telnet_filter_byte(filter, static_cast<uint8_t>(c));
    // The key 0xff arrives as 255, so it stays distinct from the -1 that means no key.
    if (key >= 0) keys.push_back(key);
  }
  return keys;
}

TEST(TelnetFilter, CommandsMakeNoBytes) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<int> keys;
  };
  const Case cases[] = {
      {"plain keys", "y1q", {'y', '1', 'q'}},
      {"DO SGA, WILL, WONT, DONT",
       std::string("\xff\xfd\x03y\xff\xfb\x01\xff\xfc\x22\xff\xfe\x01n", 14),
       {'y', 'n'}},
      {"NAWS 80x25",
       std::string("\xff\xfa\x1f\x00\x50\x00\x19\xff\xf0"
                   "1",
                   10),
       {'1'}},
      // A width of 255 is sent doubled inside the subnegotiation.
      {"NAWS with IAC IAC inside",
       std::string("\xff\xfa\x1f\x00\xff\xff\x00\x19\xff\xf0"
                   "2",
                   11),
       {'2'}},
      {"IAC IAC is the key 0xFF",
       std::string("\xff\xff"
                   "a",
                   3),
       {0xff, 'a'}},
      {"other commands (NOP, AYT, GA) dropped", std::string("\xff\xf1\xff\xf6\xff\xf9x", 7), {'x'}},
      // Enter and NUL pass as they came: read_key folds them on every line.
      {"CR NUL, CR LF", std::string("\r\0\r\n", 4), {'\r', 0, '\r', '\n'}},
      {"an open subnegotiation swallows all",
       std::string("\xff\xfa\x18"
                   "abc\0\r",
                   8),
       {}},
  };
  for (const Case& c : cases) EXPECT_EQ(keys_of(c.bytes), c.keys) << c.what;
}

TEST(TelnetFilter, ACommandSplitAcrossReadsStaysACommand) {
  // The door reads one byte at a time: the state must carry over calls.
  TelnetFilter filter;
  EXPECT_EQ(telnet_filter_byte(filter, 0xff), -1);
  EXPECT_EQ(telnet_filter_byte(filter, 0xfa), -1);
  // 0x50 is also the letter 'P', so a filter that forgot the open subnegotiation would return a
  // key here.
  for (uint8_t b : {0x1f, 0x00, 0x50, 0x00, 0x19}) EXPECT_EQ(telnet_filter_byte(filter, b), -1);
  EXPECT_EQ(telnet_filter_byte(filter, 0xff), -1);
  EXPECT_EQ(telnet_filter_byte(filter, 0xf0), -1);
  // 0xff 0xf0 closed the subnegotiation, so the next byte is a plain key again.
  EXPECT_EQ(telnet_filter_byte(filter, 'k'), 'k');
}

TEST(TelnetSafeCopy, NoLoneIacGoesOut) {
  const std::string text(
      "a\xff"
      "b\xfe\xff",
      5);
  char out[8] = {};
  ASSERT_EQ(telnet_safe_copy(text.data(), text.size(), out, sizeof out), 5u);
  // Each 0xff becomes one space, so the length stays 5, and 0xfe passes unchanged.
  EXPECT_EQ(std::string(out, 5), std::string("a b\xfe ", 5));
  // Only as much as fits.
  EXPECT_EQ(telnet_safe_copy(text.data(), text.size(), out, 2), 2u);
}

}  // namespace
