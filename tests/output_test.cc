#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capture.h"
#include "console/console.h"
#include "console/keys.h"
#include "console/output.h"

namespace {

TEST(Output, LinesAcrossBufferBoundsArriveWholeAndInOrder) {
  std::string captured;
  capture_output(&captured);
  std::string expected;
  std::string line(997, 'a');
  for (int i = 0; i < 200; ++i) {
    line[0] = static_cast<char>('A' + i % 26);
    out_printf("%s%d\r\n", line.c_str(), i);
    expected += line + std::to_string(i) + "\r\n";
  }
  std::string wide(20000, 'w');  // one line longer than what is left in the buffer
  out_printf("[%s]", wide.c_str());
  expected += "[" + wide + "]";
  out_write("tail", 4);
  expected += "tail";
  capture_output(nullptr);
  EXPECT_EQ(captured, expected);
}

// A telnet client's Enter is CR LF or CR NUL: the byte after the CR is part
// of that Enter, neither read nor echoed. Anywhere else LF and NUL are keys.
TEST(ReadKey, TelnetEnterIsOneKey) {
  struct Case {
    std::string keys;
    std::vector<int> read;
  } cases[] = {
      {"\r\na", {'\r', 'a'}},
      {std::string("\r\0a", 3), {'\r', 'a'}},
      {"\r\r\n", {'\r', '\r'}},
      {"\r\n\n", {'\r', '\n'}},
      {std::string("\n\0x", 3), {'\n', 0, 'x'}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.keys));
    Capture capture(c.keys);
    std::vector<int> read;
    std::string echoed;
    for (int key; (key = read_key()) != kNoKey;) {
      read.push_back(key);
      echoed += static_cast<char>(key);
    }
    EXPECT_EQ(read, c.read);
    EXPECT_EQ(capture.text(), echoed);
  }
}

}  // namespace
