// The web export's pure parts: the CP437 table and escaping, the ISO dates,
// the reader's units, the page's anchors, and the whole-file replace under it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "bbsdata/file_io.h"
#include "platform/files.h"
#include "support/board.h"
#include "web/cp437.h"
#include "web/html_page.h"
#include "web/iso_time.h"
#include "web/reader_units.h"

namespace {

TEST(Cp437, BytesAsUtf8AndEscaped) {
  struct Case {
    std::string bytes;
    const char* utf8;
    const char* html;
  } cases[] = {
      {"Plain text 123", "Plain text 123", "Plain text 123"},
      {"\x80\x81\x82\x9B\x9E", "\u00c7\u00fc\u00e9\u00a2\u20a7", "\u00c7\u00fc\u00e9\u00a2\u20a7"},
      {"\xB0\xC4\xDB\xE0\xE1\xFB\xFE\xFF", "\u2591\u2500\u2588\u03b1\u00df\u221a\u25a0\u00a0",
       "\u2591\u2500\u2588\u03b1\u00df\u221a\u25a0\u00a0"},
      // Control bytes show as '?', as on the caller's screen.
      {"a\x01"
       "b\x1b[2Jc\x7f"
       "d\x1f",
       "a?b?[2Jc?d?", "a?b?[2Jc?d?"},
      {"<script>alert('x' & \"y\")</script>", "<script>alert('x' & \"y\")</script>",
       "&lt;script&gt;alert(&#39;x&#39; &amp; &quot;y&quot;)&lt;/script&gt;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(to_utf8(c.bytes), c.utf8);
    EXPECT_EQ(to_html(c.bytes), c.html);
  }
  // Every byte has a code point; only the controls share '?'.
  int questions = 0;
  for (int b = 1; b < 256; ++b) {
    EXPECT_NE(kCp437CodePoints[b], 0) << b;
    if (kCp437CodePoints[b] == '?') ++questions;
  }
  EXPECT_EQ(questions, 31 + 1 + 1);  // 1..31, 127 and '?' itself
}

TEST(IsoTime, DatesOfTheBbs) {
  const int64_t jan_2027 = 1799841600;  // 2027-01-13 12:00 UTC
  const int64_t dec_2026 = 1798675200;  // 2026-12-31 00:00 UTC
  const int64_t dec_2099 = 4102401600;  // 2099-12-31 12:00 UTC
  const int64_t jan_2100 = 4102574400;  // 2100-01-02 12:00 UTC
  struct Case {
    const char* text;
    int64_t now;
    const char* iso;  // nullptr: no date
  } cases[] = {
      {"01/13/27", jan_2027, "2027-01-13"},
      {"12/31/98", jan_2027, "1998-12-31"},
      {"02/29/24", jan_2027, "2024-02-29"},
      {"02/29/00", jan_2027, "2000-02-29"},
      {"02/29/23", jan_2027, nullptr},
      {"00/00/00", jan_2027, nullptr},
      {"13/01/27", jan_2027, nullptr},
      {"04/31/26", jan_2027, nullptr},
      {"1/2/27", jan_2027, nullptr},
      {"01-13-27", jan_2027, nullptr},
      {"ab/cd/ef", jan_2027, nullptr},
      {"", jan_2027, nullptr},
      // A year ahead is still this century; two years ahead is the last.
      {"01/01/27", dec_2026, "2027-01-01"},
      {"01/01/28", dec_2026, "1928-01-01"},
      // At the century's end the next one begins with 00.
      {"01/01/00", dec_2099, "2100-01-01"},
      {"12/31/99", dec_2099, "2099-12-31"},
      {"01/01/01", dec_2099, "2001-01-01"},
      {"12/31/99", jan_2100, "2099-12-31"},
      {"01/01/02", jan_2100, "2002-01-01"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<std::string> iso = iso_date(c.text, c.now);
    if (c.iso == nullptr) {
      EXPECT_FALSE(iso.has_value()) << *iso;
    } else {
      EXPECT_EQ(iso.value_or("none"), c.iso);
    }
  }
}

TEST(IsoTime, InstantsAndTimesOfDay) {
  EXPECT_EQ(iso_instant(0), "1970-01-01T00:00:00Z");
  EXPECT_EQ(iso_instant(-1), "1969-12-31T23:59:59Z");
  EXPECT_EQ(iso_instant(1799841600), "2027-01-13T12:00:00Z");
  EXPECT_EQ(iso_instant(951825599), "2000-02-29T11:59:59Z");
  EXPECT_EQ(iso_instant(4294967295), "2106-02-07T06:28:15Z");
  EXPECT_EQ(iso_time_of_day(0).value_or("none"), "00:00");
  EXPECT_EQ(iso_time_of_day(1230).value_or("none"), "20:30");
  EXPECT_EQ(iso_time_of_day(1439).value_or("none"), "23:59");
  EXPECT_FALSE(iso_time_of_day(1440).has_value());
}

std::size_t files_in(const std::string& dir) {
  std::size_t n = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir)) n += e.is_regular_file() ? 1 : 0;
  return n;
}

TEST(ReaderUnits, BytesInSiUnitsAndAgesInWords) {
  struct Bytes {
    int64_t bytes;
    const char* shown;
    const char* exact;
  };
  for (const Bytes& c : std::initializer_list<Bytes>{
           {0, "0 bytes", "0 bytes"},
           {1, "1 byte", "1 byte"},
           {999, "999 bytes", "999 bytes"},
           {1000, "1.0 kB", "1,000 bytes"},
           {1049, "1.0 kB", "1,049 bytes"},
           {1050, "1.1 kB", "1,050 bytes"},
           {99949, "99.9 kB", "99,949 bytes"},
           {99950, "100 kB", "99,950 bytes"},
           {999499, "999 kB", "999,499 bytes"},
           {999500, "1.0 MB", "999,500 bytes"},  // 1000 kB is the next unit's
           {3896287, "3.9 MB", "3,896,287 bytes"},
           {1073741824, "1.1 GB", "1,073,741,824 bytes"},
           {std::numeric_limits<int64_t>::max(), "9.2 EB", "9,223,372,036,854,775,807 bytes"},
           {-5, "-5 bytes", "-5 bytes"},
           {-1234, "-1234 bytes", "-1,234 bytes"},
       }) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(byte_size_text(c.bytes), c.shown);
    EXPECT_EQ(exact_bytes_text(c.bytes), c.exact);
  }
  // Truncated as the screen's clock text is: never rounded up to the next
  // minute, hour or day.
  constexpr int64_t kNow = 2000000000;
  struct Age {
    int64_t stamp;
    int64_t now;
    const char* shown;
  };
  for (const Age& c : std::initializer_list<Age>{
           {0, kNow, "never"},
           {kNow, kNow, "unknown"},
           {kNow + 5, kNow, "unknown"},
           {kNow - 1, kNow, "1 s"},
           {kNow - 59, kNow, "59 s"},
           {kNow - 60, kNow, "1 min"},
           {kNow - 3599, kNow, "59 min"},
           {kNow - 3600, kNow, "1 h"},
           {kNow - 3660, kNow, "1 h 1 min"},
           {kNow - 86399, kNow, "23 h 59 min"},
           {kNow - 86400, kNow, "1 day"},
           {kNow - (86400 + 11 * 3600 + 10 * 60 + 27), kNow, "1 day 11 h"},
           {kNow - int64_t{2} * 86400, kNow, "2 days"},
           {kNow - (int64_t{12} * 86400 + 3599), kNow, "12 days"},
           // Past January 2038 the age still counts from the unsigned stamp.
           {0xFFFFFFFF, 0x100000000 + 86400, "1 day"},
       }) {
    SCOPED_TRACE(c.shown);
    EXPECT_EQ(age_text(static_cast<uint32_t>(c.stamp), c.now), c.shown);
  }
}

