// Where --html and --json write, as a shell, cron and a shared web folder
// treat them: only a regular file (or a name still free) is replaced, a
// link keeps pointing at the new page, and no kill, pre-created name or
// other owner leaves a temporary file or a wrong reason behind.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/board.h"
#include "support/door_runner.h"
#include "support/json_view.h"
#include "support/page_text.h"

namespace fs = std::filesystem;

namespace {

DoorRun export_to(const std::string& dir, const char* option, const std::string& target) {
  DoorOptions o;
  o.dir = dir;
  o.args = {option, target};
  o.split_error = true;
  return run_door_binary(o);
}

// The names in a folder, hidden ones too, sorted.
std::vector<std::string> names_in(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::string read_file(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return "";
  std::string text;
  char buf[65536];
  std::size_t n = 0;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
  std::fclose(f);
  return text;
}

void write_file(const std::string& path, const std::string& text) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr) << path;
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
}

// The door started by hand: fork, and the child waits for go() before it
// runs the door, so that the parent knows its pid (which exec keeps) and
// can prepare the folder for it, or signal it while it writes.
struct StartedDoor {
  pid_t pid = -1;
  int go_fd = -1;
  void go() {
    if (go_fd >= 0) {
      ASSERT_EQ(write(go_fd, "x", 1), 1);
      close(go_fd);
      go_fd = -1;
    }
  }
  int wait_status() {
    go();
    int status = 0;
    waitpid(pid, &status, 0);
    return decode_wait_status(status);
  }
};

