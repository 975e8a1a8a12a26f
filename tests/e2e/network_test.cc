// Menu choice 4: the network list and the connection report, run through
// the real door on small boards with the clock held still.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "support/board.h"
#include "support/door_runner.h"

namespace {

// Wednesday 13 January 2027, 12:00:00 UTC.
constexpr auto kNow = static_cast<int32_t>(kFrozenSeconds);

// The colour sequences of the attributes the screen uses.
const std::string C2 = "\x1b[0;32;40m", C6 = "\x1b[0;36;40m", C9 = "\x1b[0;1;31;40m",
                  C10 = "\x1b[0;1;32;40m", C11 = "\x1b[0;1;33;40m", C12 = "\x1b[0;1;34;40m",
                  C13 = "\x1b[0;1;35;40m", C14 = "\x1b[0;1;36;40m";

const std::string kNever16 = "      - NEVER - ";  // " - NEVER - " right-justified in 16

struct Net {
  std::string name;
  std::string dir;
  uint16_t node;
};

Bytes contact(uint16_t node, int32_t connect, int32_t transfer, int32_t attempt, int32_t pending) {
  return contact_record(node, connect, transfer, attempt, pending);
}

std::string as_text(const Bytes& b) { return b.str(); }

class NetworkScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!have_faketime()) GTEST_SKIP() << "faketime is not installed";
  }

  void write_board(const std::vector<Net>& nets, bool ansi) {
    Drop drop;
    drop.ansi = ansi ? "1" : "0";
    board.write("CHAIN.TXT", TestBoard::drop_file(drop));
    board.write("CONFIG.DAT", TestBoard::minimal_config());  // cfg_data_dir "data/"
    board.write("data/STATUS.DAT", TestBoard::minimal_status().u16(102, 38));
    Bytes list;
    for (const Net& n : nets) list.append(network_record(n.name, n.dir, n.node));
    board.write("data/NETWORKS.DAT", list);
    board.make_dir("gfiles");
  }

  // Twenty networks sharing one folder, whose CONTACT.NET holds 65,000
  // records of call-out node 7 (a board's largest, within the bound), each
  // with a last transfer and so kept for the pending list; only the last
  // has bytes pending, one row of the report. Every network's table at
  // once would take over 40 MB.
  void write_many_kept_contacts() {
    std::vector<Net> nets;
    std::vector<std::string> names;
    for (int i = 1; i <= 20; ++i) names.push_back("Net" + std::to_string(i));
    for (const std::string& name : names) nets.push_back({name.c_str(), "net/a/", 1});
    write_board(nets, false);
    board.write("net/a/CALLOUT.NET", "@7\r\n");
    std::string records;
    for (int i = 0; i < 64999; ++i) records += as_text(contact(7, 0, 1000, 0, 0));
    records += as_text(contact(7, 0, 1000, 0, 10));
    board.write("net/a/CONTACT.NET", records);
  }

  // address_limit: the door's RLIMIT_AS in bytes, 0 for none.
  DoorRun run(const std::string& keys, long address_limit = 0) {
    DoorOptions o;
    o.dir = board.dir();
    o.input = keys;
    o.frozen_time = kFrozenTime;
    o.address_limit = address_limit;
    return run_door_binary(o);
  }

  // What the first choice of 4 printed, up to the next prompt's colour.
  static std::string screen(const DoorRun& r, const std::string& menu) {
    std::string start_mark = "Which option " + menu + ": 4\r\n";
    std::size_t start = r.output.find(start_mark);
    if (start == std::string::npos) return "(no network screen in: " + r.output + ")";
    start += start_mark.size();
    std::size_t end = r.output.find("Which option", start);
    return r.output.substr(start, end == std::string::npos ? end : end - start);
  }

  TestBoard board;
};

