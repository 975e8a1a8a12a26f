// vethrask --check, --help and --version: the sysop's view of a board. A
// good board gives exit status 0 and its facts; each usual setup fault gives
// one WARN or FAIL line naming it; nothing on the board changes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "support/board.h"
#include "support/door_runner.h"
#include "vethrask_version.h"

namespace fs = std::filesystem;

namespace {

// dir and name joined with the door's own separator.
std::string joined(const std::string& dir, const std::string& name) {
  return dir + (door_is_windows() ? "\\" : "/") + name;
}

DoorRun check(const std::string& dir, const std::vector<std::string>& args) {
  DoorOptions o;
  o.dir = dir;
  o.args = {"--check"};
  o.args.insert(o.args.end(), args.begin(), args.end());
  return run_door_binary(o);
}

std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The check's output holds the line that starts with the tag and holds
// text. Windows finds a file by either spelling of its name and reports the
// upper-case one, so there the text is matched without case.
bool has_line(const std::string& output, const std::string& tag, std::string text) {
  std::string head = tag + "  ";
  if (door_is_windows()) {
    text = lower(text);
    head = lower(head);
  }
  for (std::size_t at = 0; at < output.size();) {
    std::size_t end = output.find('\n', at);
    if (end == std::string::npos) end = output.size();
    std::string line = output.substr(at, end - at);
    if (door_is_windows()) line = lower(line);
    if (line.rfind(head, 0) == 0 && line.find(text) != std::string::npos) return true;
    at = end + 1;
  }
  return false;
}

int count_tag(const std::string& output, const std::string& tag) {
  int n = 0;
  for (std::size_t at = output.find(tag + "  "); at != std::string::npos;
       at = output.find(tag + "  ", at + 1)) {
    if (at == 0 || output[at - 1] == '\n') ++n;
  }
  return n;
}

// The copy of the real board, with the program its door chain names put in
// place: any file that may be run does, since the check only looks.
void copy_real_board(TestBoard& board) {
  board.copy_wwiv5_board(WWIV5_BOARD_DIR);
  board.write("vethrask", std::string("#!/bin/sh\n"));
  fs::permissions(board.path("vethrask"), fs::perms::owner_all);
}

// The first occurrence of from in the board's file replaced by to.
void replace_in(TestBoard& board, const std::string& name, const std::string& from,
                const std::string& to) {
  std::string text = board.read(name);
  const std::size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  board.write(name, text.replace(at, from.size(), to));
}

TEST(Check, GoodSampleBoardsInBothLayouts) {
  struct Case {
    const char* options;
    const char* chain;
    const char* config;  // the configuration line
    std::vector<std::string> facts;
  } cases[] = {
      {"--ansi 1",
       "CHAIN.TXT",
       "configuration: CONFIG.DAT, 5660 bytes",
       {"data directory: \"data/\"", "DATA line: \"data/\"",
        std::string("STATUS.DAT: 151 bytes, version 4.51,") + " network version 38",
        "ZLOG.DAT: 840 bytes, 40 days", "USER.LST: 308224 bytes, 300 users",
        "network WWIVnet: node @11465", "CALLOUT.NET: 198 bytes, 8 nodes",
        "CONTACT.NET: 408 bytes, 12 records, 9 with 17817685 bytes pending, report rows: 5",
        "DEAD.NET: 2048 bytes", "network FidoNet: node @15180",
        "sysop log: gfiles/SYSOP.LOG exists", "screens 1, 2, 3 and 4 offered"}},
      // Directory texts without a separator are fine now, and said to be.
      {"--ansi 1 --wwiv5",
       "chain.txt",
       "configuration: config.json",
       {"data directory: \"data\" (no trailing separator: the door adds one)",
        "/data\" (no trailing separator: the door adds one)", "status.dat: 151 bytes",
        "zlog.dat: 840 bytes, 40 days", "user.lst: 308224 bytes, 300 users",
        "callout.net: 198 bytes, 8 nodes", "networks: " + joined("data", "networks.json") + ",",
        "3 networks (" + joined("data", "networks.dat is not read)"),
        "network fsxNet: FTN, address 21:4/158@fsxnet, directory \"net/fsxnet\"",
        "fido_callout.json: 357 bytes, 3 nodes, 2 with mail waiting in \"" +
            joined("net/fsxnet", "out/\""),
        joined("gfiles", "inst-001.log exists and can be appended to"),
        "screens 1, 2, 3 and 4 offered"}},
      {"--net-version 0 --networks 0",
       "CHAIN.TXT",
       "configuration: CONFIG.DAT",
       {"networks: none (network version 0)", "screens 1, 2 and 3 offered"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    TestBoard board;
    ASSERT_NO_FATAL_FAILURE(make_board(board, c.options));
    const Snapshot before = snapshot(board.dir());
    DoorRun r = check(board.dir(), {c.chain});
    EXPECT_EQ(r.exit_status, 0) << r.output;
    EXPECT_TRUE(has_line(r.output, "OK  ", c.config)) << r.output;
    EXPECT_TRUE(has_line(r.output, "OK  ", "system name: \"The Crypt of Vethrask\""));
    EXPECT_TRUE(has_line(r.output, "OK  ", "caller: \"Wanderer\", width 80, ANSI"));
    for (const std::string& fact : c.facts) {
      EXPECT_TRUE(has_line(r.output, "OK  ", fact)) << fact << "\n" << r.output;
    }
    // Piped in and out, as the tests run it: nothing to warn of.
    EXPECT_EQ(count_tag(r.output, "WARN") + count_tag(r.output, "FAIL"), 0) << r.output;
    EXPECT_EQ(r.output.find('\x1b'), std::string::npos);
    EXPECT_EQ(changed_files(before, snapshot(board.dir()), ""), "");

    // Without a drop file the configuration's data directory is used.
    r = check(board.dir(), {});
    EXPECT_EQ(r.exit_status, 0) << r.output;
    EXPECT_TRUE(has_line(r.output, "OK  ", "(no drop file checked)")) << r.output;
    EXPECT_EQ(changed_files(before, snapshot(board.dir()), ""), "");
  }
}

// Each usual fault: its one line, and the exit status a caller's run implies.
TEST(Check, UsualFaultsNamedInOneLine) {
  struct Case {
    const char* what;
    void (*spoil)(TestBoard&);
    const char* tag;
    std::string line;
    int status;
  } cases[] = {
      {"config.json only", [](TestBoard&) {}, "OK  ", "configuration: config.json", 0},
      {"a network's files missing",
       [](TestBoard& b) {
         b.remove("net/fidonet/callout.net");
         b.remove("net/fidonet/contact.net");
       },
       "WARN",
       joined("net/fidonet", "CALLOUT.NET not found (nor ") +
           joined("net/fidonet", "callout.net): no rows for FidoNet"),
       0},
      {"no daily log yet", [](TestBoard& b) { b.remove("data/zlog.dat"); }, "WARN",
       joined("/data", "ZLOG.DAT not found"), 0},
      {"no network list",
       [](TestBoard& b) {
         b.remove("data/networks.dat");
         b.remove("data/networks.json");
       },
       "WARN",
       joined("data", "NETWORKS.DAT not found (nor ") +
           joined("data", "networks.dat): one default network, WWIVnet, node @0"),
       0},
      {"no sysop log named",
       [](TestBoard& b) {
         // Lines 16 and 18 emptied; WWIV 5 ends them with LF alone.
         std::string chain = b.read("chain.txt");
         std::size_t at = 0;
         for (int line = 0; line < 19; ++line) {
           std::size_t end = chain.find('\n', at);
           if (line == 16 || line == 18) {
             chain.erase(at, end - at);
             end = at;
           }
           at = end + 1;
         }
         b.write("chain.txt", chain);
       },
       "WARN", "sysop log: the drop file names none (lines 16 and 18): no log entries", 0},
      {"no GFILES folder", [](TestBoard& b) { fs::remove_all(b.path("gfiles")); }, "WARN",
       "/gfiles does not exist: no log entries", 0},
      {"no STATUS.DAT", [](TestBoard& b) { b.remove("data/status.dat"); }, "FAIL",
       joined("/data", "status.dat): the door ends at once"), 1},
      {"no USER.LST", [](TestBoard& b) { b.remove("data/user.lst"); }, "FAIL",
       joined("/data", "user.lst): screen 3 ends the caller's run"), 1},
      {"no drop file", [](TestBoard& b) { b.remove("chain.txt"); }, "FAIL",
       "drop file: Can't open chain.txt", 1},
      {"no configuration", [](TestBoard& b) { b.remove("config.json"); }, "FAIL",
       "configuration: no CONFIG.DAT, config.dat or config.json in ", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestBoard board;
    ASSERT_NO_FATAL_FAILURE(make_board(board, "--wwiv5"));
    c.spoil(board);
    const Snapshot before = snapshot(board.dir());
    DoorRun r = check(board.dir(), {"chain.txt"});
    EXPECT_EQ(r.exit_status, c.status) << r.output;
    EXPECT_TRUE(has_line(r.output, c.tag, c.line)) << r.output;
    EXPECT_EQ(count_tag(r.output, "FAIL"), c.status == 0 ? 0 : 2) << r.output;
    EXPECT_TRUE(has_line(r.output, c.status == 0 ? "OK  " : "FAIL",
                         c.status == 0 ? "a caller's run would work" : "would not work"));
    EXPECT_EQ(changed_files(before, snapshot(board.dir()), ""), "");
  }
}

// The chain started outside the BBS root: the drop file is found, the
// configuration is not.
TEST(Check, StartedOutsideTheBbsRoot) {
  TestBoard board;
  ASSERT_NO_FATAL_FAILURE(make_board(board, "--wwiv5"));
  board.make_dir("e");
  DoorOptions o;
  o.dir = board.path("e");
  o.args = {"--check", board.path("chain.txt")};
  o.split_error = true;
  DoorRun r = run_door_binary(o);
  EXPECT_EQ(r.exit_status, 1);
  // The folder it looked in, in the report and on standard error.
  const std::string where = door_is_windows() ? "" : board.path("e");
  EXPECT_TRUE(has_line(r.output, "FAIL", "no CONFIG.DAT, config.dat or config.json in " + where))
      << r.output;
  EXPECT_TRUE(has_line(r.output, "FAIL", "; start the door in the BBS root")) << r.output;
  EXPECT_TRUE(has_line(r.output, "OK  ", "caller: \"Wanderer\""));
  if (!door_is_windows()) {
    EXPECT_EQ(r.error, "vethrask: no CONFIG.DAT, config.dat or config.json in " + where +
                           ": run the command in the BBS root (cd to it first)\n");
  }
}

TEST(Check, StaleConfigDatBesideANewerConfigJson) {
  TestBoard board;
  ASSERT_NO_FATAL_FAILURE(make_board(board, "--wwiv5"));
  Bytes config(5660);
  config.text(204, "data").text(772, "From Config Dat");
  board.write("config.dat", config);
  const auto stamp = fs::last_write_time(board.path("config.dat"));
  // Written in one save, as wwivconfig does: no warning.
  fs::last_write_time(board.path("config.json"), stamp);
  DoorRun r = check(board.dir(), {"chain.txt"});
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_TRUE(has_line(r.output, "OK  ", "configuration: config.dat, 5660 bytes")) << r.output;
  EXPECT_TRUE(has_line(r.output, "OK  ", "system name: \"From Config Dat\""));
  EXPECT_EQ(count_tag(r.output, "WARN"), 0) << r.output;

  fs::last_write_time(board.path("config.json"), stamp + std::chrono::hours(1));
  r = check(board.dir(), {"chain.txt"});
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_TRUE(has_line(r.output, "WARN",
                       "config.json is newer than config.dat, but the door "
                       "reads config.dat"))
      << r.output;
  EXPECT_EQ(count_tag(r.output, "WARN"), 1);
}

// A log folder the door cannot write: chmod does it for a user; root passes
// every permission check, but not an immutable folder, so as root the folder
// is made immutable (skipped where chattr is refused).
TEST(Check, SysopLogFolderNotWritable) {
  if (door_is_windows()) GTEST_SKIP() << "POSIX permissions";
  TestBoard board;
  ASSERT_NO_FATAL_FAILURE(make_board(board, "--wwiv5"));
  board.remove("gfiles/inst-001.log");
  const std::string gfiles = board.path("gfiles");
  const bool root = geteuid() == 0;
  struct Restore {
    std::string dir;
    bool root;
    ~Restore() {
      if (root) {
        // Where chattr +i was refused there is no flag to clear.
        if (std::system(("chattr -i " + dir + " 2>/dev/null").c_str()) != 0) return;
      } else {
        fs::permissions(dir, fs::perms::owner_all);
      }
    }
  } restore{gfiles, root};
  if (root) {
    if (std::system(("chattr +i " + gfiles + " 2>/dev/null").c_str()) != 0) {
      GTEST_SKIP() << "running as root and chattr +i is refused here";
    }
  } else {
    fs::permissions(gfiles, fs::perms::owner_read | fs::perms::owner_exec);
  }
  DoorRun r = check(board.dir(), {"chain.txt"});
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_TRUE(
      has_line(r.output, "WARN",
               "gfiles/inst-001.log cannot be created, folder " + gfiles + " is not writable"))
      << r.output;
  EXPECT_FALSE(board.exists("gfiles/inst-001.log"));
}

// What the check is connected through: a closed standard input, a pipe, a
// terminal and a file are told apart, without advice (the chain's lines
// give that); on a terminal the tags are coloured.
TEST(Check, StandardInputAndOutput) {
  if (door_is_windows()) GTEST_SKIP() << "descriptors and a pty are POSIX only";
  TestBoard board;
  ASSERT_NO_FATAL_FAILURE(make_board(board, "--wwiv5"));
  DoorOptions o;
  o.dir = board.dir();
  o.args = {"--check", "chain.txt"};
  // Under valgrind a closed descriptor 0 is one that valgrind opened.
  o.close_stdin = !door_is_under_valgrind();
  DoorRun r = run_door_binary(o);
  EXPECT_EQ(r.exit_status, 0);
  if (o.close_stdin) {
    EXPECT_TRUE(has_line(r.output, "WARN", "standard input: closed")) << r.output;
  }
  EXPECT_TRUE(has_line(r.output, "OK  ", "standard output: a pipe"));

  // Typed at a shell on a terminal: the shell leads the terminal's session,
  // so the check is the sysop's, with plain line ends and no key wait.
  o.close_stdin = false;
  o.pty = true;
  o.command = {"sh", "-c", "\"$@\"; exit $?", "sh"};
  for (const std::string& word : door_command_line({"--check", "chain.txt"}))
    o.command.push_back(word);
  r = run_door_binary(o);
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_FALSE(r.timed_out);
  EXPECT_NE(r.output.find("\x1b[32mOK  \x1b[0m  standard input: a terminal"), std::string::npos)
      << r.output;
  EXPECT_NE(r.output.find("\x1b[32mOK  \x1b[0m  standard output: a terminal"), std::string::npos);
  EXPECT_NE(r.output.find("mode: STDIO, the caller on standard input and output: "),
            std::string::npos);
  EXPECT_EQ(r.output.find("as WWIV starts a STDIO chain"), std::string::npos);
  EXPECT_EQ(r.output.find("report: "), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("Press a key"), std::string::npos);

  // The sysop's own redirection into a file.
  o.pty = false;
  o.command = {"sh", "-c", "exec \"$@\" >check.out", "sh"};
  for (const std::string& word : door_command_line({"--check", "chain.txt"}))
    o.command.push_back(word);
  r = run_door_binary(o);
  EXPECT_EQ(r.exit_status, 0);
  const std::string written = board.read("check.out");
  EXPECT_TRUE(has_line(written, "OK  ", "standard output: a file or device")) << written;
  EXPECT_EQ(written.find("Exec Mode"), std::string::npos);
  EXPECT_EQ(count_tag(written, "WARN"), 0);
}

// --help and --version alone; every other list is a caller's run as before.
TEST(Check, ArgumentLists) {
  TestBoard board;
  ASSERT_NO_FATAL_FAILURE(make_board(board, "--wwiv5"));
  const std::string usage = "Useage: " + door_argument_zero() + " [path to BBS drop file]\n";
  struct Case {
    std::vector<std::string> args;
    std::string output;  // the whole output, or its start when starts is set
    bool starts;
    int status;
  } cases[] = {
      {{"--version"}, std::string(kNameAndVersion) + "\n", false, 0},
      {{"--help"}, "Usage: " + door_argument_zero() + " DROPFILE\n", true, 0},
      {{"--check", "chain.txt", "x"},
       "vethrask: usage: " + door_argument_zero() + " --check [DROPFILE]\n",
       false,
       2},
      {{"--help", "x"}, usage, false, 1},
      {{"--version", "chain.txt"}, usage, false, 1},
      {{"chain.txt", "--check"}, usage, false, 1},
      {{}, usage, false, 1},
      // Named like an option, but none of the three: a drop file's path.
      {{"--verbose"}, "Can't open --verbose\n", false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.empty() ? "(none)" : c.args[0] + " +" + std::to_string(c.args.size() - 1));
    DoorOptions o;
    o.dir = board.dir();
    o.args = c.args;
    DoorRun r = run_door_binary(o);
    EXPECT_EQ(r.exit_status, c.status);
    if (c.starts) {
      EXPECT_EQ(r.output.rfind(c.output, 0), 0u) << r.output;
    } else {
      EXPECT_EQ(r.output, c.output);
    }
  }
}

TEST(Check, HelpNamesTheOptionsAndTheDocumentation) {
  TestBoard board;
  DoorOptions o;
  o.dir = board.dir();
  o.args = {"--help"};
  DoorRun r = run_door_binary(o);
  for (const char* text :
       {"--check [DROPFILE]", "--help", "--version", "man vethrask", "README.md"}) {
    EXPECT_NE(r.output.find(text), std::string::npos) << text << "\n" << r.output;
  }
}

// The board a real WWIV 5.9 wrote: every screen would work, with config.dat
// and with config.json alone; OtherNet has no files yet, which is said.
TEST(Check, RealWwiv5Board) {
  if (!fs::is_directory(WWIV5_BOARD_DIR)) {
    FAIL() << "the committed board WWIV 5 wrote is missing at " << WWIV5_BOARD_DIR;
  }
  TestBoard board;
  copy_real_board(board);
  // The copy's time stamps are the copying's: config.dat and config.json
  // as written in one save.
  fs::last_write_time(board.path("config.json"), fs::last_write_time(board.path("config.dat")));

  for (const char* config : {"config.dat", "config.json"}) {
    SCOPED_TRACE(config);
    if (std::string(config) == "config.json") board.remove("config.dat");
    const Snapshot before = snapshot(board.dir());
    DoorRun r = check(board.dir(), {board.path("e/1/temp/chain.txt")});
    EXPECT_EQ(r.exit_status, 0) << r.output;
    for (const std::string& fact :
         {"configuration: " + std::string(config),
          std::string("system name: \"Vethrask Test BBS\""),
          std::string("sysop name: \"Mara Voss\""), std::string("chat window: 8:30 pm to 11:15 pm"),
          std::string("caller: \"ROOK\""), std::string("version 5.20, network version 53"),
          std::string("network TestNet: node @1"), std::string("network OtherNet: node @7"),
          std::string("1 with 504 bytes pending, report rows: 1"),
          "sysop log: " +
              joined(board.dir() + "/gfiles", "inst-001.log, created at the first entry"),
          std::string("screens 1, 2, 3 and 4 offered")}) {
      EXPECT_TRUE(has_line(r.output, "OK  ", fact)) << fact << "\n" << r.output;
    }
    EXPECT_TRUE(has_line(r.output, "WARN",
                         "othernet/CALLOUT.NET not found (nor "
                         "othernet/callout.net): no rows for OtherNet"));
    // The door's chain as WWIV wrote it, moved to the copy: every line OK but
    // the one for L) Pause after, which the board has at No.
    for (const char* fact : {"B) Filename passes the drop file (%C) alone", "E) Exec Mode STDIO",
                             "F) Launch From BBS Root Directory"}) {
      EXPECT_TRUE(
          has_line(r.output, "OK  ", std::string("chain 1 \"Vethrask Statistics\": ") + fact))
          << fact << "\n"
          << r.output;
    }
    EXPECT_TRUE(has_line(r.output, "OK  ",
                         "chain 1 \"Vethrask Statistics\": program " + board.path("vethrask") +
                             " exists and is executable"));
    EXPECT_TRUE(has_line(r.output, "WARN", "chain 1 \"Vethrask Statistics\": L) Pause after No"));
    EXPECT_TRUE(has_line(r.output, "WARN",
                         "chain 1 \"Vethrask Statistics\": H) Multi user No: a second caller at "
                         "the same time is turned away by WWIV, and its \"Try again later.\" is "
                         "erased by its clear screen at once, so the caller never reads why; the "
                         "door is safe to share: set H) Multi user to Yes"));
    EXPECT_EQ(r.output.find("chain 2"), std::string::npos) << "runs another program";
    EXPECT_EQ(count_tag(r.output, "WARN"), 4) << r.output;
    EXPECT_EQ(count_tag(r.output, "FAIL"), 0);
    EXPECT_EQ(changed_files(before, snapshot(board.dir()), ""), "");
  }
}

// The real board with its FTN network: the list is networks.json's, and
// fsxNet is said by its address and the nodes with mail waiting.
TEST(Check, RealWwiv5BoardWithAnFtnNetwork) {
  if (!fs::is_directory(WWIV5_BOARD_DIR) || !fs::is_directory(WWIV5_FTN_DIR)) {
    FAIL() << "the committed FTN network WWIV 5 wrote is missing at " << WWIV5_FTN_DIR;
  }
  TestBoard board;
  copy_real_board(board);
  board.add_wwiv5_ftn(WWIV5_FTN_DIR);
  const Snapshot before = snapshot(board.dir());
  DoorRun r = check(board.dir(), {board.path("e/1/temp/chain.txt")});
  EXPECT_EQ(r.exit_status, 0) << r.output;
  for (const std::string& fact :
       {"networks: " + joined("data", "networks.json") + ", ",
        "bytes, 5 networks (" + joined("data", "networks.dat is not read)"),
        "network fsxNet: FTN, address 21:4/158@fsxnet, directory \"" + board.dir() + "/fsxnet/\"",
        board.dir() + "/fsxnet/fido_callout.json: 1761 bytes, 2 nodes, 1 with mail waiting in \"" +
            board.dir() + "/fsxnet/out/\"",
        std::string("network Usenet: no node number here")}) {
    EXPECT_TRUE(has_line(r.output, "OK  ", fact)) << fact << "\n" << r.output;
  }
  EXPECT_EQ(changed_files(before, snapshot(board.dir()), ""), "");
  board.write("data/networks.json", "{\"networks\": ");
  r = check(board.dir(), {board.path("e/1/temp/chain.txt")});
  EXPECT_TRUE(has_line(r.output, "WARN", "networks.json does not parse")) << r.output;
  EXPECT_TRUE(has_line(r.output, "OK  ", "networks.dat: 500 bytes, 5 networks"));
  EXPECT_TRUE(has_line(r.output, "WARN", "network fsxNet: FTN, address unknown"));
}

// A JSON file that is no regular file, or one past the size read, is said
// to be so, never "not found" or "does not parse".
TEST(Check, JsonFilesThatCannotBeReadAtAll) {
  if (door_is_windows()) GTEST_SKIP() << "no FIFO on Windows";
  if (!fs::is_directory(WWIV5_BOARD_DIR) || !fs::is_directory(WWIV5_FTN_DIR)) {
    FAIL() << "the committed FTN network WWIV 5 wrote is missing at " << WWIV5_FTN_DIR;
  }
  const std::string big = std::string(std::size_t{24} << 20, ' ') + "  {}";
  struct Case {
    const char* file;
    bool fifo;  // else too large
    const char* tag;
    std::string line;
  } cases[] = {
      {"data/chains.json", true, "WARN",
       "chains: data/chains.json is not a regular file: the chain's settings are not checked"},
      {"data/chains.json", false, "WARN", "chains: data/chains.json is larger than 25165824 bytes"},
      {"data/networks.json", true, "WARN",
       "data/networks.json is not a regular file: data/networks.dat is read instead"},
      {"data/networks.json", false, "WARN",
       "data/networks.json is larger than 25165824 bytes: data/networks.dat is read instead"},
      {"fsxnet/fido_callout.json", true, "WARN",
       "fsxnet/fido_callout.json is not a regular file: no rows for fsxNet"},
      {"fsxnet/fido_callout.json", false, "WARN",
       "fsxnet/fido_callout.json is larger than 25165824 bytes"},
      {"config.json", false, "WARN",
       "configuration: config.json is larger than 25165824 bytes: read as empty"},
      {"config.json", true, "FAIL",
       "configuration: no CONFIG.DAT or config.dat here, and config.json is not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + (c.fifo ? " FIFO" : " too large"));
    TestBoard board;
    copy_real_board(board);
    board.add_wwiv5_ftn(WWIV5_FTN_DIR);
    board.remove("config.dat");
    board.remove(c.file);
    if (c.fifo) {
      ASSERT_EQ(mkfifo(board.path(c.file).c_str(), 0600), 0);
    } else {
      board.write(c.file, big);
    }
    DoorRun r = check(board.dir(), {});
    EXPECT_FALSE(r.timed_out);
    EXPECT_TRUE(has_line(r.output, c.tag, c.line)) << r.output;
    EXPECT_EQ(r.output.find("does not parse"), std::string::npos) << r.output;
    if (std::string(c.file) == "data/chains.json") {
      EXPECT_EQ(r.output.find("OK    chains: no "), std::string::npos) << r.output;
    }
  }
}

// A config.json that does not parse is named with the reader's why and
// where, never passed as a configuration of its size: the board has none
// then. One without a "config" object is as empty.
TEST(Check, ConfigJsonThatDoesNotParse) {
  std::string many = "[\n";
  // The array and 1,048,576 numbers: one value past the bound.
  for (int i = 1; i < (1 << 20); ++i) many += "0,\n";
  many += "0]";
  const struct Case {
    const char* what;
    std::string text;
    std::string where;
  } cases[] = {
      {"cut short", "{\"config\": {\"systemname\": \"Cut",
       "does not parse: it ends at line 1 before the JSON does"},
      {"70 levels deep", std::string(70, '['), "does not parse: it nests deeper than 64 levels"},
      {"1,048,577 values", many, "does not parse: it holds more than 1048576 values"},
      {"no \"config\" object", "{\"configs\": {}}", "has no \"config\" object"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestBoard board;
    ASSERT_NO_FATAL_FAILURE(make_board(board, "--wwiv5"));
    board.write("config.json", c.text);
    DoorRun r = check(board.dir(), {"chain.txt"});
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_TRUE(has_line(r.output, "FAIL",
                         "configuration: config.json " + c.where +
                             "; a run reads it as empty, with no names and no data directory"))
        << r.output;
    EXPECT_EQ(r.output.find("OK    configuration:"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("STATUS.DAT"), std::string::npos) << r.output;
    EXPECT_EQ(count_tag(r.output, "FAIL"), 2) << r.output;
  }
}

// Each usual mistake in the door's chain, as the chain editor writes it
// into data/chains.json: its one line, and a caller who would see nothing
// (or only a message) makes the result a FAIL.
TEST(Check, ChainMistakesNamedInOneLine) {
  if (!fs::is_directory(WWIV5_BOARD_DIR)) {
    FAIL() << "the committed board WWIV 5 wrote is missing at " << WWIV5_BOARD_DIR;
  }
  const std::string chain = "chain 1 \"Vethrask Statistics\": ";
  const std::string chains = "data/chains.json";
  struct Case {
    const char* what;
    std::string from, to;  // the first occurrence in chains.json replaced
    const char* tag;
    std::string line;
    int status;
  } cases[] = {
      {"exec mode DOOR32, the editor's default", "\"STDIO\"", "\"none\"", "OK  ",
       chain + "E) Exec Mode DOOR32 (Socket)", 0},
      {"exec mode Listen Socket Port", "\"STDIO\"", "\"SOCK_PORT\"", "FAIL",
       chain + "E) Exec Mode SOCK_PORT: WWIV relays the door slowly, drops the end of its output "
               "and kills it on a hang-up; set E) Exec Mode to DOOR32 (Socket) or STDIO",
       1},
      {"exec mode Listen Socket UNIX", "\"STDIO\"", "\"SOCK_UNIX\"", "FAIL",
       chain + "E) Exec Mode SOCK_UNIX: WWIV relays the door slowly", 1},
      {"exec mode FOSSIL", "\"STDIO\"", "\"FOSSIL\"", "FAIL",
       chain + "E) Exec Mode FOSSIL: the caller sees nothing", 1},
      {"launched from the temp directory", "\"bbs\"", "\"temp\"", "FAIL",
       chain + "F) Launch From Temp Directory: the door finds no configuration there", 1},
      {"no %C", "vethrask %C", "vethrask", "FAIL",
       chain + "B) Filename passes no drop file: the caller sees only the door's usage line", 1},
      {"WWIV 4's drop file name", "vethrask %C", "vethrask CHAIN.TXT", "FAIL",
       chain + "B) Filename passes \"CHAIN.TXT\", not %C: the caller sees only \"Can't open "
               "CHAIN.TXT\"",
       1},
      {"two arguments", "vethrask %C", "vethrask %C 80", "FAIL",
       chain + "B) Filename passes 2 arguments", 1},
      {"%1 for the drop file", "vethrask %C", "vethrask %1", "OK  ",
       chain + "B) Filename passes the drop file (%1) alone", 0},
      {"%E, door32.sys for the drop file", "vethrask %C", "vethrask %E", "OK  ",
       chain + "B) Filename passes the drop file (%E) alone", 0},
      {"a check chain", "vethrask %C", "vethrask --check %C", "OK  ",
       chain + "B) Filename runs the setup check (--check %C): a check chain", 0},
      {"a check chain with a stray argument", "vethrask %C", "vethrask --check %C 80", "FAIL",
       chain + "B) Filename passes 3 arguments", 1},
      {"a program that is not there", "/vethrask %C", "/bin/vethrask %C", "FAIL",
       "/bin/vethrask does not exist: WWIV cannot start it and the caller sees nothing", 1},
      {"pause after", "\"pause\": false", "\"pause\": true", "OK  ", chain + "L) Pause after Yes",
       0},
      {"multi user", "\"multi_user\": false", "\"multi_user\": true", "OK  ",
       chain + "H) Multi user Yes", 0},
      {"no chain of the door", "/vethrask %C", "/bin/false %C", "WARN",
       "chains: none of the 2 in " +
           joined("data", "chains.json runs vethrask; in the chain editor"),
       0},
      {"a chain list that does not parse", "{", "", "WARN",
       "chains: " + joined("data", "chains.json does not parse as WWIV's list of chains"), 0},
      {"no chain list", "\"chains\"", "\"chain\"", "WARN",
       "does not parse as WWIV's list of chains", 0},
      // Texts of the file never act on the sysop's terminal: C0, DEL and C1.
      {"a description with terminal controls", "\"Vethrask Statistics\"",
       "\"Stats\\u001b[2J\\u007f\\u009b\"", "OK  ", "chain 1 \"Stats?[2J??\": E) Exec Mode STDIO",
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestBoard board;
    copy_real_board(board);
    ASSERT_NO_FATAL_FAILURE(replace_in(board, chains, c.from, c.to));
    const Snapshot before = snapshot(board.dir());
    DoorRun r = check(board.dir(), {board.path("e/1/temp/chain.txt")});
    EXPECT_EQ(r.exit_status, c.status) << r.output;
    EXPECT_TRUE(has_line(r.output, c.tag, c.line)) << r.output;
    // The fault and the closing line; the rest of the check went on.
    EXPECT_EQ(count_tag(r.output, "FAIL"), c.status == 0 ? 0 : 2) << r.output;
    EXPECT_TRUE(has_line(r.output, "OK  ", "standard output: a pipe")) << r.output;
    EXPECT_TRUE(has_line(r.output, c.status == 0 ? "OK  " : "FAIL",
                         c.status == 0 ? "a caller's run would work" : "would not work: 1 fault"));
    EXPECT_EQ(changed_files(before, snapshot(board.dir()), ""), "");
  }
}

// The chains the docs give: the door with either drop file, and a check
// chain beside it, which is told as what it is; its own faults are
// warnings, since a caller's run of the door does not go through it.
TEST(Check, ChainsTheDocsGive) {
  const std::string check_chain = "chain 2 \"Vethrask (capture drop file)\": ";
  TestBoard board;
  copy_real_board(board);
  ASSERT_NO_FATAL_FAILURE(replace_in(board, "data/chains.json", "vethrask %C", "vethrask %E"));
  ASSERT_NO_FATAL_FAILURE(
      replace_in(board, "data/chains.json", "capture.sh %C", "vethrask --check %C"));
  DoorRun r = check(board.dir(), {board.path("e/1/temp/chain.txt")});
  EXPECT_EQ(r.exit_status, 0) << r.output;
  EXPECT_EQ(count_tag(r.output, "FAIL"), 0) << r.output;
  EXPECT_TRUE(has_line(r.output, "OK  ", "a caller's run would work (see the warnings)"));
  for (const std::string& fact :
       {std::string("chain 1 \"Vethrask Statistics\": B) Filename passes the drop file (%E) "
                    "alone"),
        check_chain + "B) Filename runs the setup check (--check %C): a check chain, which "
                      "shows the caller this report rather than the door",
        check_chain + "program " + board.path("vethrask") + " exists and is executable",
        check_chain + "L) Pause after No: the check waits for a key before it ends"}) {
    EXPECT_TRUE(has_line(r.output, "OK  ", fact)) << fact << "\n" << r.output;
  }

  // The check chain started in the temp folder: the check would find no
  // configuration, which is its caller's loss, not the door's.
  std::string chains = board.read("data/chains.json");
  const std::size_t at = chains.rfind("\"bbs\"");
  ASSERT_NE(at, std::string::npos);
  board.write("data/chains.json", chains.replace(at, 5, "\"temp\""));
  r = check(board.dir(), {board.path("e/1/temp/chain.txt")});
  EXPECT_EQ(r.exit_status, 0) << r.output;
  EXPECT_TRUE(has_line(r.output, "WARN", check_chain + "F) Launch From Temp Directory"))
      << r.output;
  EXPECT_TRUE(has_line(r.output, "OK  ", "chain 1 \"Vethrask Statistics\": F) Launch From BBS"));
}

TEST(Check, ChainProgramNotExecutable) {
  if (door_is_windows()) GTEST_SKIP() << "POSIX permissions";
  if (!fs::is_directory(WWIV5_BOARD_DIR)) {
    FAIL() << "the committed board WWIV 5 wrote is missing at " << WWIV5_BOARD_DIR;
  }
  TestBoard board;
  copy_real_board(board);
  fs::permissions(board.path("vethrask"), fs::perms::owner_read | fs::perms::owner_write);
  DoorRun r = check(board.dir(), {board.path("e/1/temp/chain.txt")});
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_TRUE(has_line(r.output, "FAIL",
                       "chain 1 \"Vethrask Statistics\": program " + board.path("vethrask") +
                           " is no file this system may run"))
      << r.output;
}

// A board without data/chains.json (older WWIV, or none yet): said, not judged.
TEST(Check, NoChainList) {
  TestBoard board;
  ASSERT_NO_FATAL_FAILURE(make_board(board, "--wwiv5"));
  DoorRun r = check(board.dir(), {"chain.txt"});
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_TRUE(has_line(r.output, "OK  ",
                       "chains: no " + joined("data",
                                              "chains.json (WWIV 5.9 keeps "
                                              "its chains there)")))
      << r.output;
}

// The drop files WWIV 5 leaves between calls are its own, the sysop's at the
// local console: given one, the check says so; given none, it lists those
// there are without reading them as a caller's.
TEST(Check, DropFilesWwivLeavesBetweenCalls) {
  if (!fs::is_directory(WWIV5_BOARD_DIR)) {
    FAIL() << "the committed board WWIV 5 wrote is missing at " << WWIV5_BOARD_DIR;
  }
  TestBoard board;
  copy_real_board(board);
  const std::string warning =
      "drop file: user 1 (the sysop) at the local console, in WWIV 5's "
      "e/1/temp/, which WWIV writes again at every log-off";
  DoorRun r = check(board.dir(), {"e/1/temp/chain-local.txt"});
  EXPECT_TRUE(has_line(r.output, "WARN", warning)) << r.output;
  EXPECT_TRUE(has_line(r.output, "OK  ", "caller: \"MARA VOSS\""));
  // A caller's file in the same place, and the sysop's file elsewhere: no word.
  board.write("chain-local.txt", board.read("e/1/temp/chain-local.txt"));
  for (const char* drop : {"e/1/temp/chain.txt", "chain-local.txt"}) {
    SCOPED_TRACE(drop);
    r = check(board.dir(), {drop});
    EXPECT_EQ(r.output.find("network job"), std::string::npos) << r.output;
  }

  board.make_dir("e/10");
  board.make_dir("e/10/temp");
  board.make_dir("e/2");
  board.make_dir("e/2/temp");
  board.make_dir("e/3");
  board.write("e/10/temp/chain.txt", std::string("1\n"));
  board.write("e/2/temp/chain.txt", std::string("1\n"));
  // e/<n>/temp/<file> as the door spells a path.
  const auto drop_at = [](const char* n, const char* file) {
    return joined(joined(joined("e", n), "temp"), file);
  };
  r = check(board.dir(), {});
  EXPECT_TRUE(has_line(r.output, "OK  ",
                       "drop files: " + drop_at("1", "chain.txt") + ", " +
                           drop_at("2", "chain.txt") + ", " + drop_at("10", "chain.txt") +
                           "; WWIV writes each again at every log-off"))
      << r.output;
  EXPECT_EQ(r.output.find("caller: "), std::string::npos);
  EXPECT_EQ(r.exit_status, 0);

  fs::remove_all(board.path("e"));
  board.make_dir("e");
  r = check(board.dir(), {});
  EXPECT_TRUE(has_line(r.output, "OK  ", "drop files: no e/<n>/temp/chain.txt or door32.sys"))
      << r.output;
  board.make_dir("e/1");
  board.make_dir("e/1/temp");
  board.write("e/1/temp/door32.sys", std::string("0\n6\n"));
  r = check(board.dir(), {});
  EXPECT_TRUE(
      has_line(r.output, "OK  ", "drop files: " + drop_at("1", "door32.sys") + "; WWIV writes"))
      << r.output;
}

}  // namespace

namespace {

DoorRun check_with_path(const TestBoard& board, const std::string& path_list) {
  DoorOptions o;
  o.dir = board.dir();
  o.args = {"--check", board.path("e/1/temp/chain.txt")};
  o.env = {{"PATH", path_list}};
  return run_door_binary(o);
}

// The chain's program as bash finds it: a bare name on PATH (folders passed
// over), a path from the BBS root, and a folder called a folder.
TEST(Check, ChainProgramFoundAsTheShellFindsIt) {
  if (door_is_windows()) GTEST_SKIP() << "PATH as bash reads it";
  if (!fs::is_directory(WWIV5_BOARD_DIR)) {
    FAIL() << "the committed board WWIV 5 wrote is missing at " << WWIV5_BOARD_DIR;
  }
  const std::string chain = "chain 1 \"Vethrask Statistics\": program ";
  TestBoard board;
  copy_real_board(board);
  ASSERT_NO_FATAL_FAILURE(
      replace_in(board, "data/chains.json", board.path("vethrask") + " %C", "vethrask %C"));
  board.make_dir("bin");
  board.make_dir("bin/vethrask");  // a folder of the name comes first on PATH
  board.make_dir("empty");

  DoorRun r = check_with_path(board, board.path("bin") + ":" + board.dir());
  EXPECT_EQ(r.exit_status, 0) << r.output;
  EXPECT_TRUE(
      has_line(r.output, "OK  ",
               chain + "vethrask found on PATH as " + board.path("vethrask") + ", executable"))
      << r.output;
  r = check_with_path(board, board.path("empty") + ":" + board.path("bin"));
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_TRUE(has_line(r.output, "FAIL",
                       chain + "vethrask is not found on PATH: WWIV cannot start "
                               "it and the caller sees nothing; give its whole path"))
      << r.output;

  ASSERT_NO_FATAL_FAILURE(replace_in(board, "data/chains.json", "vethrask %C", "bin/vethrask %C"));
  r = check_with_path(board, board.dir());
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_TRUE(has_line(r.output, "FAIL", chain + "bin/vethrask is a folder, not a program"))
      << r.output;
}

// What the drop file's line 15 and line 12 make of a run, and wwiv.ini's
// limits with the section each came from: the drop file's folder names
// the instance, whose section wins.
TEST(Check, WwivIniAndTheDropFilesTimeLeft) {
  if (!fs::is_directory(WWIV5_BOARD_DIR)) {
    FAIL() << "the committed board WWIV 5 wrote is missing at " << WWIV5_BOARD_DIR;
  }
  TestBoard board;
  copy_real_board(board);
  board.write("wwiv.ini", board.read("wwiv.ini") + "\n[WWIV-1]\nUSER_KEY_TIMEOUT = 45\n");
  std::string telnet = board.read("e/1/temp/chain-telnet.txt");
  board.write("e/1/temp/chain.txt", telnet);
  DoorRun r = check(board.dir(), {"e/1/temp/chain.txt"});
  EXPECT_TRUE(has_line(r.output, "OK  ",
                       "wwiv.ini: wwiv.ini read; instance 1 (from the drop "
                       "file's folder)"))
      << r.output;
  EXPECT_TRUE(has_line(r.output, "OK  ",
                       "idle limits: a caller 45 s (USER_KEY_TIMEOUT, "
                       "[WWIV-1]), the sysop 600 s (SYSOP_KEY_TIMEOUT, [WWIV])"));
  EXPECT_TRUE(has_line(r.output, "OK  ", "(line 15), sysop flag 0: the caller's idle limit, 45 s"));

  // Under a minute left: the run would end at once.
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < telnet.size();) {
    const std::size_t end = telnet.find('\n', at);
    lines.push_back(telnet.substr(at, end - at + 1));
    at = end == std::string::npos ? telnet.size() : end + 1;
  }
  ASSERT_GT(lines.size(), 16u);
  lines[15] = "       1.00\n";
  std::string short_time;
  for (const std::string& line : lines) short_time += line;
  board.write("e/1/temp/chain.txt", short_time);
  r = check(board.dir(), {"e/1/temp/chain.txt"});
  EXPECT_TRUE(has_line(r.output, "WARN",
                       "drop file: time left 1.00 s (line 15), under a minute: "
                       "a run with it ends at once with \"Time expired.\""))
      << r.output;

  // WWIV's own file between calls, on a board that writes sysop flag 0.
  std::string local = board.read("e/1/temp/chain-local.txt");
  lines.clear();
  for (std::size_t at = 0; at < local.size();) {
    const std::size_t end = local.find('\n', at);
    lines.push_back(local.substr(at, end - at + 1));
    at = end == std::string::npos ? local.size() : end + 1;
  }
  lines[12] = "0\n";
  local.clear();
  for (const std::string& line : lines) local += line;
  board.write("e/1/temp/chain.txt", local);
  r = check(board.dir(), {"e/1/temp/chain.txt"});
  EXPECT_TRUE(has_line(r.output, "WARN",
                       "drop file: user 1 (the sysop) at the local console, in "
                       "WWIV 5's e/1/temp/"))
      << r.output;

  board.remove("wwiv.ini");
  r = check(board.dir(), {"e/1/temp/chain.txt"});
  EXPECT_TRUE(has_line(r.output, "OK  ",
                       "wwiv.ini: WWIV.INI not found (nor wwiv.ini): WWIV's "
                       "defaults"))
      << r.output;
  EXPECT_TRUE(has_line(r.output, "OK  ",
                       "idle limits: a caller 180 s (USER_KEY_TIMEOUT, WWIV's "
                       "default), the sysop 600 s (SYSOP_KEY_TIMEOUT, WWIV's "
                       "default)"));
}

}  // namespace