// Run twice: with the system's unnamed files, and as on a file system that
// makes none, where the new file has a hidden name until it is whole.
class FileReplacementTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override { platform_refuse_unnamed_files_for_testing(GetParam()); }
  void TearDown() override { platform_refuse_unnamed_files_for_testing(false); }
  bool named() const { return GetParam(); }
};

TEST_P(FileReplacementTest, WholeOrNotAtAll) {
  TestBoard dir;
  const std::string target = dir.path("page.html");
  dir.write("page.html", "old");
  std::string error;
  // While a replacement is open: the old file, and its new one if named.
  const std::size_t open_count = named() ? 2u : 1u;

  // Dropped uncommitted, as by an early return or an exception: the old
  // file, and nothing beside it.
  std::optional<FileReplacement> r(std::in_place);
  ASSERT_TRUE(begin_replacement(target, &*r, &error)) << error;
  EXPECT_EQ(files_in(dir.dir()), open_count);
  EXPECT_EQ(r->out.name.empty(), !named());
  std::fputs("half a pa", r->file());
  r.reset();
  EXPECT_EQ(dir.read("page.html"), "old");
  EXPECT_EQ(files_in(dir.dir()), 1u);

  // Committed: the new file in the old one's place, and nothing beside it.
  r.emplace();
  ASSERT_TRUE(begin_replacement(target, &*r, &error)) << error;
  EXPECT_EQ(dir.read("page.html"), "old");
  std::fputs("the new page", r->file());
  ASSERT_TRUE(commit_replacement(*r, &error)) << error;
  EXPECT_EQ(dir.read("page.html"), "the new page");
  EXPECT_EQ(files_in(dir.dir()), 1u);
  // A target not there yet is made.
  r.emplace();
  ASSERT_TRUE(begin_replacement(dir.path("new.html"), &*r, &error)) << error;
  std::fputs("a first page", r->file());
  ASSERT_TRUE(commit_replacement(*r, &error)) << error;
  EXPECT_EQ(dir.read("new.html"), "a first page");
  EXPECT_EQ(files_in(dir.dir()), 2u);
  std::remove(dir.path("new.html").c_str());

  // One replaced by another before its commit: only the other's file is left.
  r.emplace();
  ASSERT_TRUE(begin_replacement(target, &*r, &error)) << error;
  {
    FileReplacement second;
    ASSERT_TRUE(begin_replacement(target, &second, &error)) << error;
    *r = std::move(second);
  }
  EXPECT_EQ(files_in(dir.dir()), open_count);
  r.reset();
  EXPECT_EQ(files_in(dir.dir()), 1u);

  // A folder that is not there: said, and nothing made.
  r.emplace();
  EXPECT_FALSE(begin_replacement(dir.path("none/page.html"), &*r, &error));
  EXPECT_EQ(error, "cannot write " + dir.path("none/page.html") + ": the folder " +
                       dir.path("none") + " does not exist");
  // A folder in the target's place: refused before anything is made.
  dir.make_dir("taken");
  dir.write("taken/x", "x");
  EXPECT_FALSE(begin_replacement(dir.path("taken"), &*r, &error));
  EXPECT_EQ(error, "cannot write " + dir.path("taken") +
                       ": it is a folder, not a regular file; nothing was changed");
  // A folder that appears in its place before the commit: the rename fails,
  // the new file goes.
  dir.make_dir("late");
  r.emplace();
  ASSERT_TRUE(begin_replacement(dir.path("late/page.html"), &*r, &error)) << error;
  dir.make_dir("late/page.html");
  dir.write("late/page.html/x", "x");
  EXPECT_FALSE(commit_replacement(*r, &error));
  EXPECT_EQ(error.rfind("cannot write " + dir.path("late/page.html") + ": ", 0), 0u) << error;
  EXPECT_EQ(files_in(dir.path("late")), 0u);  // only the folder page.html
  EXPECT_EQ(dir.read("late/page.html/x"), "x");
}