TEST_F(NetworkScreen, OneNetworkWholeScreen) {
  write_board({{"WWIVnet", "net/w/", 1}}, true);
  // 10 open; 20 never ('+'); 30 inside (8)17; 40 first '=' (shut on a
  // weekday noon), then open again: the later entry decides; 40000 prints
  // as a negative 16-bit number.
  board.write("net/w/CALLOUT.NET",
              "@10 & \"pw1\"\r\n@20 +\r\n@30 (8)17\r\n@40 =\r\n@40\r\n@40000\r\n");
  board.write("net/w/CONTACT.NET",
              contact(10, kNow - 90061, kNow - 3600, kNow - 60, 1200)
                  .append(contact(20, 0, 0, kNow - 100, -5))
                  .append(contact(25, kNow - 5, kNow - 5, kNow - 5, 999))  // no call-out entry
                  .append(contact(30, kNow - 5, kNow - 5, kNow - 5, 0))    // nothing pending
                  .append(contact(40, kNow - 7200, kNow - 259205, kNow + 10, 50))
                  .append(contact(40000, 0, -1, 0, 77))
                  .append(contact(10, 1, 0, kNow - 1, 3)));
  board.write("net/w/DEAD.NET", std::string(2048, 'd'));

  DoorRun r = run("Y4Q");
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(screen(r, "[1-4,Q]"),
            "\r\n" + C14 +
                "  -[ Test BBS Network Statistics for 12/22/26 ]-\r\n"
                "\r\n" +
                C11 + "WWIVnet Node        :" + C10 +
                " @1 (NET38)\r\n"
                "\r\n"
                "\n\r" +
                C6 + " Net     Bytes              Time       Since       Last       \r\n" + C6 +
                " Node   Pending      Connect          Transfer         Attempt\r\n" + C12 + "*" +
                C2 + "   10 " + C10 + "    1200  " + C11 + " 1 days  1:01:01 " + C14 +
                " 0 days  1:00:00 " + C13 + " 0 days  0:01:00\r\n" + C12 + " " + C2 + "   20 " +
                C10 + "      -5  " + C11 + kNever16 + " " + C14 + kNever16 + " " + C13 +
                " 0 days  0:01:40\r\n" + C12 + "*" + C2 + "   40 " + C10 + "      50  " + C11 +
                " 0 days  2:00:00 " + C14 + " 3 days  0:00:05 " + C13 + "  Time corrupted\r\n" +
                // Stamps are unsigned: 0xFFFFFFFF is a stamp yet to come.
                C12 + "*" + C2 + "-25536 " + C10 + "      77  " + C11 + kNever16 + " " + C14 +
                "  Time corrupted " + C13 + kNever16 + "\r\n" + C12 + "*" + C2 + "   10 " + C10 +
                "       3  " + C11 + "20831 days 11:59:59 " + C14 + kNever16 + " " + C13 +
                " 0 days  0:00:01\r\n" + "  " + C9 + "DEAD " + C10 +
                "    2048\r\n"
                "\r\n"
                // The menu's blank line and the colour of its prompt.
                "\r\n" +
                C13);
}

