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
// against the frame's, and the resources it fetched.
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
         "r[id] = {scroll: d.documentElement.scrollWidth, client: d.documentElement.clientWidth,"
         "resources: w.performance.getEntriesByType('resource').length}; });"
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
  for (const char* part : {"<script", " src=", " href=", "url(", "<link", "@import"}) {
    EXPECT_EQ(count(dom, part), 0u) << part;
  }

  // At both widths the document is no wider than its window, and nothing
  // was fetched; the same probe sees an overflow where there is one.
  const ParsedJson widths = measure(chromium, board, "page.html");
  ASSERT_TRUE(widths.is_object()) << widths;
  for (const char* frame : {"phone", "desk"}) {
    SCOPED_TRACE(frame);
    EXPECT_GT(widths[frame]["client"].as<int>(), 300);
    EXPECT_LE(widths[frame]["scroll"].as<int>(), widths[frame]["client"].as<int>());
    EXPECT_EQ(widths[frame]["resources"], 0);
  }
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

}  // namespace
