// vethrask --html and --json, run through the real door: the page and the
// JSON carry the figures the screens show for the same board and clock,
// texts stay text, and the target is replaced whole or not at all.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/board.h"
#include "support/door_runner.h"
#include "support/json_view.h"
#include "support/menu_screen.h"
#include "support/page_text.h"
#include "vethrask_version.h"

namespace fs = std::filesystem;

namespace {

// Every screen: the top ten's four pages each take a key.
const std::string kKeys = "y123abcd4q";

// Each run starts a new process, so runs agree on ages, dates and percentages only when the clock
// is frozen. Without faketime the door sees the real clock, and tests that compare figures between
// runs must skip themselves first.
DoorRun run(const std::string& dir, const std::vector<std::string>& args,
            const std::string& input = "") {
  DoorOptions o;
  o.dir = dir;
  o.args = args;
  o.input = input;
  if (have_faketime()) o.frozen_time = kFrozenTime;
  return run_door_binary(o);
}

// Text past 511 characters is cut off silently, which is enough for the screen lines built here.
// The arguments go straight to snprintf, so a std::string must be passed as c_str() and a number
// must match its conversion exactly.
std::string format(const char* fmt, auto... args) {
  char buf[512];
  std::snprintf(buf, sizeof buf, fmt, args...);
  return buf;
}

// The duration text of the screens ("%2u:%02u "), from minutes.
std::string duration(unsigned minutes) {
  // Hours wrap at 60, and the result ends in a blank that belongs to the text: 125 minutes gives "
  // 2:05 ", and 1440 gives "24:00 ". Callers that compare with the page have to take the outer
  // blanks off.
  return format("%2u:%02u ", minutes / 60 % 60, minutes % 60);
}

// What the board's screens, page and JSON say, for one board and clock.
struct Faces {
  std::string screens;  // colour sequences taken out
  std::string html;
  std::string json_text;
};

// Runs the door three times on one board. The two exports come first, between two snapshots, and
// the screens run comes after the comparison, so files that run may touch are not counted against
// the exports. The checks are EXPECTs, so a failed run still returns whatever text was read.
Faces read_faces(const TestBoard& board, const std::string& chain) {
  Faces f;
  const Snapshot before = snapshot(board.dir());
  // The suffix is added to the directory's own name, so the page lies beside the board and not
  // inside it. Otherwise the new page would itself count as a changed file in the snapshot
  // comparison.
  const std::string out = board.dir() + "-page.html";
  DoorRun page = run(board.dir(), {"--html", out});
  EXPECT_EQ(page.exit_status, 0) << page.output;
  EXPECT_EQ(page.output, "");
  f.html = read_path(out);
  std::remove(out.c_str());
  // The target "-" sends the document to standard output, so the captured output has to be the
  // JSON and nothing else for the later parse to succeed.
  DoorRun json = run(board.dir(), {"--json", "-"});
  EXPECT_EQ(json.exit_status, 0);
  f.json_text = json.output;
  // Neither run changed a file of the board or wrote a log entry.
  EXPECT_EQ(changed_files(before, snapshot(board.dir()), ""), "");
  DoorRun screens = run(board.dir(), {chain}, kKeys);
  EXPECT_EQ(screens.exit_status, 0);
  f.screens = strip_ansi(screens.output);
  return f;
}

bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// A byte count of the page as a reader takes it: the count within the
// units' rounding, and the exact count in the cell's title once it is
// rounded at all.
void expect_reader_bytes(const std::string& cell, const std::string& title, long exact) {
  SCOPED_TRACE(cell);
  double bytes = 0, within = 0;
  ASSERT_TRUE(read_byte_size(cell, &bytes, &within));
  EXPECT_LE(std::abs(bytes - static_cast<double>(exact)), within);
  if (exact >= 1000) {
    std::string digits;
    for (const char c : title) {
      if (c != ',') digits += c;
    }
    EXPECT_EQ(digits, std::to_string(exact) + " bytes");
  } else {
    EXPECT_EQ(title, "");
  }
}

// An age of the page as a reader takes it, against the JSON's stamp and
// age: "never" for no stamp, "unknown" for one not in the past, else words
// that cover the age in seconds. Returns the screen's text of the same age.
std::string expect_reader_age(const std::string& cell, const JsonView stamp, const JsonView age) {
  SCOPED_TRACE(cell);
  if (stamp.is_null()) {
    EXPECT_EQ(cell, "never");
    return " - NEVER - ";
  }
  if (age.is_null()) {
    EXPECT_EQ(cell, "unknown");
    return "Time corrupted";
  }
  const auto seconds = age.as<uint64_t>();
  uint64_t said = 0, span = 0;
  EXPECT_TRUE(read_age(cell, &said, &span));
  EXPECT_LE(said, seconds);
  EXPECT_LT(seconds, said + span);
  return format("%llu days %2llu:%02llu:%02llu", static_cast<unsigned long long>(seconds / 86400),
                static_cast<unsigned long long>(seconds % 86400 / 3600),
                static_cast<unsigned long long>(seconds % 3600 / 60),
                static_cast<unsigned long long>(seconds % 60));
}

void expect_same_figures(const Faces& f, const ParsedJson& json) {
  ASSERT_FALSE(json.is_discarded()) << f.json_text;
  const JsonView today = json["today"];
  const JsonView board = json["board"];
  EXPECT_EQ(element_text(f.html, "board-name"), board["name"]);
  EXPECT_EQ(element_text(f.html, "sysop"), board["sysop"]);
  EXPECT_EQ(element_text(f.html, "wwiv-version"), board["wwiv_version"]);
  EXPECT_TRUE(has(f.screens, "WWIV version    : " + board["wwiv_version"].as<std::string>()));
  EXPECT_EQ(board["generated_at"], "2027-01-13T12:00:00Z");
  // The version the door's banner shows names the page's and the JSON's maker.
  EXPECT_EQ(board["generator"], kNameAndVersion);
  EXPECT_TRUE(
      has(f.html, std::string("<meta name=\"generator\" content=\"") + kNameAndVersion + "\">"));
  EXPECT_TRUE(has(f.screens, std::string("WWIV Vethrask ") + kVersion + "\r\n"));

  // Screen 1: each line's value, on the page and in the JSON.
  struct Figure {
    const char* screen_label;
    const char* id;
    const char* key;
  };
  for (const Figure& fig :
       std::initializer_list<Figure>{{"Messages Today  : ", "posts-today", "posts"},
                                     {"E-Mail Today    : ", "email-today", "email"},
                                     {"Feedback Today  : ", "feedback-today", "feedback"},
                                     {"Uploads Today   : ", "uploads-today", "uploads"},
                                     {"Calls Today     : ", "calls-today", "calls"},
                                     {"Calls to Date   : ", "calls-to-date", "total_calls"},
                                     {"Total Users     : ", "total-users", "total_users"},
                                     {"Max. User Slots : ", "max-users", "max_users"}}) {
    SCOPED_TRACE(fig.key);
    const std::string value = std::to_string(today[fig.key].as<long>());
    EXPECT_TRUE(has(f.screens, fig.screen_label + value + "\r\n"));
    EXPECT_EQ(element_text(f.html, fig.id), value);
  }
  const auto active = today["active_minutes"].as<unsigned>();
  const std::string percent = format("%0.2f", today["active_percent"].as<double>());
  EXPECT_TRUE(has(f.screens, "Active Today    : " + duration(active) + " (" + percent + "%)"))
      << f.screens;
  EXPECT_EQ(element_text(f.html, "active-today"),
            duration(active).substr(duration(active)[0] == ' ' ? 1 : 0,
                                    5 - (duration(active)[0] == ' ')) +
                " (" + percent + "%)");
  for (const char* key : {"last_active_date", "gfiles_date"}) {
    const std::string text = today[std::string(key) + "_text"].str();
    EXPECT_TRUE(has(f.screens, ": " + text + "\r\n")) << key;
  }
  EXPECT_EQ(element_text(f.html, "last-active"), today["last_active_date_text"]);

  // Screen 2: every row, in order.
  const Rows day_rows = table_rows_of(f.html, "day-table");
  ASSERT_EQ(day_rows.size(), json["days"].size());
  for (std::size_t i = 0; i < day_rows.size(); ++i) {
    const JsonView d = json["days"][i];
    const std::string date = d["date_text"].str();
    const std::string line = format(
        "%s %8u %7s %7.2f%% %7u %7u %7u %7u\r\n", date.c_str(), d["calls"].as<unsigned>(),
        duration(d["active_minutes"].as<unsigned>()).c_str(), d["active_percent"].as<double>(),
        d["posts"].as<unsigned>(), d["email"].as<unsigned>(), d["feedback"].as<unsigned>(),
        d["uploads"].as<unsigned>());
    EXPECT_TRUE(has(f.screens, line)) << line;
    const std::vector<std::string> expected = {
        date,
        std::to_string(d["calls"].as<unsigned>()),
        plain_text(duration(d["active_minutes"].as<unsigned>())),
        format("%0.2f%%", d["active_percent"].as<double>()),
        std::to_string(d["posts"].as<unsigned>()),
        std::to_string(d["email"].as<unsigned>()),
        std::to_string(d["feedback"].as<unsigned>()),
        std::to_string(d["uploads"].as<unsigned>())};
    EXPECT_EQ(day_rows[i], expected);
  }
  EXPECT_TRUE(has(f.html, "<svg class=\"chart\""));
  EXPECT_EQ(json["days"].size(), day_rows.size());

  // Screen 3: each page's lines, left list and right list side by side.
  const char* const keys[] = {"posters",       "emailers",   "callers",         "minutes_online",
                              "uploads_files", "uploads_kb", "downloads_files", "downloads_kb"};
  const char* const ids[] = {"top-posters",           "top-emailers",        "top-callers",
                             "top-time-online",       "top-uploaders-files", "top-uploaders-kb",
                             "top-downloaders-files", "top-downloaders-kb"};
  for (std::size_t l = 0; l < 8; ++l) {
    const JsonView list = json["top_ten"][keys[l]];
    ASSERT_EQ(list.size(), 10u) << keys[l];
    // The page shows the places a user holds, the JSON all ten.
    const Rows rows = table_rows_of(f.html, ids[l]);
    Rows ranked;
    for (std::size_t i = 0; i < 10; ++i) {
      if (list[i]["label"] == ">NOBODY<" && list[i]["value"] == 0) continue;
      ranked.push_back({std::to_string(i + 1), list[i]["label"].str(),
                        std::to_string(list[i]["value"].as<long>())});
    }
    if (ranked.empty()) ranked.push_back({"No one yet."});
    EXPECT_EQ(rows, ranked) << ids[l];
    for (std::size_t i = 0; i < 10; ++i) {
      if (l % 2 == 1) continue;
      const JsonView right = json["top_ten"][keys[l + 1]][i];
      const std::string line =
          format("%-31s %7ld %-31s %7ld\r\n", list[i]["label"].as<std::string>().c_str(),
                 list[i]["value"].as<long>(), right["label"].as<std::string>().c_str(),
                 right["value"].as<long>());
      EXPECT_TRUE(has(f.screens, line)) << line;
    }
  }

  // Screen 4: each network's node line, its rows and its DEAD.NET.
  const JsonView networks = json["networks"];
  const bool several = networks.size() > 1;
  int ftn_rows = 0;
  std::size_t table_at = f.html.find("<section id=\"networks\"");
  ASSERT_NE(table_at, std::string::npos);
  for (const JsonView net : networks.items()) {
    const std::string name = net["name"].str();
    SCOPED_TRACE(name);
    const bool ftn = net["type"] == "ftn";
    const std::string node_text =
        ftn ? net["address"].is_null() ? "FTN" : net["address"].as<std::string>()
            : "@" + std::to_string(net["node"].as<unsigned>());
    // The page's node line is the screen's: no net version after an FTN address.
    const std::string node_line =
        ftn ? node_text
            : format("%s (NET%u)", node_text.c_str(), board["net_version"].as<unsigned>());
    EXPECT_TRUE(
        has(f.screens, format("%-20s: %s\r\n", (name + " Node").c_str(), node_line.c_str())));
    EXPECT_TRUE(has(f.html, "<span class=\"node\">" + node_line + "</span>"));
    const JsonView traffic = net["traffic"];
    // A network's summary, all that shows of it folded, counts its rows.
    const std::size_t summary = f.html.find("<summary>", f.html.find("<h3>" + name + "</h3>") - 9);
    ASSERT_NE(summary, std::string::npos);
    const std::string told =
        plain_text(f.html.substr(summary, f.html.find("</summary>", summary) - summary));
    const std::size_t n = traffic.size();
    EXPECT_EQ(told, name + " " +
                        (!net["in_report"].as<bool>() ? std::string("no node here")
                         : n == 0                     ? std::string("no traffic waiting")
                         : n == 1                     ? std::string("1 node with traffic waiting")
                                  : std::to_string(n) + " nodes with traffic waiting"));
    if (traffic.empty()) continue;
    table_at = f.html.find("<table class=\"traffic\"", table_at + 1);
    ASSERT_NE(table_at, std::string::npos);
    const Rows rows = table_rows(f.html, table_at);
    const Rows titles = table_titles(f.html, table_at);
    ASSERT_EQ(rows.size(), traffic.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const JsonView row = traffic[i];
      const std::vector<std::string>& cells = rows[i];
      ASSERT_EQ(cells.size(), 6u);
      const std::string node =
          ftn ? row["address"].as<std::string>() : std::to_string(row["node"].as<int>());
      EXPECT_EQ(cells[0], node);
      expect_reader_bytes(cells[1], titles[i][1], row["bytes_pending"].as<long>());
      EXPECT_EQ(cells[2], row["callable_now"].as<bool>() ? "yes" : "no");
      // The screen's row, with the page's age texts: the same ages.
      const char mark = row["callable_now"].as<bool>() ? '*' : ' ';
      std::string line =
          several ? format("%c %-10s %5s %8ld  ", mark, name.c_str(), node.c_str(),
                           row["bytes_pending"].as<long>())
                  : format("%c%5s %8ld  ", mark, node.c_str(), row["bytes_pending"].as<long>());
      if (ftn && node.size() > 5) {
        // A wide address stands on a line of its own, the row below it.
        line = several ? format("%c %-10s %s\r\n%19s%8ld  ", mark, name.c_str(), node.c_str(), "",
                                row["bytes_pending"].as<long>())
                       : format("%c%s\r\n%6s%8ld  ", mark, node.c_str(), "",
                                row["bytes_pending"].as<long>());
      }
      if (ftn) {
        // No times for an FTN node: "n/a" in each of the three columns.
        EXPECT_EQ(cells[3] + cells[4] + cells[5], "n/an/an/a");
        EXPECT_TRUE(row["last_connect"].is_null() && row["last_attempt_age"].is_null());
        const std::string no_time = "      n/a       ";  // centred in 16 columns
        line.append(no_time).append(" ").append(no_time).append(" ").append("      n/a\r\n");
        EXPECT_TRUE(has(f.screens, line)) << line;
        ++ftn_rows;
        continue;
      }
      const char* const stamps[] = {"last_connect", "last_transfer", "last_attempt"};
      // The page's words and the screen's clock say the same age.
      for (int a = 0; a < 3; ++a) {
        const std::string text =
            expect_reader_age(cells[3 + a], row[stamps[a]], row[std::string(stamps[a]) + "_age"]);
        line += format(a < 2 ? "%16s " : "%16s\r\n", text.c_str());
      }
      EXPECT_TRUE(has(f.screens, line)) << line;
    }
  }
  // The WWIV 5 layout's sample board has an FTN network with mail waiting.
  EXPECT_EQ(ftn_rows > 0, has(f.screens, "n/a\r\n"));
  for (const JsonView net : networks.items()) {
    if (net["dead_bytes"].is_null()) continue;
    const std::string name = net["name"].str();
    const std::string line =
        several ? format("  %-10s  DEAD %8ld\r\n", name.c_str(), net["dead_bytes"].as<long>())
                : format("  DEAD %8ld\r\n", net["dead_bytes"].as<long>());
    EXPECT_TRUE(has(f.screens, line)) << line;
  }
}

TEST(Export, PageAndJsonCarryTheScreensFiguresOnBothLayouts) {
  if (!have_faketime()) GTEST_SKIP() << "faketime is needed to pin the clock";
  for (const char* options : {"--networks 3 --dead-all", "--wwiv5", "--networks 1"}) {
    SCOPED_TRACE(options);
    TestBoard board;
    ASSERT_NO_FATAL_FAILURE(make_board(board, options));
    const bool wwiv5 = std::string(options) == "--wwiv5";
    const Faces f = read_faces(board, wwiv5 ? "chain.txt" : "CHAIN.TXT");
    const ParsedJson json(f.json_text);
    EXPECT_EQ(json["days"].size(), 30u);
    EXPECT_FALSE(json["networks"].empty());
    expect_same_figures(f, json);
  }
}

TEST(Export, PageAndJsonOfTheBoardARealWwiv5Wrote) {
  if (!fs::is_directory(WWIV5_BOARD_DIR)) {
    FAIL() << "the committed board WWIV 5 wrote is missing at " << WWIV5_BOARD_DIR;
  }
  if (!have_faketime()) GTEST_SKIP() << "faketime is needed to pin the clock";
  TestBoard board;
  board.copy_wwiv5_board(WWIV5_BOARD_DIR);
  const Faces f = read_faces(board, board.path("e/1/temp/chain.txt"));
  const ParsedJson json(f.json_text);
  EXPECT_EQ(json["board"]["name"], "Vethrask Test BBS");
  EXPECT_EQ(json["board"]["sysop"], "Mara Voss");
  EXPECT_EQ(json["today"]["chat"]["start"], "20:30");
  EXPECT_EQ(json["today"]["date"], "2026-12-23");
  EXPECT_EQ(json["days"].size(), 1u);
  EXPECT_EQ(json["networks"][0]["traffic"].size(), 1u);
  expect_same_figures(f, json);

  // WWIV's own pending list: @2, with its one failed call; @3 and @4 have
  // records but neither mail waiting nor a session that sent any.
  const JsonView pending = json["networks"][0]["pending_list"];
  ASSERT_EQ(pending.size(), 1u) << pending;
  const JsonView traffic = json["networks"][0]["traffic"][0];
  EXPECT_EQ(pending[0]["node"], 2);
  EXPECT_EQ(pending[0]["bytes_waiting"], 504);
  EXPECT_EQ(pending[0]["bytes_sent"], 0);
  EXPECT_EQ(pending[0]["bytes_received"], 0);
  EXPECT_EQ(pending[0]["failed_calls"], 1);
  EXPECT_TRUE(pending[0]["last_mail_session"].is_null());
  EXPECT_EQ(pending[0]["last_call"], traffic["last_attempt"]);
  EXPECT_EQ(pending[0]["last_call_age"], traffic["last_attempt_age"]);
  EXPECT_EQ(pending[0]["callable_now"], traffic["callable_now"]);
  EXPECT_EQ(json["networks"][1]["pending_list"].dump(), "[]");  // OtherNet: no CONTACT.NET
  // The page's table says the same, its ages as the report's.
  const std::size_t traffic_at = f.html.find("<table class=\"traffic\"");
  const std::size_t pending_at = f.html.find("<table class=\"pending\"");
  ASSERT_NE(pending_at, std::string::npos) << f.html;
  const Rows report = table_rows(f.html, traffic_at);
  const Rows list = table_rows(f.html, pending_at);
  ASSERT_EQ(list.size(), 1u);
  ASSERT_EQ(list[0].size(), 8u);
  EXPECT_EQ(std::vector<std::string>(list[0].begin(), list[0].begin() + 5),
            (std::vector<std::string>{"2", "504 bytes", "0 bytes", "0 bytes", "1"}));
  EXPECT_EQ(list[0][5], report[0][4]);
  EXPECT_EQ(list[0][6], report[0][5]);
  EXPECT_EQ(list[0][7], report[0][2]);
}

// The same board after its sysop added an FTN network (fsxNet) and an
// Internet and a news network: the address and the mail waiting per node.
TEST(Export, PageAndJsonOfTheRealBoardWithAnFtnNetwork) {
  if (!fs::is_directory(WWIV5_BOARD_DIR) || !fs::is_directory(WWIV5_FTN_DIR)) {
    FAIL() << "the committed FTN network WWIV 5 wrote is missing at " << WWIV5_FTN_DIR;
  }
  if (!have_faketime()) GTEST_SKIP() << "faketime is needed to pin the clock";
  TestBoard board;
  board.copy_wwiv5_board(WWIV5_BOARD_DIR);
  board.add_wwiv5_ftn(WWIV5_FTN_DIR);
  const Faces f = read_faces(board, board.path("e/1/temp/chain.txt"));
  const ParsedJson json(f.json_text);
  ASSERT_FALSE(json.is_discarded()) << f.json_text;
  const JsonView fsxnet = json["networks"][2];
  EXPECT_EQ(fsxnet["name"], "fsxNet");
  EXPECT_EQ(fsxnet["type"], "ftn");
  EXPECT_EQ(fsxnet["address"], "21:4/158@fsxnet");
  ASSERT_EQ(fsxnet["traffic"].size(), 1u) << fsxnet;
  EXPECT_EQ(fsxnet["traffic"][0]["address"], "21:4/100");
  EXPECT_EQ(fsxnet["traffic"][0]["bytes_pending"], 15000);
  EXPECT_EQ(fsxnet["traffic"][0]["callable_now"], true);
  EXPECT_TRUE(fsxnet["traffic"][0]["node"].is_null());
  EXPECT_TRUE(fsxnet["pending_list"].is_null());  // WWIVnet networks only
  EXPECT_FALSE(has(f.html, "21:1/100"));
  expect_same_figures(f, json);
}

// A missing daily log or user list is a note in its section; a missing
// configuration or STATUS.DAT ends the run with the door's message and
// status 1, leaving the old page and no temporary file.
TEST(Export, MissingFiles) {
  TestBoard board;
  ASSERT_NO_FATAL_FAILURE(make_board(board, "--wwiv5"));
  board.remove("data/zlog.dat");
  board.remove("data/user.lst");
  DoorRun r = run(board.dir(), {"--html", "-"});
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_TRUE(has(plain_text(r.output), "Past 30 days: no daily log yet")) << r.output;
  EXPECT_TRUE(has(plain_text(r.output), "Top ten: no user list yet"));
  EXPECT_TRUE(has(r.output, "<section id=\"networks\">"));
  r = run(board.dir(), {"--json", "-"});
  const ParsedJson json(r.output);
  EXPECT_TRUE(json["days"].is_null()) << r.output;
  EXPECT_TRUE(json["top_ten"].is_null());
  EXPECT_TRUE(json["today"]["calls"].is_number());

  const std::string page = board.dir() + "-old.html";
  struct Case {
    const char* remove;
    std::string message;
  };
  // config.json names the data directory "data"; the door joins its own separator.
  const std::string data = door_is_windows() ? "data\\" : "data/";
  // On standard error, saying where the board was looked for; the page or
  // JSON on standard output gets not a byte.
  const std::string here = door_is_windows() ? std::string() : board.dir();
  std::string no_status = "vethrask: ";
  no_status.append(data).append("STATUS.DAT not found (nor ").append(data);
  no_status.append("status.dat) under ").append(here);
  no_status.append(": the BBS writes it when it first runs; is this the BBS root?\n");
  std::string no_config = "vethrask: no CONFIG.DAT, config.dat or config.json in ";
  no_config.append(here).append(": run the command in the BBS root (cd to it first)\n");
  for (const Case& c : {Case{"data/status.dat", no_status}, Case{"config.json", no_config}}) {
    SCOPED_TRACE(c.remove);
    board.remove(c.remove);
    for (const char* option : {"--html", "--json"}) {
      write_path(page, "the old page");
      for (const std::string& target : {page, std::string("-")}) {
        DoorOptions o;
        o.dir = board.dir();
        o.args = {option, target};
        o.split_error = true;
        r = run_door_binary(o);
        EXPECT_EQ(r.exit_status, 1);
        EXPECT_EQ(r.output, "");
        if (!door_is_windows()) {
          EXPECT_EQ(r.error, c.message);
        }
        EXPECT_EQ(read_path(page), "the old page");
      }
    }
  }
  std::size_t beside = 0;
  for (const auto& e : fs::directory_iterator(fs::path(page).parent_path())) {
    if (e.path().filename().string().rfind(fs::path(page).filename().string() + ".tmp", 0) == 0) {
      ++beside;
    }
  }
  EXPECT_EQ(beside, 0u);
  std::remove(page.c_str());
}

// Texts are CP437 bytes shown as UTF-8; markup in a name is text.
TEST(Export, HostileAndCp437Names) {
  TestBoard board;
  board.write_minimal();
  board.write("CONFIG.DAT", TestBoard::minimal_config()
                                .text(772, "<script>alert(1)</script>")
                                .text(836, "Zo\x89 & \"Bo\x01\" 'x'"));
  Bytes users(1024);
  Bytes user(1024);
  user.text(0, "<img src=x onerror=alert(1)> \x81\xDB\x7F").u16(694, 7);
  users.append(user);
  board.write("data/USER.LST", users);
  board.write("data/STATUS.DAT", TestBoard::minimal_status().u16(71, 1));

  DoorRun r = run(board.dir(), {"--html", "-"});
  ASSERT_EQ(r.exit_status, 0) << r.output;
  EXPECT_FALSE(has(r.output, "<script")) << r.output;
  EXPECT_FALSE(has(r.output, "<img"));
  EXPECT_TRUE(has(r.output, "<h1 id=\"board-name\">&lt;script&gt;alert(1)&lt;/script&gt;</h1>"));
  EXPECT_TRUE(has(r.output, "<title>&lt;script&gt;alert(1)&lt;/script&gt; &ndash;"));
  EXPECT_EQ(element_text(r.output, "sysop"), "Zo\u00eb & \"Bo?\" 'x'");
  EXPECT_TRUE(has(r.output, "Zo\u00eb &amp; &quot;Bo?&quot; &#39;x&#39;"));
  const Rows posters = table_rows_of(r.output, "top-posters");
  ASSERT_EQ(posters.size(), 1u);
  EXPECT_EQ(posters[0][1], "<img src=x onerror=alert(1)> \u00fc\u2588? #1");

  r = run(board.dir(), {"--json", "-"});
  const ParsedJson json(r.output);
  ASSERT_FALSE(json.is_discarded()) << r.output;
  EXPECT_EQ(json["board"]["name"], "<script>alert(1)</script>");
  EXPECT_EQ(json["board"]["sysop"], "Zo\u00eb & \"Bo?\" 'x'");
  EXPECT_EQ(json["top_ten"]["posters"][0]["label"],
            "<img src=x onerror=alert(1)> \u00fc\u2588? #1");
  EXPECT_EQ(json["top_ten"]["posters"][0]["value"], 7);
  EXPECT_TRUE(json["days"].is_null());
  EXPECT_TRUE(json["networks"].empty());
}

// The target is replaced whole: mode 0644 less the umask; a folder that is
// missing, or a file in the folder's place, is said and leaves nothing.
TEST(Export, TargetReplacedWholeOrLeftAlone) {
  TestBoard board;
  ASSERT_NO_FATAL_FAILURE(make_board(board, ""));
  const std::string page = board.path("www/board.html");
  board.make_dir("www");
  write_path(page, "the old page");
  ::chmod(page.c_str(), 0600);

  if (door_is_windows()) GTEST_SKIP() << "modes and umask are POSIX";
  DoorOptions o;
  o.dir = board.dir();
  // The shell sets the umask for this one run and then replaces itself with the door, whose path
  // arrives as $0. The test's own umask stays as it was.
  o.command = {"/bin/sh", "-c", "umask 027; exec \"$0\" --html www/board.html", door_binary()};
  DoorRun r = run_door_binary(o);
  EXPECT_EQ(r.exit_status, 0) << r.output;
  EXPECT_TRUE(has(read_path(page), "The Crypt of Vethrask"));
  struct stat st {};
  ASSERT_EQ(::stat(page.c_str(), &st), 0);
  // 0644 less 027 is 0640. The old page was set to 0600, so this also shows that the new file does
  // not take over the mode of the one it replaces.
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  r = run(board.dir(), {"--json", "www/board.json"});
  ASSERT_EQ(::stat(board.path("www/board.json").c_str(), &st), 0);
  // Taking 0022 from 0644 leaves 0644, as it removes only write bits for group and others, which
  // are not set.
  EXPECT_EQ(st.st_mode & 0777, 0644u & ~0022u);

  board.write("www/not-a-folder", "x");
  struct Case {
    const char* target;
    const char* message;
  };
  for (const Case& c : {Case{"nowhere/board.html",
                             "vethrask: cannot write nowhere/board.html: the folder nowhere does "
                             "not exist\n"},
                        Case{"www/not-a-folder/board.html",
                             "vethrask: cannot write www/not-a-folder/board.html: "
                             "www/not-a-folder is not a folder\n"},
                        Case{"www",
                             "vethrask: cannot write www: it is a folder, not a regular "
                             "file; nothing was changed\n"}}) {
    SCOPED_TRACE(c.target);
    const Snapshot before = snapshot(board.dir());
    r = run(board.dir(), {"--html", c.target});
    EXPECT_EQ(r.exit_status, 1);
    // Standard error is not split off in this run, so the message is found in the ordinary output,
    // and comparing all of it shows that nothing else was printed.
    EXPECT_EQ(r.output, c.message);
    EXPECT_EQ(changed_files(before, snapshot(board.dir()), ""), "");
    // The door must not create a missing folder for its target.
    EXPECT_FALSE(fs::exists(board.path("nowhere")));
  }
}

TEST(Export, ArgumentRules) {
  TestBoard board;
  board.write_minimal();
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--html"},
                                               {"--json"},
                                               {"--html", "a.html", "b.html"},
                                               {"--json", "-", "-"},
                                               {"--history", "h.csv"},
                                               {"--html", "a.html", "--history"},
                                               {"--history", "h.csv", "--history", "a.html"},
                                               {"--html", "a.html", "--json", "h.csv"},
                                               {"--html", "a.html", "--history", "h.csv", "-"}}) {
    DoorRun r = run(board.dir(), args);
    EXPECT_EQ(r.exit_status, 2);
    EXPECT_EQ(r.output, "vethrask: usage: " + door_argument_zero() +
                            " --html FILE | --json FILE [--history FILE]\n");
    EXPECT_FALSE(board.exists("a.html"));
    EXPECT_FALSE(board.exists("h.csv"));
  }
  DoorRun r = run(board.dir(), {"--help"});
  EXPECT_TRUE(has(r.output, "--html FILE | --json FILE"));
}