TEST_F(NetworkScreen, SeveralNetworksWithoutColour) {
  write_board({{"Alphanet", "net/a/", 1},
               {"Fido Net", "net/f/", 0},
               {"FifteenCharsNet", "net/l/", 7},
               {"Last", "net/z/", 0}},
              false);
  board.write("net/a/CALLOUT.NET", "@2\r\n@3 +\r\n");
  board.write("net/a/CONTACT.NET", contact(2, 0, 0, kNow - 60, 10).append(contact(3, 0, 0, 0, 20)));
  board.write("net/a/DEAD.NET", "");
  // A network without a node of its own is listed but left out of the report.
  board.write("net/f/CALLOUT.NET", "@2\r\n");
  board.write("net/f/CONTACT.NET", contact(2, 0, 0, 0, 99));
  board.write("net/f/DEAD.NET", std::string(100, 'd'));
  board.write("net/l/CONTACT.NET", contact(5, 0, 0, 0, 1));  // no CALLOUT.NET: no row
  board.write("net/l/DEAD.NET", std::string(4096, 'd'));

  DoorRun r = run("Y44Q");
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(screen(r, "[1-4,Q]"),
            "\r\n"
            "  -[ Test BBS Network Statistics for 12/22/26 ]-\r\n"
            "\r\n"
            "Alphanet Node       : @1 (NET38)\r\n"
            "Fido Node           : @0 (NET38)\r\n"
            "FifteenCharsNet Node: @7 (NET38)\r\n"
            "Last Node           : @0 (NET38)\r\n"
            "\r\n"
            "\n\r"
            "  Network   Net     Bytes              Time       Since       Last       \r\n"
            "    Name    Node   Pending      Connect          Transfer         Attempt\r\n"
            "* Alphanet       2       10  " +
                kNever16 + " " + kNever16 +
                "  0 days  0:01:00\r\n"
                "  Alphanet       3       20  " +
                kNever16 + " " + kNever16 + " " + kNever16 +
                "\r\n"
                "  Alphanet    DEAD        0\r\n"
                "  FifteenCharsNet  DEAD     4096\r\n"
                "\r\n"
                "\r\n");
  // The screen leaves the last network selected; its node is 0, so choice 4
  // is no longer offered, and pressing it does nothing.
  std::size_t after = r.output.find("Network Statistics for");
  ASSERT_NE(after, std::string::npos);
  EXPECT_NE(r.output.find("Which option [1-3,Q]: 4\r\n\r\nWhich option [1-3,Q]: Q", after),
            std::string::npos)
      << r.output;
  EXPECT_EQ(r.output.find("Network Statistics for", after + 1), std::string::npos);
}

// The first network is the one selected at start: without a node of its
// own, choice 4 is not offered even though a later network has one.
TEST_F(NetworkScreen, FirstNetworkDecidesTheMenuAtStart) {
  write_board({{"Nonode", "net/a/", 0}, {"Second", "net/b/", 3001}}, false);
  DoorRun r = run("Y4Q");
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.output.find("Network Statistics"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("Which option [1-3,Q]: 4\r\n\r\nWhich option [1-3,Q]: Q"),
            std::string::npos)
      << r.output;
}

TEST_F(NetworkScreen, NothingToShow) {
  write_board({{"Alphanet", "net/a/", 1}, {"Beta", "net/b/", 2}}, false);
  board.write("net/a/CALLOUT.NET", "@2\r\n");
  board.write("net/a/CONTACT.NET", contact(2, 0, 0, 0, 0));  // nothing pending
  DoorRun r = run("Y4Q");
  EXPECT_EQ(r.exit_status, 0);
  std::string s = screen(r, "[1-4,Q]");
  const std::string tail =
      "\n\r"
      "  Network   Net     Bytes              Time       Since       Last       \r\n"
      "    Name    Node   Pending      Connect          Transfer         Attempt\r\n"
      "--NONE--\r\n"
      "\r\n";
  ASSERT_GE(s.size(), tail.size()) << s;
  EXPECT_EQ(s.substr(s.size() - tail.size()), tail);
}

TEST_F(NetworkScreen, FilesAreLeftUntouched) {
  ASSERT_NO_FATAL_FAILURE(make_board(board, "--networks 3 --dead-all"));
  const Snapshot before = snapshot(board.dir());
  ASSERT_TRUE(before.count("net/wwivnet/CALLOUT.NET") && before.count("net/icenet/CONTACT.NET"));

  DoorRun r = run("Y44Q");
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(changed_files(before, snapshot(board.dir()), "gfiles/SYSOP.LOG"), "");
  // Shown twice from the same tables, the screens are the same.
  std::size_t first = r.output.find("Network Statistics for");
  std::size_t second = r.output.find("Network Statistics for", first + 1);
  ASSERT_NE(second, std::string::npos);
  std::size_t first_end = r.output.find("Which option", first);
  std::size_t second_end = r.output.find("Which option", second);
  EXPECT_EQ(r.output.substr(first, first_end - first),
            r.output.substr(second, second_end - second));
  EXPECT_NE(r.output.find("* "), std::string::npos);  // the board has rows to show
}