// A hidden name taken by another's file is passed over, and that file left
// alone.
TEST(FileReplacement, ATakenNameIsPassedOver) {
  platform_refuse_unnamed_files_for_testing(true);
  TestBoard dir;
  const std::string target = dir.path("page.html");
  std::string error;
  std::optional<FileReplacement> r(std::in_place);
  ASSERT_TRUE(begin_replacement(target, &*r, &error)) << error;
  const std::string taken = r->out.name;
  r.reset();
  dir.write(taken, "another's");
  r.emplace();
  ASSERT_TRUE(begin_replacement(target, &*r, &error)) << error;
  EXPECT_NE(r->out.name, taken);
  r.reset();
  EXPECT_EQ(files_in(dir.dir()), 1u);
  EXPECT_EQ(dir.read(taken), "another's");
  platform_refuse_unnamed_files_for_testing(false);
}

// Ended by a signal while it writes, the run leaves only the old file, even
// when its folder was moved meanwhile: the hidden name is removed in the
// folder it was made in. (An unnamed file leaves nothing by itself.)
TEST_P(FileReplacementTest, ASignalLeavesOnlyTheOldFile) {
  for (int sig : {SIGQUIT, SIGXCPU, SIGXFSZ, SIGUSR1, SIGALRM, SIGTERM}) {
    for (bool moved : {false, true}) {
      SCOPED_TRACE(std::to_string(sig) + (moved ? " moved" : ""));
      TestBoard dir;
      dir.make_dir("www");
      dir.write("www/page.json", "old");
      const pid_t child = fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        FileReplacement r;
        std::string error;
        if (!begin_replacement(dir.path("www/page.json"), &r, &error)) _exit(3);
        std::fputs("half", r.file());
        std::fflush(r.file());
        if (moved && std::rename(dir.path("www").c_str(), dir.path("moved").c_str()) != 0) {
          _exit(4);
        }
        raise(sig);
        _exit(5);
      }
      int status = 0;
      ASSERT_EQ(waitpid(child, &status, 0), child);
      ASSERT_TRUE(WIFSIGNALED(status)) << WEXITSTATUS(status);
      EXPECT_EQ(WTERMSIG(status), sig);
      const std::string folder = moved ? "moved" : "www";
      EXPECT_EQ(files_in(dir.path(folder)), 1u);
      EXPECT_EQ(dir.read(folder + "/page.json"), "old");
    }
  }
}

