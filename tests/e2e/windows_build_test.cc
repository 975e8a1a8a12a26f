// The Windows build against the native one (make test-windows): the same
// board and the same keys must give the same bytes on screen and in the
// sysop log, whatever the C runtime underneath does with line ends.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "support/board.h"
#include "support/door_runner.h"

namespace {

// Wednesday 13 January 2027, 12:00:00 UTC: the sample board's "now", so the
// network screen's ages and call-out marks are fixed too.
// Every screen: the top ten's four pages each take a key, the network
// screen, a refused key, the menu again, and out.
const std::string kKeys = "y123abcd4x_q";

// The sample board, with a DEAD.NET past 4 GiB (sparse) whose length a
// 32-bit file size would cut short.
void make_sample_board(const TestBoard& board, const char* ansi) {
  ASSERT_NO_FATAL_FAILURE(make_board(board, std::string("--ansi ") + ansi));
  ASSERT_EQ(truncate(board.path("net/wwivnet/DEAD.NET").c_str(), off_t{5} << 30), 0);
}

TEST(WindowsBuild, SameBytesAsTheNativeDoor) {
  if (!door_is_windows()) GTEST_SKIP() << "compares the Windows build; run by make test-windows";
  if (!have_faketime()) GTEST_SKIP() << "faketime is not installed";
  for (const char* ansi : {"0", "1"}) {
    SCOPED_TRACE(std::string("ansi ") + ansi);
    TestBoard native_board, windows_board;
    ASSERT_NO_FATAL_FAILURE(make_sample_board(native_board, ansi));
    ASSERT_NO_FATAL_FAILURE(make_sample_board(windows_board, ansi));
    const std::string log_before = native_board.read("gfiles/SYSOP.LOG");

    DoorOptions o;
    o.input = kKeys;
    o.frozen_time = kFrozenTime;
    o.dir = windows_board.dir();
    DoorRun windows = run_door_binary(o);
    o.dir = native_board.dir();
    o.command = {native_door_binary(), "CHAIN.TXT"};
    DoorRun native = run_door_binary(o);

    EXPECT_EQ(windows.exit_status, 0);
    EXPECT_EQ(native.exit_status, 0);
    EXPECT_FALSE(windows.timed_out);
    // The runs really went through every screen before they were compared.
    const bool colour = std::string(ansi) == "1";
    for (const char* mark :
         {"Calls Today", "Past 30 Days Activity", "Top Ten Downloaders", "Network Statistics for",
          "Thank you for using", colour ? "DEAD \x1b[0;1;32;40m5368709120" : "DEAD 5368709120"}) {
      EXPECT_NE(native.output.find(mark), std::string::npos) << mark;
    }
    EXPECT_EQ(colour, native.output.find("\x1b[") != std::string::npos);
    EXPECT_TRUE(windows.output == native.output) << "Windows:\n"
                                                 << windows.output << "\nnative:\n"
                                                 << native.output;

    const std::string windows_log = windows_board.read("gfiles/SYSOP.LOG");
    EXPECT_EQ(windows_log, native_board.read("gfiles/SYSOP.LOG"));
    // Appended in binary: CR LF as written, never CR CR LF.
    const std::string added =
        "\r\n   \x03"
        "1Vethrask\x03"
        "2: \x03"
        "5viewed Today's Statistics";
    ASSERT_EQ(windows_log.compare(0, log_before.size(), log_before), 0);
    EXPECT_EQ(windows_log.substr(log_before.size(), added.size()), added);
    EXPECT_EQ(windows_log.find("\r\r\n", log_before.size()), std::string::npos);
    EXPECT_EQ(windows_log.substr(windows_log.size() - 2), "\r\n");
  }
}

}  // namespace