TEST_F(NetworkScreen, ReadOnlyTablesAreRead) {
  write_board({{"Alphanet", "net/a/", 1}}, false);
  board.write("net/a/CALLOUT.NET", "@2\r\n");
  board.write("net/a/CONTACT.NET", contact(2, 0, 0, 0, 10));
  for (const char* name : {"net/a/CALLOUT.NET", "net/a/CONTACT.NET"}) {
    ASSERT_EQ(chmod(board.path(name).c_str(), 0444), 0);
  }
  DoorRun r = run("Y4Q");
  EXPECT_NE(r.output.find("Attempt\r\n*    2       10"), std::string::npos) << r.output;
}

#if defined(__SANITIZE_ADDRESS__)
#define VETHRASK_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VETHRASK_ASAN 1
#endif
#endif

// Why a test of the door running short under a tight RLIMIT_AS cannot run
// here, or null where it can.
const char* no_tight_address_limit() {
#ifdef VETHRASK_ASAN
  return "an address-space limit cannot work under AddressSanitizer";
#endif
  if (door_is_windows()) return "RLIMIT_AS is POSIX only";
  if (door_is_under_valgrind()) return "valgrind needs more address space than the limit";
  return nullptr;
}

// A CALLOUT.NET of megabytes, read in many pieces: the screen is that of
// a file holding only each node's last entry. Each node's entries run
// through the whole file, so only its last one gives its mark.
TEST_F(NetworkScreen, LongCallOutFileShowsEachNodesLastEntry) {
  std::mt19937 rng(5);
  const char* const options[] = {"", " +", " ~", " (22)6", " (8)17", " -", " =", " & \"pw\""};
  std::string text;
  std::map<int, std::string> last;
  while (text.size() < (std::size_t{9} << 20)) {
    const int node = static_cast<int>(1 + rng() % 300);
    const std::string line = "@" + std::to_string(node) + options[rng() % 8] + "\r\n";
    text += line;
    last[node] = line;
  }
  std::string short_file;
  for (const auto& [node, line] : last) short_file += line;
  write_board({{"WWIVnet", "net/w/", 1}}, true);
  Bytes contacts;
  for (uint16_t node = 1; node <= 300; ++node)
    contacts.append(contact(node, kNow - 60, kNow - 60, kNow - 60, node));
  board.write("net/w/CONTACT.NET", contacts);

  board.write("net/w/CALLOUT.NET", short_file);
  const DoorRun last_only = run("Y4Q");
  board.write("net/w/CALLOUT.NET", text);
  const DoorRun long_file = run("Y4Q");
  EXPECT_EQ(long_file.exit_status, 0);
  const std::string shown = screen(long_file, "[1-4,Q]");
  EXPECT_EQ(shown, screen(last_only, "[1-4,Q]"));
  const auto count = [&](const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = shown.find(what); at != std::string::npos; at = shown.find(what, at + 1))
      ++n;
    return n;
  };
  EXPECT_GT(count(C12 + "*"), 50U) << shown;
  EXPECT_GT(count(C12 + " "), 50U) << shown;
}