INSTANTIATE_TEST_SUITE_P(UnnamedOrNamed, FileReplacementTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Named" : "Unnamed"; });

}  // namespace

namespace {

std::string page_of(const BoardStats& stats) {
  PageOutput out;
  std::FILE* f = std::tmpfile();
  out.file = f;
  write_html_page(stats, out);
  std::string html;
  std::rewind(f);
  char buf[65536];
  std::size_t n = 0;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) html.append(buf, n);
  std::fclose(f);
  return html;
}

struct ChartLabel {
  double x = 0;
  std::string anchor;
  std::string date;
  bool minor = false;  // hidden on a narrow screen
};

// The chart's date labels, left to right.
std::vector<ChartLabel> chart_labels(const std::string& html) {
  std::vector<ChartLabel> labels;
  const std::size_t svg_end = html.find("</svg>");
  for (std::size_t at = html.find("<text"); at < svg_end; at = html.find("<text", at + 1)) {
    const std::size_t close = html.find('>', at);
    const std::string tag = html.substr(at, close - at);
    const std::size_t anchor = tag.find("text-anchor=\"");
    const std::string text = html.substr(close + 1, html.find('<', close) - close - 1);
    if (!text.starts_with('D')) continue;  // the axes' numbers
    ChartLabel label;
    label.x = std::stod(tag.substr(tag.find(" x=\"") + 4));
    label.anchor = tag.substr(anchor + 13, tag.find('"', anchor + 13) - anchor - 13);
    label.date = text;
    label.minor = tag.find("class=\"minor\"") != std::string::npos;
    labels.push_back(label);
  }
  return labels;
}

}  // namespace

// However few days the log holds, the chart dates its first and its last
// bar, and no two labels touch: labels centred on their bars stay a date's
// width apart; the oldest's, when the newest is nearer, ends at its bar.
TEST(HtmlPage, ChartDatesItsFirstAndLastDay) {
  for (std::size_t n : {1, 2, 3, 4, 7, 11, 19, 30}) {
    SCOPED_TRACE(n);
    BoardStats stats;
    stats.days.emplace();
    for (std::size_t i = 0; i < n; ++i) {
      DayRow d;
      d.date = "D" + std::to_string(100 + i);  // newest first
      d.calls = static_cast<uint16_t>(i + 1);
      stats.days->rows.push_back(d);
    }
    const std::vector<ChartLabel> labels = chart_labels(page_of(stats));
    ASSERT_FALSE(labels.empty());
    EXPECT_EQ(labels.front().date, stats.days->rows.back().date);
    EXPECT_EQ(labels.back().date, stats.days->rows.front().date);
    for (std::size_t i = 1; i < labels.size(); ++i) {
      const ChartLabel& a = labels[i - 1];
      const ChartLabel& b = labels[i];
      EXPECT_EQ(b.anchor, "middle");
      if (a.anchor == "end") {
        EXPECT_EQ(i, 1u);
        EXPECT_EQ(i + 1, labels.size()) << "only beside the newest";
        EXPECT_GE(b.x - a.x, 40.0) << a.date << " " << b.date;
        continue;
      }
      EXPECT_EQ(a.anchor, "middle");
      EXPECT_GE(b.x - a.x, 43.0) << a.date << " " << b.date;
    }
    // A narrow screen's letters are larger: the labels left there stand at
    // least twice as far apart, the oldest's neighbour too.
    std::vector<ChartLabel> narrow;
    for (const ChartLabel& l : labels) {
      if (!l.minor) narrow.push_back(l);
    }
    EXPECT_EQ(narrow.front().date, labels.front().date);
    EXPECT_EQ(narrow.back().date, labels.back().date);
    for (std::size_t i = 1; i < narrow.size(); ++i) {
      if (narrow[i - 1].anchor == "end") continue;  // the two-label case above
      EXPECT_GE(narrow[i].x - narrow[i - 1].x, 86.0) << narrow[i - 1].date << " " << narrow[i].date;
    }
  }
}

