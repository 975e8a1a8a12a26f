// Boards as WWIV 5 writes them: lower-case file names, directories without a
// trailing separator, config.json in place of CONFIG.DAT, its drop file. The
// door must show them exactly as it shows the same board in the classic
// layout, and log where the BBS reads its instance log.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "support/board.h"
#include "support/door_runner.h"

namespace fs = std::filesystem;

namespace {

// Every screen: the top ten's four pages each take a key, the network
// screen, a refused key, the menu again, and out.
const std::string kKeys = "y123abcd4x_q";

// text without its lines that hold word; those lines go to removed.
// The lines that hold word go to removed, and with each the rest of a
// report row that goes on below its FTN address (a line of blanks to the
// bytes column).
std::string without_lines(const std::string& text, const std::string& word, std::string& removed) {
  std::string kept;
  bool after_removed = false;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    end = end == std::string::npos ? text.size() : end + 1;
    const std::string line = text.substr(at, end - at);
    const bool remove = line.find(word) != std::string::npos ||
                        (after_removed && line.rfind(std::string(19, ' '), 0) == 0);
    (remove ? removed : kept) += line;
    after_removed = remove;
    at = end;
  }
  return kept;
}

DoorRun run(const TestBoard& board, const std::string& chain, const std::string& keys = kKeys) {
  DoorOptions o;
  o.dir = board.dir();
  o.args = {chain};
  o.input = keys;
  if (have_faketime()) o.frozen_time = kFrozenTime;
  return run_door_binary(o);
}