// CALLOUT.NET and CONTACT.NET are read whole only within their bounds:
// files of 1.5 GiB (sparse) are named and their network has no rows, at
// once and in a 512 MB address space.
TEST_F(NetworkScreen, FilesOverTheirBoundAreNamed) {
#ifdef VETHRASK_ASAN
  GTEST_SKIP() << "an address-space limit cannot work under AddressSanitizer";
#endif
  if (door_is_windows()) GTEST_SKIP() << "RLIMIT_AS is POSIX only";
  constexpr off_t kBig = off_t{3} << 29;  // 1.5 GiB
  struct Case {
    const char* file;
    const char* line;
  } cases[] = {
      {"net/a/CALLOUT.NET", "CALLOUT.NET is larger than 16777216 bytes\r\n"},
      {"net/a/CONTACT.NET", "CONTACT.NET is larger than 4194304 bytes\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    board.remove("net");
    write_board({{"Alphanet", "net/a/", 1}}, false);
    board.write("net/a/CALLOUT.NET", "@7 \"pw\"\r\n");
    board.write("net/a/CONTACT.NET", as_text(contact(7, 0, 0, 0, 10)));
    ASSERT_EQ(truncate(board.path(c.file).c_str(), kBig), 0);
    DoorRun r = run("Y4Q", 512L << 20);
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_NE(r.output.find(std::string("Attempt\r\n") + c.line + "--NONE--\r\n"),
              std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("Thank you"), std::string::npos);
  }
}

// One network's files are read and let go before the next network's: a
// screen of twenty networks needs the memory of one. The page keeps every
// network's pending list, so there memory runs out: the sysop's run ends
// with the door's one message, status 1, and leaves no file behind.
TEST_F(NetworkScreen, OneNetworksMemoryForTheScreenTheRunEndsWhereMemoryRunsOut) {
  if (const char* why = no_tight_address_limit()) GTEST_SKIP() << why;
  write_many_kept_contacts();
  DoorRun screen_run = run("Y4Q", 32L << 20);
  EXPECT_EQ(screen_run.exit_status, 0);
  std::size_t rows = 0;
  for (std::size_t at = screen_run.output.find("      7       10"); at != std::string::npos;
       at = screen_run.output.find("      7       10", at + 1)) {
    ++rows;
  }
  EXPECT_EQ(rows, 20u) << screen_run.output;
  EXPECT_EQ(screen_run.output.find("memory"), std::string::npos);

  const Snapshot before = snapshot(board.dir());
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--json", "-"}, {"--html", board.path("page.html")}}) {
    DoorOptions o;
    o.dir = board.dir();
    o.args = args;
    o.address_limit = 32L << 20;
    o.split_error = true;
    const DoorRun r = run_door_binary(o);
    EXPECT_EQ(r.exit_status, 1) << args[0];
    EXPECT_EQ(r.output, "") << args[0];
    EXPECT_EQ(r.error, "vethrask: not enough memory\n") << args[0];
  }
  // No page, and no temporary file beside it.
  EXPECT_EQ(changed_files(before, snapshot(board.dir()), "gfiles/SYSOP.LOG"), "");
}

// Memory running out while the host's JSON is parsed ends the run the same
// way: the parser's own allocations fail as the door's do, never a crash.
TEST(JsonMemory, RunningOutWhileParsingEndsTheRunAsOne) {
  if (const char* why = no_tight_address_limit()) GTEST_SKIP() << why;
  TestBoard board;
  ASSERT_NO_FATAL_FAILURE(make_board(board, "--wwiv5"));
  // A million empty objects beside the configuration: 3 MB of text, within
  // the bounds, but more than 32 MB once built.
  std::string text = R"({"config": {"systemname": "Named", "datadir": "data"}, "x": [{})";
  for (int i = 1; i < 1000000; ++i) text += ",{}";
  board.write("config.json", text + "]}");
  DoorOptions o;
  o.dir = board.dir();
  o.args = {"--json", "-"};
  o.split_error = true;
  DoorRun r = run_door_binary(o);
  EXPECT_EQ(r.exit_status, 0) << r.error;
  EXPECT_NE(r.output.find(R"("name":"Named")"), std::string::npos);
  o.address_limit = 32L << 20;
  r = run_door_binary(o);
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.output, "");
  EXPECT_EQ(r.error, "vethrask: not enough memory\n");
}

}  // namespace
