#include "console/output.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capture.h"
#include "console/console.h"
#include "console/keys.h"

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

// A write that exactly fills what is left of the buffer, one byte short of
// that and one byte over, behind waiting output of several sizes (0: an
// empty buffer, so the write is as long as the whole buffer), through both
// ways of writing. Every byte must arrive, in order.
TEST(Output, WritesAtTheBufferBoundary) {
  for (std::size_t waiting : {std::size_t{0}, std::size_t{1}, std::size_t{100},
                              kOutputBufferSize - 2}) {
    for (int over : {-1, 0, 1}) {
      for (bool formatted : {false, true}) {
        const std::size_t size = kOutputBufferSize - waiting + static_cast<std::size_t>(over);
        std::string captured;
        capture_output(&captured);
        const std::string before(waiting, 'b');
        out_write(before.data(), before.size());
        std::string piece(size, 'p');
        piece.back() = 'E';  // the last byte, which a cut would lose
        if (formatted) {
          out_printf("%s", piece.c_str());
        } else {
          out_write(piece.data(), piece.size());
        }
        out_write("!", 1);
        capture_output(nullptr);
        EXPECT_EQ(captured, before + piece + "!")
            << "waiting " << waiting << " over " << over << (formatted ? " printf" : " write");
      }
    }
  }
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