TEST(Wwiv5Layout, SameScreensAndLogAsTheClassicLayout) {
  struct Case {
    const char* options;
    const char* mark;  // shows that the run reached the screen that differs most
  } cases[] = {
      {"--ansi 1", "Network Statistics for"},
      {"--ansi 0 --networks 3 --dead-all", "DEAD "},
      // No NETWORKS.DAT: the default network lives in the data directory,
      // "data" without a separator; config.json gives it no node.
      {"--ansi 1 --networks 0", "Top Ten Downloaders"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    TestBoard classic, wwiv5;
    ASSERT_NO_FATAL_FAILURE(make_board(classic, c.options));
    ASSERT_NO_FATAL_FAILURE(make_board(wwiv5, std::string(c.options) + " --wwiv5"));
    ASSERT_FALSE(wwiv5.exists("CONFIG.DAT") || wwiv5.exists("config.dat"));
    // config.json has no node number, event time or network-only window;
    // WWIV 5 leaves them 0 in CONFIG.DAT too.
    Bytes config(0);
    const std::string image = classic.read("CONFIG.DAT");
    config.data.assign(image.begin(), image.end());
    config.u16(954, 0).u16(986, 0).u16(4702, 0).u16(4704, 0);
    classic.write("CONFIG.DAT", config);

    const Snapshot classic_before = snapshot(classic.dir());
    const Snapshot wwiv5_before = snapshot(wwiv5.dir());
    const std::string classic_log = classic.read("gfiles/SYSOP.LOG");
    const std::string wwiv5_log = wwiv5.read("gfiles/inst-001.log");

    DoorRun a = run(classic, "CHAIN.TXT");
    DoorRun b = run(wwiv5, "chain.txt");
    EXPECT_EQ(a.exit_status, 0);
    EXPECT_EQ(b.exit_status, 0);
    for (const char* mark :
         {c.mark, "Calls Today", "Past 30 Days Activity", "Thank you for using"}) {
      EXPECT_NE(b.output.find(mark), std::string::npos) << mark << "\n" << b.output;
    }
    EXPECT_EQ(b.output.find("not found"), std::string::npos);
    // The FTN network that a WWIV 5 board with networks has besides: its
    // node line and its rows are the only lines the classic board lacks.
    std::string ftn;
    const std::string rest = without_lines(b.output, "fsxNet", ftn);
    EXPECT_TRUE(a.output == rest) << "classic:\n" << a.output << "\nWWIV 5:\n" << b.output;
    if (std::string(c.options).find("--networks 0") == std::string::npos) {
      for (const char* mark : {"fsxNet Node         :", " 21:4/158@fsxnet\r\n",
                               "fsxNet     21:4/100\r\n", "fsxNet     21:2/5\r\n"}) {
        EXPECT_NE(ftn.find(mark), std::string::npos) << mark << "\n" << ftn;
      }
      EXPECT_EQ(ftn.find("21:1/100"), std::string::npos) << "held mail is not waiting";
    } else {
      EXPECT_EQ(ftn, "");
    }

    // The entries land in the GFILES directory, after the BBS's own.
    const std::string added = classic.read("gfiles/SYSOP.LOG").substr(classic_log.size());
    EXPECT_NE(added.find("viewed Today's Statistics"), std::string::npos);
    EXPECT_EQ(wwiv5.read("gfiles/inst-001.log"), wwiv5_log + added);
    EXPECT_EQ(changed_files(classic_before, snapshot(classic.dir()), "gfiles/SYSOP.LOG"), "");
    EXPECT_EQ(changed_files(wwiv5_before, snapshot(wwiv5.dir()), "gfiles/inst-001.log"), "");
  }
}

TEST(Wwiv5Layout, MissingFilesNamedAsTheirUpperCaseSpelling) {
  TestBoard board;
  ASSERT_NO_FATAL_FAILURE(make_board(board, "--wwiv5"));
  board.remove("data/user.lst");
  board.remove("data/zlog.dat");
  DoorRun r = run(board, "chain.txt", "y23q");
  // The door's own separator: Windows joins with a backslash.
  const std::string data = board.dir() + (door_is_windows() ? "/data\\" : "/data/");
  EXPECT_NE(r.output.find(data + "ZLOG.DAT not found.\r\n"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find(data + "USER.LST not found.\r\n"), std::string::npos);

  board.remove("data/status.dat");
  r = run(board, "chain.txt");
  EXPECT_NE(r.output.find(data + "STATUS.DAT not found!  Program Aborted!\r\n"), std::string::npos);
  EXPECT_EQ(r.exit_status, 0);

  // Without config.dat the configuration is config.json; without either,
  // the message is the one a classic board gets.
  board.remove("config.json");
  r = run(board, "chain.txt");
  EXPECT_NE(r.output.find("CONFIG.DAT not found!  Program Aborted!\r\n"), std::string::npos);
  EXPECT_EQ(r.exit_status, 0);
}

// On Windows a backslash ends a directory as well as a slash does.
TEST(Wwiv5Layout, WindowsDirectoriesEndingInABackslash) {
  if (!door_is_windows()) GTEST_SKIP() << "a backslash is a separator on Windows only";
  TestBoard board;
  ASSERT_NO_FATAL_FAILURE(make_board(board, "--wwiv5"));
  std::string chain = board.read("chain.txt");
  for (const char* dir : {"/gfiles\n", "/data\n"}) {
    std::size_t at = chain.find(dir);
    ASSERT_NE(at, std::string::npos) << dir;
    chain.insert(at + std::string(dir).size() - 1, "\\");
  }
  board.write("chain.txt", chain);
  const std::string log = board.read("gfiles/inst-001.log");
  DoorRun r = run(board, "chain.txt", "y23abcdq");
  EXPECT_EQ(r.output.find("not found"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("Top Ten Downloaders"), std::string::npos);
  EXPECT_NE(board.read("gfiles/inst-001.log").find("viewed Top Ten Statistics", log.size()),
            std::string::npos);
}

TEST(Wwiv5Layout, ConfigDatWinsOverConfigJson) {
  TestBoard board;
  ASSERT_NO_FATAL_FAILURE(make_board(board, "--wwiv5"));
  Bytes config(5660);
  config.text(204, "data").text(772, "From Config Dat");
  for (const char* name : {"config.dat", "CONFIG.DAT"}) {
    SCOPED_TRACE(name);
    board.write(name, config);
    DoorRun r = run(board, "chain.txt", "y1q");
    EXPECT_NE(r.output.find("From Config Dat"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("The Crypt of Vethrask"), std::string::npos);
    board.remove(name);
  }
}

TEST(Wwiv5Layout, BadConfigJsonLeavesTheConfigurationEmpty) {
  const std::string good = R"({"config": {"systemname": "Named", "datadir": "data"}})";
  struct Case {
    const char* what;
    std::string text;
  } cases[] = {
      {"empty", ""},
      {"deeply nested", "[" + std::string(200000, '[') + std::string(200000, ']') + "]"},
      // Valid, but past the 24 MiB that is read: no configuration either.
      {"huge", std::string(std::size_t{24} << 20, ' ') + good},
      {"no config object", R"({"version": 1, "systemname": "Named"})"},
  };
  TestBoard board;
  ASSERT_NO_FATAL_FAILURE(make_board(board, "--wwiv5 --ansi 0"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    board.write("config.json", c.text);
    DoorRun r = run(board, "chain.txt", "y1q");
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_FALSE(r.timed_out);
    EXPECT_NE(r.output.find("  -[  Statistics for "), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("Thank you for using"), std::string::npos);
  }
  board.write("config.json", std::string(1 << 20, ' ').substr(good.size()) + good);
  EXPECT_NE(run(board, "chain.txt", "y1q").output.find("-[ Named Statistics for "),
            std::string::npos);
  // Nearly 1 MiB of objects in a list beside the configuration: read at
  // once (a parse that took the square of the list's length held the door
  // for a minute).
  std::string many = good.substr(0, good.size() - 1) + R"(, "x": [{})";
  while (many.size() < (1 << 20) - 8) many += ",{}";
  board.write("config.json", many + "]}");
  const auto start = std::chrono::steady_clock::now();
  EXPECT_NE(run(board, "chain.txt", "y1q").output.find("-[ Named Statistics for "),
            std::string::npos);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));

  // A folder in config.json's place is no file: as if there were none.
  board.remove("config.json");
  board.make_dir("config.json");
  DoorRun r = run(board, "chain.txt");
  EXPECT_NE(r.output.find("CONFIG.DAT not found!  Program Aborted!\r\n"), std::string::npos);
  EXPECT_EQ(r.exit_status, 0);
}

// What screen 1 shows after "WWIV version    :", colours dropped.
std::string wwiv_version_line(const std::string& output) {
  const std::size_t at = output.find("WWIV version    :");
  if (at == std::string::npos) return "";
  std::string line = output.substr(at, output.find("\r\n", at) - at);
  return line.substr(line.rfind(' ') + 1);
}

// The board that a real WWIV 5.9 wrote, in the folder the project's
// checkout sits beside; a user's clone has none.
class RealBoard : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::is_directory(WWIV5_BOARD_DIR)) {
      FAIL() << "the committed board WWIV 5 wrote is missing at " << WWIV5_BOARD_DIR;
    }
    board.copy_wwiv5_board(WWIV5_BOARD_DIR);
  }

  TestBoard board;
};