// uid and gid: the child drops to them first (-1: stays who it is).
StartedDoor start_door(const std::string& dir, const std::vector<std::string>& args,
                       const std::string& error_path, int uid = -1, const char* preload = nullptr) {
  StartedDoor door;
  int go[2];
  if (pipe(go) != 0) return door;
  const std::vector<std::string> command = door_command_line(args);
  door.pid = fork();
  if (door.pid == 0) {
    close(go[1]);
    char c = 0;
    if (read(go[0], &c, 1) != 1) _exit(120);
    close(go[0]);
    if (chdir(dir.c_str()) != 0) _exit(121);
    // As cron starts it: not with the test's own SIGPIPE ignored.
    signal(SIGPIPE, SIG_DFL);
    if (preload != nullptr) setenv("LD_PRELOAD", preload, 1);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    const int err = open(error_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (err >= 0) dup2(err, 2);
    if (uid >= 0 && (setgroups(0, nullptr) != 0 || setgid(static_cast<gid_t>(uid)) != 0 ||
                     setuid(static_cast<uid_t>(uid)) != 0)) {
      _exit(122);
    }
    std::vector<char*> argv;
    argv.reserve(command.size() + 1);
    for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  close(go[0]);
  door.go_fd = go[1];
  return door;
}

bool posix_door_only() { return door_is_windows() || door_is_under_valgrind(); }

// A FIFO, a device node, a socket, a folder and the process's own standard
// output are refused by name, and nothing in their folder changes.
TEST(ExportTarget, NoRegularFileIsRefusedAndNothingChanges) {
  if (door_is_windows()) GTEST_SKIP() << "FIFOs, device nodes and sockets are POSIX";
  TestBoard board;
  ASSERT_NO_FATAL_FAILURE(make_board(board, ""));
  board.make_dir("www");
  const std::string www = board.path("www");
  ASSERT_EQ(mkfifo((www + "/fifo.html").c_str(), 0644), 0);
  board.make_dir("www/folder.html");
  // A node of /dev/null's kind, made here: we are root in CI. Elsewhere a
  // link to /dev/null stands in, which must be refused all the same.
  if (mknod((www + "/device.html").c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
    ASSERT_EQ(symlink("/dev/null", (www + "/device.html").c_str()), 0);
  }
  const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socket_path = www + "/socket.html";
  ASSERT_LT(socket_path.size(), sizeof address.sun_path);
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socket_path.c_str());
  ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

  struct Case {
    std::string target;
    std::string why;
  };
  const Case cases[] = {
      {www + "/fifo.html", "it is a named pipe (FIFO), not a regular file; nothing was changed"},
      {www + "/device.html", "it is a device, not a regular file; nothing was changed"},
      {www + "/socket.html", "it is a socket, not a regular file; nothing was changed"},
      {www + "/folder.html", "it is a folder, not a regular file; nothing was changed"},
      {"/dev/stdout",
       "it is a stream of this process, not a regular file; use - for standard output"},
  };
  for (const Case& c : cases) {
    for (const char* option : {"--html", "--json"}) {
      SCOPED_TRACE(c.target + " " + option);
      const Snapshot before = snapshot(board.dir());
      const std::vector<std::string> names = names_in(www);
      const DoorRun r = export_to(board.dir(), option, c.target);
      EXPECT_EQ(r.exit_status, 1);
      EXPECT_EQ(r.output, "");
      EXPECT_EQ(r.error, "vethrask: cannot write " + c.target + ": " + c.why + "\n");
      EXPECT_EQ(names_in(www), names);
      EXPECT_EQ(changed_files(before, snapshot(board.dir()), ""), "");
    }
  }
  struct stat st {};
  ASSERT_EQ(lstat((www + "/fifo.html").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  ASSERT_EQ(lstat((www + "/socket.html").c_str(), &st), 0);
  EXPECT_TRUE(S_ISSOCK(st.st_mode));
  close(sock);
}

// A link into the web root: the file it names is replaced, in its own
// folder, and the link (and a link to the link) stays a link. A link to a
// name not yet there makes that file.
TEST(ExportTarget, SymlinkKeepsPointingAtTheNewPage) {
  if (door_is_windows()) GTEST_SKIP() << "symbolic links as POSIX makes them";
  TestBoard board;
  ASSERT_NO_FATAL_FAILURE(make_board(board, ""));
  board.make_dir("www");
  board.make_dir("pub");
  write_file(board.path("www/real.html"), "the old page");
  ASSERT_EQ(symlink("../www/real.html", board.path("pub/board.html").c_str()), 0);
  ASSERT_EQ(symlink("board.html", board.path("pub/again.html").c_str()), 0);
  ASSERT_EQ(symlink(board.path("www/new.json").c_str(), board.path("pub/board.json").c_str()), 0);

  for (const char* link : {"pub/board.html", "pub/again.html"}) {
    SCOPED_TRACE(link);
    write_file(board.path("www/real.html"), "the old page");
    const DoorRun r = export_to(board.dir(), "--html", link);
    EXPECT_EQ(r.exit_status, 0) << r.error;
    EXPECT_EQ(r.error, "");
    EXPECT_TRUE(fs::is_symlink(board.path(link)));
    EXPECT_NE(read_file(board.path("www/real.html")).find("<!DOCTYPE html>"), std::string::npos);
  }
  DoorRun r = export_to(board.dir(), "--json", "pub/board.json");
  EXPECT_EQ(r.exit_status, 0) << r.error;
  EXPECT_TRUE(fs::is_symlink(board.path("pub/board.json")));
  EXPECT_FALSE(ParsedJson(read_file(board.path("www/new.json"))).is_discarded());
  // Nothing beside the files: no temporary file in either folder.
  EXPECT_EQ(names_in(board.path("www")), (std::vector<std::string>{"new.json", "real.html"}));
  EXPECT_EQ(names_in(board.path("pub")),
            (std::vector<std::string>{"again.html", "board.html", "board.json"}));
}

// The file the door has open in folder, other than keep, once it holds
// more than a MiB: its name as /proc tells it ("folder/#123 (deleted)" for
// a file that has no name), or "" when there is none.
std::string big_file_open_in(pid_t pid, const std::string& folder, const std::string& keep) {
  const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(fds, ec)) {
    const std::string name = fs::read_symlink(e.path(), ec).string();
    struct stat st {};
    if (!ec && name.starts_with(folder + "/") && name != keep && stat(e.path().c_str(), &st) == 0 &&
        st.st_size > (1 << 20)) {
      return name;
    }
  }
  return "";
}

// big_file_open_in once the door is mid-write, waited for up to 20 s.
std::string big_file_grown_in(pid_t pid, const std::string& folder, const std::string& keep) {
  std::string open_file;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (open_file.empty() && std::chrono::steady_clock::now() < until) {
    open_file = big_file_open_in(pid, folder, keep);
    if (open_file.empty()) std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  return open_file;
}

// Killed while it writes a JSON of many megabytes, whatever the signal and
// SIGKILL too: the old FILE, whole, and nothing beside it; the process ends
// as that signal ends it. The new file has no name while it is written.
TEST(ExportTarget, KilledMidWriteLeavesOnlyTheOldFile) {
  if (posix_door_only()) GTEST_SKIP() << "POSIX signals on the native door";
  TestBoard board;
  ASSERT_NO_FATAL_FAILURE(make_board(board, "--networks 12 --contacts 32767 --callouts 32767"));
  board.make_dir("www");
  const std::string www = board.path("www");
  for (int sig : {SIGTERM, SIGHUP, SIGPIPE, SIGQUIT, SIGXCPU, SIGXFSZ, SIGUSR1, SIGKILL}) {
    SCOPED_TRACE(sig);
    write_file(www + "/board.json", "the old JSON");
    StartedDoor door =
        start_door(board.dir(), {"--json", "www/board.json"}, board.path("stderr.txt"));
    ASSERT_GT(door.pid, 0);
    door.go();
    // Mid-write: once the new file holds a good part of the JSON.
    const std::string open_file = big_file_grown_in(door.pid, www, www + "/board.json");
    ASSERT_NE(open_file, "") << "no new file grew";
    EXPECT_TRUE(open_file.ends_with(" (deleted)")) << open_file;
    kill(door.pid, sig);
    EXPECT_EQ(door.wait_status(), 128 + sig);
    EXPECT_EQ(names_in(www), std::vector<std::string>{"board.json"});
    EXPECT_EQ(read_file(www + "/board.json"), "the old JSON");
  }
}

// Where the file system makes no unnamed file: the new file has a hidden
// name, and a signal that can be caught removes it before the end, in the
// folder it was made in even when that folder was moved meanwhile.
TEST(ExportTarget, KilledMidWriteWithoutUnnamedFiles) {
  if (posix_door_only()) GTEST_SKIP() << "POSIX signals on the native door";
  TestBoard board;
  ASSERT_NO_FATAL_FAILURE(make_board(board, "--networks 12 --contacts 32767 --callouts 32767"));
  struct Case {
    int sig;
    bool moved;
  } cases[] = {{SIGQUIT, false}, {SIGXCPU, false}, {SIGUSR1, false},
               {SIGTERM, false}, {SIGQUIT, true},  {SIGXFSZ, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.sig) + (c.moved ? ", folder moved" : ""));
    fs::remove_all(board.path("www"));
    fs::remove_all(board.path("moved"));
    board.make_dir("www");
    const std::string www = board.path("www");
    write_file(www + "/board.json", "the old JSON");
    StartedDoor door = start_door(board.dir(), {"--json", "www/board.json"},
                                  board.path("stderr.txt"), -1, NO_TMPFILE_LIBRARY);
    ASSERT_GT(door.pid, 0);
    door.go();
    const std::string open_file = big_file_grown_in(door.pid, www, www + "/board.json");
    ASSERT_NE(open_file, "") << "no new file grew";
    EXPECT_TRUE(open_file.starts_with(www + "/.board.json.")) << open_file;
    std::string folder = www;
    if (c.moved) {
      folder = board.path("moved");
      ASSERT_EQ(std::rename(www.c_str(), folder.c_str()), 0);
    }
    kill(door.pid, c.sig);
    EXPECT_EQ(door.wait_status(), 128 + c.sig);
    EXPECT_EQ(names_in(folder), std::vector<std::string>{"board.json"});
    EXPECT_EQ(read_file(folder + "/board.json"), "the old JSON");
  }
}

// Every name the old scheme would try for this very process (FILE.tmp<pid>,
// then -1 to -99) taken by another user's files: the page is made anyway,
// and their files are left as they were.
TEST(ExportTarget, PreCreatedNamesNeverBlock) {
  if (posix_door_only()) GTEST_SKIP() << "the child's pid is the door's only natively";
  TestBoard board;
  ASSERT_NO_FATAL_FAILURE(make_board(board, ""));
  board.make_dir("www");
  const std::string page = board.path("www/board.html");
  StartedDoor door = start_door(board.dir(), {"--html", "www/board.html"}, board.path("err.txt"));
  ASSERT_GT(door.pid, 0);
  std::vector<std::string> taken;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = "board.html.tmp" + std::to_string(door.pid);
    if (attempt > 0) name += "-" + std::to_string(attempt);
    write_file(board.path("www/" + name), "another's");
    taken.push_back(name);
  }
  EXPECT_EQ(door.wait_status(), 0) << read_file(board.path("err.txt"));
  EXPECT_NE(read_file(page).find("<!DOCTYPE html>"), std::string::npos);
  std::vector<std::string> expected = taken;
  expected.push_back("board.html");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(names_in(board.path("www")), expected);
  for (const std::string& name : taken)
    EXPECT_EQ(read_file(board.path("www/" + name)), "another's");
}

// In a sticky folder (a shared /tmp-like web folder) another user's page
// cannot be replaced: the message says so, not that the folder is closed.
// Root may replace anything, so the door runs as nobody.
TEST(ExportTarget, AnotherOwnersFileInAStickyFolder) {
  if (posix_door_only()) GTEST_SKIP() << "POSIX owners";
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to make a file of another owner";
  constexpr int kNobody = 65534;
  TestBoard board;
  ASSERT_NO_FATAL_FAILURE(make_board(board, ""));
  board.make_dir("shared");
  const std::string page = board.path("shared/board.html");
  write_file(page, "root's page");
  ::chmod(board.path("shared").c_str(), 01777);
  // nobody must read the board and run the door from where it is.
  ::chmod(board.dir().c_str(), 0755);
  const DoorRun check = [&] {
    DoorOptions o;
    o.dir = board.dir();
    o.command = {"/bin/sh", "-c", "test -r CONFIG.DAT"};
    return run_door_binary(o);
  }();
  ASSERT_EQ(check.exit_status, 0);
  StartedDoor door =
      start_door(board.dir(), {"--html", "shared/board.html"}, board.path("err.txt"), kNobody);
  ASSERT_GT(door.pid, 0);
  const int status = door.wait_status();
  if (status == 126 || status == 127 || status == 122)
    GTEST_SKIP() << "nobody cannot run the door here";
  EXPECT_EQ(status, 1);
  EXPECT_EQ(read_file(board.path("err.txt")),
            "vethrask: cannot write shared/board.html: the file belongs to another user, and in "
            "its folder shared (sticky, like /tmp) only its owner may replace it\n");
  EXPECT_EQ(read_file(page), "root's page");
  EXPECT_EQ(names_in(board.path("shared")), std::vector<std::string>{"board.html"});
}

// The largest report a board may hold: the page stops at 1,000 rows a
// network and says how many more there are; the JSON has every row, and
// the page's rows are its first ones, in its order.
TEST(ExportTarget, PageShowsAThousandRowsANetworkTheJsonAll) {
  TestBoard board;
  ASSERT_NO_FATAL_FAILURE(make_board(board, "--networks 3 --contacts 2500 --callouts 2500"));
  const DoorRun html = export_to(board.dir(), "--html", "-");
  const DoorRun json_run = export_to(board.dir(), "--json", "-");
  ASSERT_EQ(html.exit_status, 0) << html.error;
  const ParsedJson json(json_run.output);
  ASSERT_FALSE(json.is_discarded());
  std::size_t at = html.output.find("<section id=\"networks\"");
  ASSERT_NE(at, std::string::npos);
  bool some_cut = false;
  for (const JsonView net : json["networks"].items()) {
    const JsonView rows = net["traffic"];
    if (rows.empty()) continue;
    SCOPED_TRACE(net["name"].as<std::string>());
    at = html.output.find("<table class=\"traffic\">", at);
    ASSERT_NE(at, std::string::npos);
    const Rows page_rows = table_rows(html.output, at);
    ASSERT_EQ(page_rows.size(), std::min<std::size_t>(rows.size(), 1000));
    for (std::size_t i = 0; i < page_rows.size(); i += 97) {
      EXPECT_EQ(page_rows[i][0], std::to_string(rows[i]["node"].as<int>()));
    }
    const std::size_t end = html.output.find("</table>", at);
    const std::size_t next = html.output.find("<h3>", end);
    const std::string after = html.output.substr(end, next - end);
    if (rows.size() > 1000) {
      some_cut = true;
      EXPECT_NE(
          after.find("<p class=\"note more\">&hellip; and " + std::to_string(rows.size() - 1000) +
                     " more nodes have traffic waiting.</p>"),
          std::string::npos)
          << after;
    } else {
      EXPECT_EQ(after.find("more nodes have"), std::string::npos);
    }
    // The pending list beside it is held to the same bound.
    const JsonView pending = net["pending_list"];
    const std::size_t table = after.find("<table class=\"pending\">");
    ASSERT_NE(table, std::string::npos);
    EXPECT_EQ(table_rows(after, table).size(), std::min<std::size_t>(pending.size(), 1000));
    if (pending.size() > 1000) {
      EXPECT_NE(after.find("and " + std::to_string(pending.size() - 1000) +
                           " more nodes are on the pending list.</p>"),
                std::string::npos);
    } else {
      EXPECT_EQ(after.find("on the pending list."), std::string::npos);
    }
    at = end;
  }
  EXPECT_TRUE(some_cut) << "no network had more than 1,000 rows";
  // A visitor is told what was left out, not how the sysop gets the rest.
  EXPECT_EQ(html.output.find("--json"), std::string::npos);
}

}  // namespace