// A name as long as the file system allows is a name like any other; one
// longer is said to be so, and nothing is made.
TEST(FileReplacement, NamesUpToTheFileSystemsLongest) {
  TestBoard dir;
  std::string error;
  const std::string longest = dir.path(std::string(251, 'p') + ".htm");
  FileReplacement r;
  ASSERT_TRUE(begin_replacement(longest, &r, &error)) << error;
  std::fputs("page", r.file());
  ASSERT_TRUE(commit_replacement(r, &error)) << error;
  EXPECT_EQ(dir.read(std::string(251, 'p') + ".htm"), "page");
  const std::string too_long = dir.path(std::string(252, 'p') + ".htm");
  FileReplacement none;
  EXPECT_FALSE(begin_replacement(too_long, &none, &error));
  EXPECT_EQ(error, "cannot write " + too_long + ": the name is longer than the file system allows");
  EXPECT_EQ(files_in(dir.dir()), 1u);
}

namespace {

// The attribute value after each lead (which ends with its opening quote),
// in order.
std::vector<std::string> attributes(const std::string& html, const std::string& lead) {
  std::vector<std::string> values;
  for (std::size_t at = html.find(lead); at != std::string::npos; at = html.find(lead, at + 1)) {
    const std::size_t start = at + lead.size();
    values.push_back(html.substr(start, html.find('"', start) - start));
  }
  return values;
}

BoardStats board_of_networks(const std::vector<std::string>& names) {
  BoardStats stats;
  for (const std::string& name : names) {
    NetworkEntry net;
    net.net_name = name;
    stats.board.networks.push_back(net);
  }
  stats.networks.resize(names.size());
  return stats;
}

}  // namespace

// A network's anchor comes from its name alone, is unique on the page even
// when names differ only in case or punctuation, are empty or hold no
// ASCII letter, and the contents list links to each in order.
TEST(HtmlPage, NetworksHaveUniqueAnchorsThatTheContentsLinkTo) {
  const std::vector<std::string> names = {"WWIVnet", "wwiv net", "A",    "a",        "a-2",
                                          "",        "\x89\x82", "<b>&", "WWIV-net!"};
  const std::string html = page_of(board_of_networks(names));
  const std::vector<std::string> ids = attributes(html, "<details class=\"network\" id=\"");
  EXPECT_EQ(
      ids, (std::vector<std::string>{"net-wwivnet", "net-wwiv-net", "net-a", "net-a-2", "net-a-2-2",
                                     "net-network", "net-network-2", "net-b", "net-wwiv-net-2"}));
  // The contents: each section, and under Networks each network, in order.
  std::vector<std::string> contents = {"today", "days", "top-ten", "networks"};
  contents.insert(contents.end(), ids.begin(), ids.end());
  const std::size_t nav = html.find("<nav");
  EXPECT_EQ(attributes(html.substr(nav, html.find("</nav>") - nav), "<a href=\"#"), contents);
  // The names themselves, escaped and as UTF-8, in the list and the headings.
  EXPECT_NE(html.find("<a href=\"#net-b\">&lt;b&gt;&amp;</a>"), std::string::npos);
  EXPECT_NE(html.find("<summary><h3>&lt;b&gt;&amp;</h3>"), std::string::npos);
  EXPECT_NE(html.find("<a href=\"#net-network-2\">\u00eb\u00e9</a>"), std::string::npos);
  // A network added at the end leaves the anchors before it as they were.
  std::vector<std::string> more = names;
  more.push_back("WWIVnet");
  const std::vector<std::string> grown =
      attributes(page_of(board_of_networks(more)), "<details class=\"network\" id=\"");
  ASSERT_EQ(grown.size(), ids.size() + 1);
  EXPECT_EQ(std::vector<std::string>(grown.begin(), grown.end() - 1), ids);
  EXPECT_EQ(grown.back(), "net-wwivnet-2");
}

// Up to three networks show open; more fold to their names.
TEST(HtmlPage, NetworksOpenOnlyOnABoardOfAtMostThree) {
  for (const std::size_t n : {1u, 3u, 4u, 9u}) {
    SCOPED_TRACE(n);
    const std::string html = page_of(board_of_networks(std::vector<std::string>(n, "Net")));
    const std::size_t all = attributes(html, "<details class=\"network\" id=\"").size();
    std::size_t open = 0;
    for (std::size_t at = html.find("\" open><summary>"); at != std::string::npos;
         at = html.find("\" open><summary>", at + 1))
      ++open;
    EXPECT_EQ(all, n);
    EXPECT_EQ(open, n <= 3 ? n : 0u);
  }
}