TEST_F(RealBoard, EveryScreenWithConfigJsonAloneOrWithConfigDat) {
  for (bool keep_config_dat : {false, true}) {
    SCOPED_TRACE(keep_config_dat ? "config.dat and config.json" : "config.json alone");
    if (!keep_config_dat) {
      board.remove("config.dat");
    } else if (!board.exists("config.dat")) {
      fs::copy_file(fs::path(WWIV5_BOARD_DIR) / "config.dat", board.path("config.dat"));
    }
    board.remove("gfiles/inst-001.log");
    const Snapshot before = snapshot(board.dir());

    DoorRun r = run(board, board.path("e/1/temp/chain.txt"));
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(r.output.find("not found"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("Vethrask Test BBS Statistics for"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("Chat Between    :\x1b[0;1;37;40m  8:30 pm"), std::string::npos);
    for (const char* mark : {"TestNet Node", "@1 (NET53)", "OtherNet Node", "@7 (NET53)",
                             "Past 30 Days Activity", "MARA VOSS", "ROOK", "Thank you for using"}) {
      EXPECT_NE(r.output.find(mark), std::string::npos) << mark;
    }
    // @2 has bytes waiting and a call-out entry: its row is in the report.
    EXPECT_NE(r.output.find("TestNet        2 "), std::string::npos) << r.output;
    // The version config.json's header records, not STATUS.DAT's 520.
    EXPECT_EQ(wwiv_version_line(r.output), "5.9.0");

    const std::string log = board.read("gfiles/inst-001.log");
    EXPECT_EQ(log.rfind("\r\n   \x03"
                        "1Vethrask\x03"
                        "2: \x03"
                        "5viewed Today's Statistics",
                        0),
              0u)
        << log;
    EXPECT_NE(log.find("viewed Network Statistics"), std::string::npos);
    EXPECT_FALSE(board.exists("gfilesinst-001.log"));
    EXPECT_EQ(changed_files(before, snapshot(board.dir()), "gfiles/inst-001.log"), "");
  }
}

// The screen, the page and the JSON show the version WWIV 5 recorded in
// config.json, whichever configuration file was read; on a board whose
// STATUS.DAT says it is older than WWIV 5, STATUS.DAT's number.
TEST_F(RealBoard, TheVersionWwivRecords) {
  std::string config = board.read("config.json");
  const std::string from = "\"5.9.0development\"";
  ASSERT_NE(config.find(from), std::string::npos);
  board.write("config.json", config.replace(config.find(from), from.size(), "\"5.9.0.3759\""));
  const std::string status = board.read("data/status.dat");
  ASSERT_GT(status.size(), 101u);
  ASSERT_EQ(static_cast<unsigned char>(status[100]) | static_cast<unsigned char>(status[101]) << 8,
            520);
  struct Case {
    bool config_dat;
    uint16_t bbs_version;
    const char* shown;
  } cases[] = {{false, 520, "5.9.0.3759"},
               {true, 520, "5.9.0.3759"},
               {true, 500, "5.9.0.3759"},
               {true, 499, "4.99"},
               {false, 451, "4.51"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.bbs_version) + (c.config_dat ? " config.dat" : ""));
    if (!c.config_dat) board.remove("config.dat");
    if (c.config_dat && !board.exists("config.dat")) {
      fs::copy_file(fs::path(WWIV5_BOARD_DIR) / "config.dat", board.path("config.dat"));
    }
    std::string patched = status;
    patched[100] = static_cast<char>(c.bbs_version & 0xff);
    patched[101] = static_cast<char>(c.bbs_version >> 8);
    board.write("data/status.dat", patched);

    DoorRun r = run(board, board.path("e/1/temp/chain.txt"));
    EXPECT_EQ(wwiv_version_line(r.output), c.shown) << r.output;
    DoorOptions o;
    o.dir = board.dir();
    o.args = {"--json", "-"};
    const DoorRun json = run_door_binary(o);
    EXPECT_NE(json.output.find("\"wwiv_version\":\"" + std::string(c.shown) + "\""),
              std::string::npos)
        << json.output.substr(0, 300);
    o.args = {"--html", "-"};
    const DoorRun html = run_door_binary(o);
    EXPECT_NE(html.output.find("<span id=\"wwiv-version\">" + std::string(c.shown) + "</span>"),
              std::string::npos);
  }
}

// A name typed at WWIV's CP437 console is stored as a raw byte in its JSON
// (0x81, ü), which is no UTF-8; WWIV reads it back unchanged, and so does
// the door, in each of the files that hold one.
TEST_F(RealBoard, RawCp437BytesInEveryJsonFile) {
  board.remove("config.dat");
  const auto put = [this](const char* file, const std::string& from, const std::string& to) {
    std::string text = board.read(file);
    const std::size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    board.write(file, text.replace(at, from.size(), to));
  };
  put("config.json", "\"Mara Voss\"", "\"J\x81rgen Voss\"");
  put("config.json", "\"Vethrask Test BBS\"", "\"Caf\x82 J\x81rgen\"");
  put("data/networks.json", "\"TestNet\"", "\"T\x81stNet\"");
  put("data/chains.json", "\"Vethrask Statistics\"", "\"Vethrask f\x81r J\x81rgen\"");

  DoorRun r = run(board, board.path("e/1/temp/chain.txt"));
  EXPECT_EQ(r.exit_status, 0);
  for (const char* mark : {"enter \x1b[0;1;36;40mCaf\x82 J\x81rgen",        // the greeting
                           "-[ Caf\x82 J\x81rgen Statistics for ",          // screen 1
                           "-[ Caf\x82 J\x81rgen Network Statistics for ",  // screen 4
                           "T\x81stNet Node        :", "T\x81stNet        2 "}) {
    EXPECT_NE(r.output.find(mark), std::string::npos) << mark << "\n" << r.output;
  }

  DoorOptions o;
  o.dir = board.dir();
  o.args = {"--check"};
  // (Its only fault: the chain's program is not in this copy.)
  const DoorRun check = run_door_binary(o);
  for (const std::string mark :
       {"OK    system name: \"Caf\xC3\xA9 J\xC3\xBCrgen\"",
        "OK    sysop name: \"J\xC3\xBCrgen Voss\"", "OK    network T\xC3\xBCstNet: node @1",
        "OK    config.json: line 21 holds the byte 0x82 (\xC3\xA9) in a text: a CP437 letter, as "
        "WWIV "
        "stores it",
        "networks.json: line 5 holds the byte 0x81 (\xC3\xBC)",
        "chains.json: line 6 holds the byte 0x81",
        "OK    chain 1 \"Vethrask f\xC3\xBCr J\xC3\xBCrgen\": E) Exec Mode STDIO"}) {
    EXPECT_NE(check.output.find(mark), std::string::npos) << mark << "\n" << check.output;
  }
  EXPECT_EQ(check.output.find("does not parse"), std::string::npos) << check.output;

  o.args = {"--json", "-"};
  const DoorRun json = run_door_binary(o);
  EXPECT_EQ(json.exit_status, 0) << json.output;
  EXPECT_NE(json.output.find("\"T\xC3\xBCstNet\""), std::string::npos) << json.output;
  o.args = {"--html", "-"};
  const DoorRun html = run_door_binary(o);
  EXPECT_EQ(html.exit_status, 0);
  for (const char* mark : {"Caf\xC3\xA9 J\xC3\xBCrgen", "T\xC3\xBCstNet"}) {
    EXPECT_NE(html.output.find(mark), std::string::npos) << mark;
  }
}

// On WWIV 5 the call-out hours are whole (L <= hour < H) and '=' only hides
// a node: @2's "(8 )20" is callable from 08:00 to 19:59, as wwivd calls it.
TEST_F(RealBoard, CallOutHoursAndHiddenNodesAsWwiv5MeansThem) {
  if (!have_faketime()) GTEST_SKIP() << "faketime is needed to pin the clock";
  struct Case {
    const char* at;
    bool callable;
  } cases[] = {{"07:59:59", false}, {"08:00:00", true}, {"08:03:00", true},
               {"19:41:00", true},  {"19:59:59", true}, {"20:00:00", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.at);
    DoorOptions o;
    o.dir = board.dir();
    o.args = {board.path("e/1/temp/chain.txt")};
    o.input = "y4q";
    o.frozen_time = std::string("2027-01-13 ") + c.at;  // a Wednesday
    const DoorRun r = run_door_binary(o);
    const std::string row = std::string(c.callable ? "*" : " ") + " \x1b[0;32;40mTestNet        2 ";
    EXPECT_NE(r.output.find(row), std::string::npos) << r.output;
  }

  // @2 hidden by '=': in no report, the page's and the JSON's included.
  std::string call_out = board.read("testnet/callout.net");
  call_out.replace(call_out.find("/60"), 3, "=  ");
  board.write("testnet/callout.net", call_out);
  DoorOptions o;
  o.dir = board.dir();
  o.args = {board.path("e/1/temp/chain.txt")};
  o.input = "y4q";
  const DoorRun screen = run_door_binary(o);
  EXPECT_NE(screen.output.find("Attempt\r\n"), std::string::npos) << screen.output;
  EXPECT_EQ(screen.output.find("TestNet        2 "), std::string::npos) << screen.output;
  EXPECT_NE(screen.output.find("--NONE--"), std::string::npos) << screen.output;
  o.input.clear();
  o.args = {"--json", "-"};
  const DoorRun json = run_door_binary(o);
  EXPECT_EQ(json.exit_status, 0);
  EXPECT_NE(json.output.find("\"traffic\":[],\"pending_list\":[]"), std::string::npos)
      << json.output;
  o.args = {"--check"};
  EXPECT_NE(run_door_binary(o).output.find("1 with 504 bytes pending, report rows: 0"),
            std::string::npos);
}

// The sysop's name shows on the greeting of a busy day only.
TEST_F(RealBoard, SysopNameFromConfigJson) {
  board.remove("config.dat");
  Bytes status(0);
  const std::string image = board.read("data/status.dat");
  status.data.assign(image.begin(), image.end());
  board.write("data/status.dat", status.u16(75, 51));
  DoorRun r = run(board, board.path("e/1/temp/chain.txt"), "n");
  EXPECT_NE(r.output.find("Welcome to Vethrask Test BBS!"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("Mara Voss is overcome"), std::string::npos);
}

// The same board after its sysop added an FTN network (fsxNet), an
// Internet and a news network in wwivconfig.
class RealFtnBoard : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::is_directory(WWIV5_BOARD_DIR) || !fs::is_directory(WWIV5_FTN_DIR)) {
      FAIL() << "the committed FTN network WWIV 5 wrote is missing at " << WWIV5_FTN_DIR;
    }
    board.copy_wwiv5_board(WWIV5_BOARD_DIR);
    board.add_wwiv5_ftn(WWIV5_FTN_DIR);
  }
  std::string network_screen() {
    DoorRun r = run(board, board.path("e/1/temp/chain.txt"), "y4q");
    EXPECT_EQ(r.exit_status, 0);
    const std::size_t at = r.output.find("Network Statistics for");
    return at == std::string::npos ? r.output : r.output.substr(at);
  }

  TestBoard board;
};

