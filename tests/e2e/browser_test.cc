// The statistics page in a real browser: headless Chromium loads it from
// disk, the rendered DOM holds the board's figures, nothing is fetched, and
// at a phone's width and a desktop's nothing overflows sideways.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/board.h"
#include "support/door_runner.h"
#include "support/json_view.h"
#include "support/page_text.h"

namespace fs = std::filesystem;

namespace {

// VETHRASK_CHROMIUM names another browser binary; else Debian's chromium.
std::string find_chromium() {
  if (const char* named = std::getenv("VETHRASK_CHROMIUM")) return named;
  for (const char* path : {"/usr/bin/chromium", "/usr/bin/chromium-browser"}) {
    if (access(path, X_OK) == 0) return path;
  }
  return "";
}

DoorRun browse(const std::string& chromium, const std::string& profile,
               const std::vector<std::string>& extra) {
  DoorOptions o;
  o.dir = fs::path(profile).parent_path().string();
  o.command = {chromium,
               "--headless",
               "--disable-gpu",
               "--disable-quic",
               "--no-first-run",
               "--disable-background-networking",
               "--disable-component-update",
               "--disable-sync",
               "--hide-scrollbars",
               "--user-data-dir=" + profile};
  // Chromium's sandbox refuses to start as root.
  if (geteuid() == 0) o.command.push_back("--no-sandbox");
  o.command.insert(o.command.end(), extra.begin(), extra.end());
  o.timeout_ms = 120000;
  return run_door_binary(o);
}

std::size_t count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// A page of the test's own that frames the page at both widths and writes,
// once all has loaded, what each frame measured: its document's width
// against the frame's and its height, the resources it fetched, its
// networks' sections (all, open), and what a keyboard or a screen reader
// would miss: a region that scrolls sideways without focus or a label, a
// table without a caption, a header cell without a scope, a link to
// nowhere on the page.
std::string probe_page(const std::string& page_name) {
  return "<!DOCTYPE html><html><body style=\"margin:0\">"
         "<iframe id=\"phone\" src=\"" +
         page_name +
         "\" style=\"width:390px;height:844px;border:0\"></iframe>"
         "<iframe id=\"desk\" src=\"" +
         page_name +
         "\" style=\"width:1280px;height:900px;border:0\"></iframe>"
         "<pre id=\"probe\"></pre><script>window.addEventListener('load', function () {"
         "var r = {}; ['phone', 'desk'].forEach(function (id) {"
         "var f = document.getElementById(id), d = f.contentDocument, w = f.contentWindow;"
         "var all = function (s) { return Array.prototype.slice.call(d.querySelectorAll(s)); };"
         "r[id] = {scroll: d.documentElement.scrollWidth, client: d.documentElement.clientWidth,"
         "height: d.documentElement.scrollHeight,"
         "resources: w.performance.getEntriesByType('resource').length,"
         "networks: all('details.network').length, open: all('details.network[open]').length,"
         "scrolling: all('main *').filter(function (e) { return e.scrollWidth > e.clientWidth + 1 "
         "&&"
         " w.getComputedStyle(e).overflowX === 'auto'; }).length,"
         "unreachable: all('main *').filter(function (e) { return e.scrollWidth > e.clientWidth + "
         "1 &&"
         " w.getComputedStyle(e).overflowX === 'auto' && (e.tabIndex < 0 ||"
         " !(e.getAttribute('aria-label') || e.getAttribute('aria-labelledby'))); }).length,"
         "uncaptioned: all('table').filter(function (t) { return !t.caption; }).length,"
         "unscoped: all('th:not([scope])').length,"
         "dashes: ['posts', 'email', 'active'].map(function (c) {"
         " var l = d.querySelector('polyline.' + c); return l ? "
         "w.getComputedStyle(l).strokeDasharray"
         " : 'missing'; }),"
         "dangling: all('a[href]').filter(function (a) { var h = a.getAttribute('href');"
         " return h[0] !== '#' || !d.getElementById(decodeURIComponent(h.slice(1))); }).length};"
         "});"
         "document.getElementById('probe').textContent = JSON.stringify(r); });</script>"
         "</body></html>";
}

ParsedJson measure(const std::string& chromium, const TestBoard& board,
                   const std::string& page_name) {
  write_path(board.path("probe.html"), probe_page(page_name));
  DoorRun r = browse(chromium, board.path("profile-probe"),
                     {"--allow-file-access-from-files", "--window-size=1400,1000", "--dump-dom",
                      "file://" + board.path("probe.html")});
  EXPECT_EQ(r.exit_status, 0) << r.output;
  return ParsedJson(element_text(r.output, "probe"));
}

// PNG's width and height, from its header.
std::pair<unsigned, unsigned> png_size(const std::string& png) {
  if (png.size() < 24 || png.compare(1, 3, "PNG") != 0) return {0, 0};
  auto u32 = [&](std::size_t at) {
    return (unsigned{static_cast<uint8_t>(png[at])} << 24) |
           (unsigned{static_cast<uint8_t>(png[at + 1])} << 16) |
           (unsigned{static_cast<uint8_t>(png[at + 2])} << 8) | static_cast<uint8_t>(png[at + 3]);
  };
  return {u32(16), u32(20)};
}

TEST(Browser, ChromiumRendersThePageWithTheBoardsFigures) {
  const std::string chromium = find_chromium();
  if (chromium.empty()) {
    GTEST_SKIP() << "Chromium is not installed (Debian: apt-get install chromium); the page was "
                    "not checked in a browser";
  }
  if (door_is_windows()) GTEST_SKIP() << "the page of the native door is the one checked";
  TestBoard board;
  ASSERT_NO_FATAL_FAILURE(make_board(board, "--networks 3 --dead-all"));
  DoorOptions o;
  o.dir = board.dir();
  if (have_faketime()) o.frozen_time = kFrozenTime;
  o.args = {"--html", "page.html"};
  ASSERT_EQ(run_door_binary(o).exit_status, 0);
  o.args = {"--json", "-"};
  const ParsedJson json(run_door_binary(o).output);
  ASSERT_FALSE(json.is_discarded());

  // The DOM as Chromium built it from the file.
  DoorRun r = browse(chromium, board.path("profile-dom"),
                     {"--window-size=1280,900", "--dump-dom", "file://" + board.path("page.html")});
  ASSERT_EQ(r.exit_status, 0) << r.output;
  const std::string& dom = r.output;
  EXPECT_EQ(element_text(dom, "board-name"), json["board"]["name"]) << dom;
  EXPECT_EQ(element_text(dom, "calls-today"), std::to_string(json["today"]["calls"].as<int>()));
  EXPECT_EQ(element_text(dom, "calls-to-date"),
            std::to_string(json["today"]["total_calls"].as<long>()));
  EXPECT_EQ(table_rows_of(dom, "day-table").size(), json["days"].size());
  EXPECT_EQ(count(dom, "<rect class=\"bar\""), json["days"].size());
  EXPECT_EQ(table_rows_of(dom, "top-posters")[0][1], json["top_ten"]["posters"][0]["label"]);
  for (const char* section : {"today", "days", "top-ten", "networks"}) {
    EXPECT_NE(dom.find("<section id=\"" + std::string(section) + "\""), std::string::npos)
        << section;
  }
  std::size_t with_traffic = 0;
  for (const JsonView net : json["networks"].items())
    with_traffic += net["traffic"].empty() ? 0 : 1;
  EXPECT_GT(with_traffic, 0u);
  EXPECT_EQ(count(dom, "<table class=\"traffic\""), with_traffic);
  // Nothing that could fetch or run anything.
  for (const char* part : {"<script", " src=", "url(", "<link", "@import"}) {
    EXPECT_EQ(count(dom, part), 0u) << part;
  }
  // Its links are its contents list's, each to a place on the page.
  EXPECT_GT(count(dom, " href=\"#"), 4u);
  EXPECT_EQ(count(dom, " href="), count(dom, " href=\"#"));

  // At both widths the document is no wider than its window, and nothing
  // was fetched; the same probe sees an overflow where there is one.
  const ParsedJson widths = measure(chromium, board, "page.html");
  ASSERT_TRUE(widths.is_object()) << widths;
  for (const char* frame : {"phone", "desk"}) {
    SCOPED_TRACE(frame);
    EXPECT_GT(widths[frame]["client"].as<int>(), 300);
    EXPECT_LE(widths[frame]["scroll"].as<int>(), widths[frame]["client"].as<int>());
    EXPECT_EQ(widths[frame]["resources"], 0);
    EXPECT_EQ(widths[frame]["dangling"], 0);
    EXPECT_EQ(widths[frame]["uncaptioned"], 0);
    EXPECT_EQ(widths[frame]["unscoped"], 0);
    EXPECT_EQ(widths[frame]["unreachable"], 0);
    // Three networks, each open.
    EXPECT_EQ(widths[frame]["networks"], 3);
    EXPECT_EQ(widths[frame]["open"], 3);
  }
  // Posts, e-mail and the active time are told apart by their lines'
  // dashes, not only by colour.
  const JsonView dashes = widths["desk"]["dashes"];
  ASSERT_EQ(dashes.size(), 3u) << widths;
  EXPECT_NE(dashes[0], "missing");
  EXPECT_NE(dashes[0], dashes[1]);
  EXPECT_NE(dashes[1], dashes[2]);
  EXPECT_NE(dashes[0], dashes[2]);
  // A phone's tables scroll sideways, and each such region was checked.
  EXPECT_GT(widths["phone"]["scrolling"].as<int>(), 0);
  std::string wide = read_path(board.path("page.html"));
  wide.insert(wide.find("</main>"), "<div style=\"width:2000px\">wide</div>");
  write_path(board.path("wide.html"), wide);
  const ParsedJson control = measure(chromium, board, "wide.html");
  EXPECT_GT(control["phone"]["scroll"].as<int>(), control["phone"]["client"].as<int>());

  // Screenshots at a desktop's and a phone's size, kept for a look beside
  // the test binary, wherever the tests were run from.
  const fs::path shots = VETHRASK_BROWSER_SHOTS;
  fs::create_directories(shots);
  for (const auto& [width, height] : {std::pair{1280u, 900u}, std::pair{390u, 844u}}) {
    const std::string shot = (shots / ("page-" + std::to_string(width) + ".png")).string();
    std::remove(shot.c_str());
    r = browse(chromium, board.path("profile-shot-" + std::to_string(width)),
               {"--window-size=" + std::to_string(width) + "," + std::to_string(height),
                "--screenshot=" + shot, "file://" + board.path("page.html")});
    EXPECT_EQ(r.exit_status, 0) << r.output;
    EXPECT_EQ(png_size(read_path(shot)), std::make_pair(width, height)) << shot;
  }
}

// More than three networks fold to their names, so that a phone's page
// stays short: every section closed, and the page a fraction of its height
// with them all open.
TEST(Browser, ManyNetworksFoldToTheirNames) {
  const std::string chromium = find_chromium();
  if (chromium.empty())
    GTEST_SKIP() << "Chromium is not installed (Debian: apt-get install chromium)";
  if (door_is_windows()) GTEST_SKIP() << "the page of the native door is the one checked";
  TestBoard board;
  ASSERT_NO_FATAL_FAILURE(make_board(board, "--networks 8 --contacts 150 --callouts 150"));
  DoorOptions o;
  o.dir = board.dir();
  o.args = {"--html", "page.html"};
  ASSERT_EQ(run_door_binary(o).exit_status, 0);
  std::string opened = read_path(board.path("page.html"));
  for (std::size_t at = opened.find("<details class=\"network\""); at != std::string::npos;
       at = opened.find("<details class=\"network\"", at + 1)) {
    opened.insert(at + 8, " open");
  }
  write_path(board.path("opened.html"), opened);

  const ParsedJson folded = measure(chromium, board, "page.html");
  const ParsedJson control = measure(chromium, board, "opened.html");
  ASSERT_TRUE(folded.is_object() && control.is_object()) << folded << control;
  EXPECT_EQ(folded["phone"]["networks"], 8);
  EXPECT_EQ(folded["phone"]["open"], 0);
  EXPECT_EQ(control["phone"]["open"], 8);
  EXPECT_LT(folded["phone"]["height"].as<int>() * 3, control["phone"]["height"].as<int>())
      << folded << control;
  EXPECT_EQ(folded["phone"]["dangling"], 0);
}

}  // namespace