// The python3 that has html5lib (Debian: python3-html5lib), or "".
std::string python_with_html5lib() {
  for (const char* python : {"python3", "/usr/bin/python3"}) {
    DoorOptions o;
    o.dir = ".";
    o.command = {python, "-c", "import html5lib"};
    if (run_door_binary(o).exit_status == 0) return python;
  }
  return "";
}

// Every page a board may make parses in html5lib's strict mode, which
// stops at the first parse error: a few networks open, many folded,
// hostile and CP437 names, files missing.
TEST(Export, PagesParseAsHtml5WithoutAnError) {
  const std::string python = python_with_html5lib();
  if (python.empty()) GTEST_SKIP() << "html5lib is not installed (Debian: python3-html5lib)";
  struct Case {
    const char* options;
    const char* remove;
  };
  for (const Case& c :
       {Case{"--networks 3 --dead-all", nullptr}, Case{"--wwiv5", nullptr},
        Case{"--networks 8 --contacts 40", nullptr}, Case{"--wwiv5", "data/zlog.dat"},
        Case{"--networks 0", "data/USER.LST"}, Case{nullptr, nullptr}}) {
    SCOPED_TRACE(c.options ? c.options : "hostile names");
    TestBoard board;
    if (c.options) {
      ASSERT_NO_FATAL_FAILURE(make_board(board, c.options));
    } else {
      board.write_minimal();
      board.write("CONFIG.DAT", TestBoard::minimal_config()
                                    .text(772, "<script>alert(1)</script>")
                                    .text(836, "Zo\x89 & \"Bo\x01\" 'x'"));
    }
    if (c.remove) {
      ASSERT_TRUE(board.exists(c.remove));
      board.remove(c.remove);
    }
    ASSERT_EQ(run(board.dir(), {"--html", "page.html"}).exit_status, 0);
    DoorOptions o;
    o.dir = board.dir();
    o.command = {python, "-c",
                 "import sys, html5lib\n"
                 "p = html5lib.HTMLParser(strict=True)\n"
                 "p.parse(open(sys.argv[1], 'rb').read())\n"
                 "print(len(p.errors))",
                 "page.html"};
    const DoorRun r = run_door_binary(o);
    EXPECT_EQ(r.exit_status, 0) << r.output;
    EXPECT_EQ(r.output, "0\n");
  }
  // The same check fails on a page with a parse error.
  TestBoard board;
  board.write("bad.html", "<!DOCTYPE html><html lang=\"en\"><title>t</title><p></div>");
  DoorOptions o;
  o.dir = board.dir();
  o.command = {python, "-c",
               "import sys, html5lib\nhtml5lib.HTMLParser(strict=True).parse(open(sys.argv[1], "
               "'rb').read())",
               "bad.html"};
  EXPECT_NE(run_door_binary(o).exit_status, 0);
}

}  // namespace