TEST_F(RealFtnBoard, AddressAndMailWaitingFromNetworksJson) {
  const Snapshot before = snapshot(board.dir());
  const std::string screen = network_screen();
  const std::string c10 = "\x1b[0;1;32;40m";
  const auto node_line = [&c10](const char* label, const char* node) {
    std::string line = "\x1b[0;1;33;40m";
    line += label;
    line += c10;
    line += node;
    return line;
  };
  for (const std::string& line : {node_line("TestNet Node        :", " @1 (NET53)\r\n"),
                                  // No net version after an FTN address: it means nothing there.
                                  node_line("fsxNet Node         :", " 21:4/158@fsxnet\r\n"),
                                  node_line("Internet Node       :", " @0 (NET53)\r\n"),
                                  node_line("Usenet Node         :", " @0 (NET53)\r\n"),
                                  // 21:4/100's .flo names the bundle of 15,000 bytes; auto
                                  // call-outs on. The address on a line of its own, the row's
                                  // columns below it where the headings have them.
                                  "* \x1b[0;32;40mfsxNet     21:4/100\r\n" + std::string(19, ' ') +
                                      c10 + "   15000  \x1b[0;1;33;40m      n/a ",
                                  std::string("\x1b[0;32;40mTestNet        2 ")}) {
    EXPECT_NE(screen.find(line), std::string::npos) << line << "\n" << screen;
  }
  // 21:1/100's mail is held: no row.
  EXPECT_EQ(screen.find("21:1/100"), std::string::npos) << screen;
  EXPECT_EQ(changed_files(before, snapshot(board.dir()), "gfiles/inst-001.log"), "");
}

TEST_F(RealFtnBoard, NetworksJsonWinsOverNetworksDat) {
  // Renamed in networks.json only: the legacy copy is stale.
  std::string json = board.read("data/networks.json");
  json.replace(json.find("\"OtherNet\""), 10, "\"Renamed\"");
  board.write("data/networks.json", json);
  std::string screen = network_screen();
  EXPECT_NE(screen.find("Renamed Node        :"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("OtherNet"), std::string::npos);

  // networks.json that does not parse: networks.dat, whose FTN record has
  // no address and no outbound directory.
  board.write("data/networks.json", json.substr(0, json.size() / 2));
  screen = network_screen();
  EXPECT_NE(screen.find("OtherNet Node       :\x1b[0;1;32;40m @7 (NET53)"), std::string::npos)
      << screen;
  EXPECT_NE(screen.find("fsxNet Node         :\x1b[0;1;32;40m FTN\r\n"), std::string::npos);
  EXPECT_EQ(screen.find("21:4/100"), std::string::npos);
  EXPECT_NE(screen.find("TestNet        2 "), std::string::npos);
}

}  // namespace
