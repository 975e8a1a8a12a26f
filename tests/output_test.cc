#include <gtest/gtest.h>

#include <string>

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

}  // namespace
