#include "web/html_page.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "bbsdata/host_paths.h"
#include "bbsdata/networks.h"
#include "bbsdata/zlog.h"
#include "text/clock_text.h"
#include "text/decimal.h"
#include "vethrask_version.h"
#include "web/chart_scale.h"
#include "web/cp437.h"
#include "web/history_section.h"
#include "web/iso_time.h"
#include "web/reader_units.h"

namespace {

// Goes unescaped into an attribute and the footer, so the text must hold nothing that HTML would
// read as markup.
constexpr const char* kGenerator = kNameAndVersion;

// A folded network is left out of layout while off the screen: without
// that, 127 <details> among the tables cost a browser a second more.
constexpr std::string_view kStyle =
    R"(:root{color-scheme:light dark;--bg:#f6f5f1;--fg:#1f1e1b;--muted:#66645d;--line:#dcd9d0;--card:#fff;--calls:#3867b5;--posts:#2f8a4f;--email:#c4621d;--active:#8a4fc4;--grid:#e6e3da}
@media (prefers-color-scheme:dark){:root{--bg:#15171b;--fg:#e7e5df;--muted:#a3a095;--line:#343840;--card:#1d2025;--calls:#6fa3f0;--posts:#63c987;--email:#f0a35e;--active:#c59af0;--grid:#2c3037}}
*{box-sizing:border-box}
html{-webkit-text-size-adjust:100%;text-size-adjust:100%}
body{margin:0;background:var(--bg);color:var(--fg);font:1rem/1.45 system-ui,-apple-system,"Segoe UI",Roboto,sans-serif}
main{max-width:68rem;margin:0 auto;padding:1rem}
header h1{margin:.5rem 0 .25rem;font-size:1.7rem;overflow-wrap:anywhere}
header p{margin:0;color:var(--muted)}
header time{white-space:nowrap}
section{background:var(--card);border:1px solid var(--line);border-radius:.6rem;padding:1rem;margin:1rem 0;min-width:0}
h2{margin:0 0 .75rem;font-size:1.25rem}
h3{margin:1rem 0 .25rem;font-size:1.05rem;overflow-wrap:anywhere}
.note{color:var(--muted);font-style:italic;margin:.25rem 0}
.figures{display:grid;grid-template-columns:repeat(auto-fill,minmax(8.5rem,1fr));gap:.5rem 1rem;margin:0}
.figures div{border-bottom:1px solid var(--line);padding:.2rem 0}
.label{display:block;color:var(--muted);font-size:.85rem}
.value{display:block;font-size:1.15rem;font-variant-numeric:tabular-nums}
.wide{overflow-x:auto;max-width:100%;background:linear-gradient(90deg,var(--card) 30%,transparent) left/2rem 100% no-repeat local,linear-gradient(270deg,var(--card) 30%,transparent) right/2rem 100% no-repeat local,linear-gradient(90deg,rgba(0,0,0,.22),transparent) left/.6rem 100% no-repeat scroll,linear-gradient(270deg,rgba(0,0,0,.22),transparent) right/.6rem 100% no-repeat scroll}
table{border-collapse:collapse;width:100%;font-variant-numeric:tabular-nums}
caption{text-align:left;font-weight:600;padding:.25rem 0}
th,td{padding:.2rem .45rem;border-bottom:1px solid var(--line);text-align:right;white-space:nowrap}
th{font-size:.85rem;color:var(--muted);font-weight:600}
th:first-child,td:first-child{text-align:left}
#day-table td:first-child,.traffic td:first-child{white-space:normal;overflow-wrap:anywhere;min-width:6rem}
.value{overflow-wrap:anywhere}
.lazy{content-visibility:auto}
.wide:focus-visible{outline:2px solid var(--calls);outline-offset:2px}
.pending-list{margin-top:1.5rem}
nav{background:var(--card);border:1px solid var(--line);border-radius:.6rem;padding:.75rem 1rem;margin:1rem 0}
nav ol{margin:0;padding-left:1.25rem}
nav li{margin:.15rem 0}
nav ol ol{display:flex;flex-wrap:wrap;gap:0 1.1rem;padding:0;list-style:none}
nav ol ol a{overflow-wrap:anywhere}
a{color:var(--calls)}
details.network{border-top:1px solid var(--line);padding:.35rem 0}
details.network:not([open]){content-visibility:auto;contain-intrinsic-size:auto 2.6rem}
details.network summary{cursor:pointer;padding:.2rem 0}
details.network summary h3{display:inline;margin:0 .5rem 0 0}
.count{color:var(--muted);font-size:.9rem}
.tops{display:grid;grid-template-columns:repeat(auto-fill,minmax(17rem,1fr));gap:1rem}
.tops th:nth-child(2),.tops td:nth-child(2){text-align:left;white-space:normal;overflow-wrap:anywhere;width:100%}
.nobody{color:var(--muted)}
figure{margin:0 0 1rem}
svg.chart{display:block;width:100%;max-width:48rem;height:auto}
.chart text{fill:var(--muted);font-size:12px;font-family:inherit}
.chart .gridline{stroke:var(--grid);stroke-width:1}
.chart .axis{stroke:var(--muted);stroke-width:1}
.chart .bar{fill:var(--calls)}
.chart .posts{stroke:var(--posts);fill:none;stroke-width:2}
.chart .email{stroke:var(--email);fill:none;stroke-width:2;stroke-dasharray:7 4}
.chart .active{stroke:var(--active);fill:none;stroke-width:2;stroke-dasharray:1.5 3;stroke-linecap:round}
.chart .dot-posts{fill:var(--posts)}
.chart .dot-email{fill:var(--email)}
@media (max-width:40rem){.chart text{font-size:17px}.chart text.minor{display:none}}
@media (min-width:60rem){figure{display:flex;align-items:center;gap:1.5rem}svg.chart{flex:1;min-width:0;max-width:none}.legend{flex-direction:column;flex:none;margin:0}.chart text{font-size:9.5px}}
.legend{display:flex;flex-wrap:wrap;gap:.25rem 1rem;padding:0;margin:.5rem 0 0;list-style:none;font-size:.9rem}
.legend li::before{content:"";display:inline-block;width:1.6em;height:0;margin-right:.35em;vertical-align:middle;border-top:3px solid}
.legend .k-calls::before{height:.7em;border:0;border-radius:2px;background:var(--calls)}
.legend .k-posts::before{border-color:var(--posts)}.legend .k-email::before{border-top-style:dashed;border-color:var(--email)}
.legend .k-active::before{border-top-style:dotted;border-color:var(--active)}
footer{color:var(--muted);font-size:.85rem;text-align:center;padding:1rem 0 2rem})";

std::string two_decimals(double v) {
  TwoPlacesBuffer buf;
  // The returned string is a copy, so nothing points into buf once it is gone.
  return two_places(buf, v);
}

// A duration or clock text of the screens, without their padding.
std::string clock_text(uint16_t minutes, bool with_suffix) {
  ClockBuffer buf;
  // text is a view into buf, so trimming moves its ends without touching the characters, and the
  // string is built while buf still exists. The emptiness tests come first because front and back
  // may not be called on an empty view.
  std::string_view text = format_clock(buf, minutes, with_suffix);
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return std::string(text);
}

// The time text with its ISO form for machines, when it has one.
void put_time_of_day(std::string& out, uint16_t minutes) {
  const std::optional<std::string> iso = iso_time_of_day(minutes);
  if (iso) {
    out += "<time datetime=\"" + *iso + "\">" + clock_text(minutes, true) + "</time>";
  } else {
    out += clock_text(minutes, true);
  }
}

// A BBS date, as the board wrote it, with its ISO form when it has one.
void put_date(std::string& out, const std::string& date, int64_t now) {
  // Both tests below read the same iso, so the element is closed exactly when it was opened.
  const std::optional<std::string> iso = iso_date(date, now);
  if (iso) out += "<time datetime=\"" + *iso + "\">";
  append_html(out, date);
  if (iso) out += "</time>";
}

// value_html goes in as it stands, so that it can carry markup such as a time element; a caller
// with a text from the board has to escape it first, as put_date does. The id must be unique in
// the page.
void put_figure(std::string& out, const char* id, const char* label,
                const std::string& value_html) {
  out += "<div><span class=\"label\">";
  out += label;
  out += "</span> <span class=\"value\" id=\"";
  out += id;
  out += "\">";
  out += value_html;
  out += "</span></div>\n";
}

void write_header(const BoardStats& stats, std::string& out) {
  const SystemConfig& c = stats.board.config;
  out += "<header>\n<h1 id=\"board-name\">";
  append_html(out, c.system_name);
  out += "</h1>\n<p>Sysop <span id=\"sysop\">";
  append_html(out, c.sysop_name);
  out += "</span> &middot; WWIV <span id=\"wwiv-version\">";
  TwoPlacesBuffer version;
  out += shown_wwiv_version(stats.board, version);
  const std::string made = iso_instant(stats.made_at);
  out += "</span> &middot; made <time id=\"made\" datetime=\"" + made + "\">" + made.substr(0, 10) +
         " " + made.substr(11, 5) + " UTC</time></p>\n</header>\n";
}

void write_today(const BoardStats& stats, PageOutput& page) {
  std::string& out = page.text;
  const SystemConfig& c = stats.board.config;
  const SystemStatus& s = stats.board.status;
  out += "<section id=\"today\">\n<h2>Today&#39;s statistics for ";
  put_date(out, s.today_date, stats.made_at);
  out += "</h2>\n<div class=\"figures\">\n";
  put_figure(out, "calls-today", "Calls today", number_text(s.calls_today));
  put_figure(out, "active-today", "Active today",
             clock_text(s.active_minutes_today, false) + " (" +
                 two_decimals(active_percentage(s.active_minutes_today)) + "%)");
  put_figure(out, "posts-today", "Messages today", number_text(s.posts_today));
  put_figure(out, "email-today", "E-mail today", number_text(s.email_today));
  put_figure(out, "feedback-today", "Feedback today", number_text(s.feedback_today));
  put_figure(out, "uploads-today", "Uploads today", number_text(s.uploads_today));
  put_figure(out, "calls-to-date", "Calls to date", number_text(s.total_calls));
  put_figure(out, "total-users", "Total users", number_text(s.total_users));
  put_figure(out, "max-users", "Max. user slots", number_text(c.max_users));
  std::string text;
  put_date(text, s.last_active_date, stats.made_at);
  put_figure(out, "last-active", "Last date active", text);
  text.clear();
  put_date(text, s.gfiles_date, stats.made_at);
  put_figure(out, "gfiles-updated", "GFiles updated", text);
  if (c.event_time != 0) {
    text.clear();
    put_time_of_day(text, c.event_time);
    put_figure(out, "external-event", "External event", text);
  }
  const auto window = [&](const char* id, const char* label, uint16_t start, uint16_t end) {
    std::string w;
    put_time_of_day(w, start);
    w += " and ";
    put_time_of_day(w, end);
    put_figure(out, id, label, w);
  };
  if (c.net_end != 0) window("net-only", "Net only between", c.net_start, c.net_end);
  if (c.chat_end != 0) window("chat", "Chat between", c.chat_start, c.chat_end);
  out += "</div>\n</section>\n";
}

// Draws the log as inline SVG in layers, since later elements are painted over earlier ones:
// gridlines and axis labels, a bar and two dots for each day, then the three lines and the base
// axis. y_of scales counts to the left axis, y_percent scales active time to the right one. The
// log must be present and hold at least one row, because front, back and n - 1 below rely on it;
// write_days returns before the call otherwise.
void write_chart(const BoardStats& stats, std::string& out) {
  const std::vector<DayRow>& rows = stats.days->rows;
  const std::size_t n = rows.size();
  // The drawing's size and its margins, in whole units of the viewBox; the
  // counts' labels end kLabelGap left of the plot.
  constexpr int kWidth = 520, kHeight = 250, kLeft = 40, kRight = 44, kTop = 12, kBottom = 30;
  constexpr int kLabelGap = 4;
  // 520 - 40 - 44 leaves a plot 436 wide and 250 - 12 - 30 one 208 high, so it runs from y 12 at
  // the top to y 220 at the bottom.
  const double plot_w = kWidth - kLeft - kRight, plot_h = kHeight - kTop - kBottom;
  const std::string left = number_text(kLeft), right = number_text(kWidth - kRight);
  const std::string gridline =
      "<line class=\"gridline\" x1=\"" + left + "\" x2=\"" + right + "\" y1=\"";
  // Starts at 1, so that a log of nothing but zeros does not make y_of divide by zero.
  int64_t top = 1;
  double top_percent = 100;
  for (const DayRow& d : rows) {
    top = std::max<int64_t>({top, d.calls, d.posts, d.email});
    top_percent = std::max(top_percent, active_percentage(d.active_minutes));
  }
  const int64_t step = tick_step(top);
  // Rounded up to a whole step, so that the last gridline lies on the plot's top edge: 37 with a
  // step of 10 becomes 40, 130 with a step of 50 becomes 150.
  top = (top + step - 1) / step * step;
  // The right axis ends at 100 unless a day goes beyond it; then it ends at the next multiple of
  // 50, so a highest day of 120 gives 150.
  if (top_percent > 100) top_percent = std::ceil(top_percent / 50) * 50;
  // Room for at least ten days, so that a young log's bars stay bars; the
  // oldest day on the left (the log holds the newest first), the newest at
  // the right-hand end.
  const std::size_t slots = std::max<std::size_t>(n, 10);
  const double slot = plot_w / static_cast<double>(slots);
  // The middle of a day's slot, with i counted from the oldest; the slots - n unused ones stay
  // empty on the left. With 3 days there are 10 slots of 43.6 units, so day 0 stands at 40 + 43.6
  // * 7.5 = 367 and day 2, the newest, at 454.2. slots is at least n, so the unsigned subtraction
  // cannot wrap.
  const auto x_of = [&](std::size_t i) {
    return kLeft + slot * (static_cast<double>(slots - n + i) + 0.5);
  };
  // SVG's y grows downwards, so a value's height is taken off the bottom edge: 0 gives 220 and top
  // gives 12.
  const auto y_of = [&](double v) { return kTop + plot_h - plot_h * v / static_cast<double>(top); };
  const auto y_percent = [&](double p) { return kTop + plot_h - plot_h * p / top_percent; };
  const DayRow& newest = rows.front();
  const DayRow& oldest = rows.back();

  out += "<figure>\n<svg class=\"chart\" viewBox=\"0 0 " + number_text(kWidth) + " " +
         number_text(kHeight) +
         "\" role=\"img\" xmlns=\"http://www.w3.org/2000/svg\">\n"
         "<title>Calls, posts and e-mail per day, and the active time, from ";
  append_html(out, oldest.date);
  out += " to ";
  append_html(out, newest.date);
  out += "</title>\n";
  for (int64_t v = 0; v <= top; v += step) {
    const std::string y = coordinate(y_of(static_cast<double>(v)));
    out += gridline;
    out += y;
    out += "\" y2=\"";
    out += y;
    out += "\"/>";
    // y sets a text's baseline, so 4 units more bring the middle of the digits near the gridline.
    out += "<text x=\"" + number_text(kLeft - kLabelGap) + "\" y=\"" +
           coordinate(y_of(static_cast<double>(v)) + 4) + "\" text-anchor=\"end\">" +
           number_text(v) + "</text>\n";
  }
  // Quarters of the right axis, without gridlines of their own. The label's height comes from the
  // exact quarter and its text from the whole part, so with an axis to 150 the first one above
  // zero stands at 37.5 and reads 37%.
  for (int p = 0; p <= 4; ++p) {
    const double percent = top_percent * p / 4;
    // The percentages end a unit inside the drawing's right-hand edge.
    out += "<text x=\"" + number_text(kWidth - 1) + "\" y=\"" + coordinate(y_percent(percent) + 4) +
           "\" text-anchor=\"end\">" + number_text(static_cast<int64_t>(percent)) + "%</text>\n";
  }
  // The points of the three lines, gathered in the same loop as the bars and written after it, so
  // that the lines lie above the bars.
  std::string posts, email, active;
  for (std::size_t i = 0; i < n; ++i) {
    // rows has the newest day first and i counts from the oldest, so the index is turned round: i
    // = 0 reads the last row.
    const DayRow& d = rows[n - 1 - i];
    const double x = x_of(i);
    // 62% of the slot leaves a gap between neighbours: about 27 units wide at 10 slots, 9 at 30.
    // The floor of 1 keeps bars visible in a log of more than about 270 days.
    const double bar_w = std::max(1.0, slot * 0.62);
    // A rect hangs from its top edge, so y is the height of the count and the rect's own height is
    // what remains down to the bottom edge. A day without calls gets height 0 and draws no bar.
    // The title inside it is what browsers show when the pointer rests on the bar.
    out += "<rect class=\"bar\" x=\"" + coordinate(x - bar_w / 2) + "\" y=\"" +
           coordinate(y_of(d.calls)) + "\" width=\"" + coordinate(bar_w) + "\" height=\"" +
           coordinate(plot_h - (y_of(d.calls) - kTop)) + "\"><title>";
    append_html(out, d.date);
    out += ": " + number_text(d.calls) + " calls, " + number_text(d.posts) + " posts, " +
           number_text(d.email) + " e-mail, " + two_decimals(active_percentage(d.active_minutes)) +
           "% active</title></rect>\n";
    // One text for the dots and the line points, so that both land on the same x.
    const std::string xs = coordinate(x);
    posts += xs + "," + coordinate(y_of(d.posts)) + " ";
    email += xs + "," + coordinate(y_of(d.email)) + " ";
    active += xs + "," + coordinate(y_percent(active_percentage(d.active_minutes))) + " ";
    out += "<circle class=\"dot-posts\" cx=\"" + xs + "\" cy=\"" + coordinate(y_of(d.posts)) +
           "\" r=\"2.5\"/>";
    out += "<circle class=\"dot-email\" cx=\"" + xs + "\" cy=\"" + coordinate(y_of(d.email)) +
           "\" r=\"2.5\"/>\n";
  }
  out += "<polyline class=\"posts\" points=\"" + posts + "\"/>\n";
  out += "<polyline class=\"email\" points=\"" + email + "\"/>\n";
  out += "<polyline class=\"active\" points=\"" + active + "\"/>\n";
  out += "<line class=\"axis\" x1=\"" + left + "\" x2=\"" + right + "\" y1=\"" +
         coordinate(kTop + plot_h) + "\" y2=\"" + coordinate(kTop + plot_h) + "\"/>\n";
  // Date labels far enough apart not to touch; the newest and the oldest
  // always, so that even two days tell where the chart starts and ends.
  const std::size_t every = std::max<std::size_t>(
      1, (slots * 56 + static_cast<std::size_t>(plot_w) - 1) / static_cast<std::size_t>(plot_w));
  const std::size_t oldest_index = n - 1;
  // The regular label nearest the oldest, when it would touch the oldest's.
  const std::size_t crowding = oldest_index % every;
  const bool crowded = crowding != 0;
  const std::size_t crowded_label = oldest_index - crowding;
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t from_newest = n - 1 - i;
    const bool oldest = from_newest == oldest_index;
    if (!oldest && from_newest % every != 0) continue;
    // Too close to the oldest: it gives way, unless it is the newest; then
    // the oldest's label ends at its bar instead of centring on it, which
    // leaves room for the newest's, still centred (and so inside the
    // chart's right edge).
    const char* anchor = "middle";
    if (crowded && from_newest == crowded_label && !oldest && from_newest != 0) continue;
    // A crowded_label of 0 means that the newest is the nearest regular label, as with 2 days: the
    // oldest has index 1, every is 2 and the remainder is 1.
    if (oldest && crowded && crowded_label == 0) anchor = "end";
    // Every other one gives way to the larger letters of a narrow screen,
    // and so does one nearer the oldest than two steps; never the first or
    // the last.
    const bool minor = !oldest && from_newest != 0 &&
                       (from_newest / every % 2 == 1 || oldest_index - from_newest < 2 * every);
    // With 30 days the labels stand 0, 4, 8, 12, 16, 20, 24 and 29 from the newest. 4, 12 and 20
    // are odd steps and 24 is just 5 from the oldest, so those are minor and a narrow screen keeps
    // 0, 8, 16 and 29. The chain starts with a std::string because two plain character pointers
    // cannot be joined with +.
    out += std::string("<text") + (minor ? " class=\"minor\"" : "") + " x=\"" +
           coordinate(x_of(i)) + "\" y=\"" + coordinate(kTop + plot_h + 20) + "\" text-anchor=\"" +
           anchor + "\">";
    append_html(out, rows[from_newest].date);
    out += "</text>\n";
  }
  out +=
      "</svg>\n<ul class=\"legend\"><li class=\"k-calls\">Calls</li><li "
      "class=\"k-posts\">Posts</li>"
      "<li class=\"k-email\">E-mail</li><li class=\"k-active\">Active time (right axis)</li></ul>\n"
      "</figure>\n";
}

// A section the board has no file for yet: a note in place of its figures,
// and the section's end.
void end_with_missing_file(std::string& out, const char* note, const HostFile& file) {
  // note is the caller's own wording and goes in unescaped; the file's name is escaped. The
  // section is closed here, so the caller has to return without writing more into it.
  out += "<p class=\"note\">";
  out += note;
  out += " (";
  append_html(out, file.shown);
  out += " not found).</p>\n</section>\n";
}

void write_days(const BoardStats& stats, PageOutput& page) {
  std::string& out = page.text;
  out += "<section id=\"days\">\n<h2>Past 30 days</h2>\n";
  if (!stats.days) {
    end_with_missing_file(out, "Past 30 days: no daily log yet", stats.board.paths.zlog);
    return;
  }
  if (stats.days->rows.empty()) {
    out += "<p class=\"note\">No day logged yet.</p>\n</section>\n";
    return;
  }
  write_chart(stats, out);
  out +=
      "<div class=\"wide\" role=\"region\" tabindex=\"0\" aria-label=\"Past 30 days, day by "
      "day\"><table id=\"day-table\">\n<caption>Day by day, the newest first</caption>\n"
      "<thead><tr><th scope=\"col\">Date</th><th scope=\"col\">Calls</th>"
      "<th scope=\"col\">Active</th><th scope=\"col\">% active</th><th scope=\"col\">Posts</th>"
      "<th scope=\"col\">E-mail</th><th scope=\"col\">Feedback</th>"
      "<th scope=\"col\">Uploads</th></tr></thead>\n<tbody>\n";
  for (const DayRow& d : stats.days->rows) {
    out += "<tr><td>";
    put_date(out, d.date, stats.made_at);
    out += "</td><td>" + number_text(d.calls) + "</td><td>" + clock_text(d.active_minutes, false) +
           "</td><td>" + two_decimals(active_percentage(d.active_minutes)) + "%</td><td>" +
           number_text(d.posts) + "</td><td>" + number_text(d.email) + "</td><td>" +
           number_text(d.feedback) + "</td><td>" + number_text(d.uploads) + "</td></tr>\n";
  }
  out += "</tbody>\n</table></div>\n</section>\n";
}

// Each list's table, in the lists' order; the titles are kTopTenTitles.
struct ListTable {
  const char* id;
  const char* unit;
};
constexpr std::array<ListTable, kTopTenListCount> kListTables = {{
    {"posters", "Posts"},
    {"emailers", "E-mail"},
    {"callers", "Calls"},
    {"time-online", "Minutes"},
    {"uploaders-files", "Files"},
    {"uploaders-kb", "KB"},
    {"downloaders-files", "Files"},
    {"downloaders-kb", "KB"},
}};

void write_top_ten(const BoardStats& stats, PageOutput& page) {
  std::string& out = page.text;
  out += "<section id=\"top-ten\">\n<h2>Top ten users</h2>\n";
  if (!stats.top_ten) {
    end_with_missing_file(out, "Top ten: no user list yet", stats.board.paths.user_list);
    return;
  }
  out += "<div class=\"tops\">\n";
  for (std::size_t l = 0; l < kTopTenListCount; ++l) {
    const ListTable& t = kListTables[l];
    out += "<table id=\"top-";
    out += t.id;
    out += "\"><caption>";
    out += kTopTenTitles[l];
    out +=
        "</caption>\n<thead><tr><th scope=\"col\">#</th><th scope=\"col\">User</th>"
        "<th scope=\"col\">";
    out += t.unit;
    out += "</th></tr></thead>\n<tbody>\n";
    // Only the places a user holds: a young board's empty places are no rank.
    bool ranked = false;
    for (std::size_t i = 0; i < kTopTenPlaces; ++i) {
      const TopTenEntry& e = (*stats.top_ten)[l].entries[i];
      if (!e.has_user) continue;
      ranked = true;
      out += "<tr><td>";
      put_number(out, static_cast<int64_t>(i) + 1);
      out += "</td><td>";
      append_html(out, e.entry_label.data());
      out += "</td><td>";
      put_number(out, e.entry_value);
      out += "</td></tr>\n";
    }
    if (!ranked) out += "<tr class=\"nobody\"><td colspan=\"3\">No one yet.</td></tr>\n";
    out += "</tbody>\n</table>\n";
  }
  out += "</div>\n</section>\n";
}

// A cell with the age of stamp in words; one whose stamp is not in the
// past says why it is unknown.
void put_age_cell(std::string& out, uint32_t stamp, int64_t now) {
  out +=
      stamp != 0 && stamp >= now ? "<td title=\"the time recorded is not in the past\">" : "<td>";
  out += age_text(stamp, now);
  out += "</td>";
}

// A cell with a byte count in SI units, the exact count in its title when
// the units round it.
void put_bytes_cell(std::string& out, int64_t bytes) {
  if (bytes >= 1000) {
    out += "<td title=\"";
    out += exact_bytes_text(bytes);
    out += "\">";
  } else {
    out += "<td>";
  }
  out += byte_size_text(bytes);
  out += "</td>";
}

// A network's long table, laid out only once near the screen: a hundred
// networks' tables would hold a browser up for many seconds. The room kept
// for one is its rows' height (header_rem for what stands above them), so
// that the scroll bar tells the page's length. A region that scrolls
// sideways, so a keyboard can reach it and a screen reader names it
// (label, already escaped). The rest of the tag is the caller's.
void open_lazy_table(std::string& out, std::size_t rows, double header_rem, const char* classes,
                     const std::string& label) {
  char room[64];
  std::snprintf(room, sizeof room, "%.1f", header_rem + 1.9 * static_cast<double>(rows));
  out += "<div class=\"";
  out += classes;
  out += "\" role=\"region\" tabindex=\"0\" aria-label=\"" + label +
         "\" style=\"contain-intrinsic-size:auto ";
  out += room;
  out += "rem\">";
}

// The line under a table cut at kPageRowsPerNetwork: how many rows the
// page left out ("… and 1 more node has ..." / "… and N more nodes have ...").
void write_more_note(std::string& out, std::size_t more, const char* one, const char* many,
                     const char* what) {
  if (more == 0) return;
  out += "<p class=\"note more\">&hellip; and ";
  put_number(out, static_cast<int64_t>(more));
  out += more == 1 ? one : many;
  out += what;
  out += ".</p>\n";
}

// What WWIV 5's own pending list shows, with the rest of each node's
// record: a node just reached has nothing waiting, yet its last session
// is still told here.
void write_pending_list(const NetworkSection& section, const std::string& name, int64_t now,
                        PageOutput& page) {
  std::string& out = page.text;
  if (section.pending_list.empty()) {
    out +=
        "<p class=\"note pending-list\">Pending list: no node has mail waiting or a session that "
        "sent mail.</p>\n";
    return;
  }
  // Held to the traffic table's bound, for the same reason: a board may
  // list thousands of nodes in every network.
  const std::size_t shown_rows = std::min(section.pending_list.size(), kPageRowsPerNetwork);
  open_lazy_table(out, shown_rows, 4.0, "wide lazy pending-list", name + ": pending list");
  out +=
      "<table class=\"pending\">\n<caption>Pending list</caption>\n"
      "<thead><tr><th scope=\"col\">Node</th><th scope=\"col\">Bytes waiting</th>"
      "<th scope=\"col\">Bytes sent</th><th scope=\"col\">Bytes received</th>"
      "<th scope=\"col\">Failed calls</th><th scope=\"col\">Since last mail session</th>"
      "<th scope=\"col\">Since last call</th><th scope=\"col\">Callable now</th></tr></thead>\n"
      "<tbody>\n";
  for (std::size_t row = 0; row < shown_rows; ++row) {
    const PendingNode& p = section.pending_list[row];
    out += "<tr><td>";
    put_number(out, p.node);
    out += "</td>";
    put_bytes_cell(out, p.bytes_waiting);
    put_bytes_cell(out, p.bytes_sent);
    put_bytes_cell(out, p.bytes_received);
    out += "<td>";
    put_number(out, p.failed_calls);
    out += "</td>";
    put_age_cell(out, p.last_mail_session, now);
    put_age_cell(out, p.last_call, now);
    out += p.callable_now ? "<td>yes</td></tr>\n" : "<td>no</td></tr>\n";
    page_spill(page);
  }
  out += "</tbody>\n</table></div>\n";
  write_more_note(out, section.pending_list.size() - shown_rows, " more node is", " more nodes are",
                  " on the pending list");
}

// One anchor a network, from its name: ASCII letters (lower-cased) and
// digits kept, every other run of bytes one '-', "net-" before it so that
// no network takes a section's id; a name that leaves nothing is
// "network", and a repeated anchor takes "-2", "-3", ... until it is free.
std::vector<std::string> network_anchors(const std::vector<NetworkEntry>& networks) {
  std::vector<std::string> anchors;
  anchors.reserve(networks.size());
  std::unordered_set<std::string> taken;
  for (const NetworkEntry& net : networks) {
    std::string slug;
    for (const char c : net.net_name) {
      const auto b = static_cast<unsigned char>(c);
      if ((b >= 'a' && b <= 'z') || (b >= '0' && b <= '9')) {
        slug += c;
      } else if (b >= 'A' && b <= 'Z') {
        slug += static_cast<char>(b - 'A' + 'a');
      } else if (!slug.empty() && slug.back() != '-') {
        slug += '-';
      }
    }
    if (!slug.empty() && slug.back() == '-') slug.pop_back();
    const std::string base = "net-" + (slug.empty() ? std::string("network") : slug);
    std::string anchor = base;
    for (int n = 2; !taken.insert(anchor).second; ++n) anchor = base + "-" + number_text(n);
    anchors.push_back(std::move(anchor));
  }
  return anchors;
}

// A board of few networks shows them open; more are folded to their names,
// so that a phone's page stays short.
constexpr std::size_t kOpenNetworksAtMost = 3;

void write_networks(const BoardStats& stats, PageOutput& page) {
  std::string& out = page.text;
  const Board& board = stats.board;
  out += "<section id=\"networks\">\n<h2>Networks</h2>\n";
  if (board.networks.empty()) {
    out += "<p class=\"note\">This board takes part in no network.</p>\n</section>\n";
    return;
  }
  const std::vector<std::string> anchors = network_anchors(board.networks);
  const bool open = board.networks.size() <= kOpenNetworksAtMost;
  bool shown = false;
  for (std::size_t i = 0; i < stats.networks.size(); ++i) {
    const NetworkSection& section = stats.networks[i];
    const NetworkEntry& net = board.networks[i];
    const std::string name = to_html(net.net_name);
    // What a folded section still tells: how many nodes it lists.
    std::string count = "no node here";
    if (section.in_report) {
      const std::size_t n = section.rows.size();
      count = n == 0   ? "no traffic waiting"
              : n == 1 ? "1 node with traffic waiting"
                       : grouped_number(static_cast<int64_t>(n)) + " nodes with traffic waiting";
    }
    out += "<details class=\"network\" id=\"";
    out += anchors[i];
    out += open ? "\" open><summary><h3>" : "\"><summary><h3>";
    out += name;
    out += "</h3> <span class=\"count\">";
    out += count;
    out += "</span></summary>\n<p>This system: <span class=\"node\">";
    append_html(out, network_node_text(net));
    // As on the screen: the network software's version says nothing of an
    // FTN address.
    if (net.type != NetworkType::ftn) {
      out += " (NET";
      put_number(out, board.status.net_version);
      out += ")";
    }
    out += "</span>";
    if (!section.in_report) {
      out += "</p>\n<p class=\"note\">No node number here: no traffic report.</p>\n</details>\n";
      continue;
    }
    out += "</p>\n";
    if (section.rows.empty()) {
      out += "<p class=\"note\">No traffic waiting.</p>\n";
    } else {
      shown = true;
      const std::size_t shown_rows = std::min(section.rows.size(), kPageRowsPerNetwork);
      open_lazy_table(out, shown_rows, 4.0, "wide lazy", name + ": traffic waiting");
      out +=
          "<table class=\"traffic\">\n<caption>Traffic waiting</caption>\n"
          "<thead><tr><th scope=\"col\">Node</th><th scope=\"col\">Bytes pending</th>"
          "<th scope=\"col\">Callable now</th><th scope=\"col\">Since connect</th>"
          "<th scope=\"col\">Since transfer</th><th scope=\"col\">Since attempt</th></tr></thead>\n"
          "<tbody>\n";
      for (std::size_t row = 0; row < shown_rows; ++row) {
        const ReportRow& r = section.rows[row];
        out += "<tr><td>";
        if (r.ftn) {
          append_html(out, r.address);
        } else {
          put_number(out, r.node);
        }
        out += "</td>";
        put_bytes_cell(out, r.bytes);
        out += r.callable ? "<td>yes</td>" : "<td>no</td>";
        if (r.ftn) {
          // WWIV keeps no times for an FTN node.
          out += "<td>n/a</td><td>n/a</td><td>n/a</td>";
        } else {
          put_age_cell(out, r.last_connect, stats.made_at);
          put_age_cell(out, r.last_transfer, stats.made_at);
          put_age_cell(out, r.last_attempt, stats.made_at);
        }
        out += "</tr>\n";
        page_spill(page);
      }
      out += "</tbody>\n</table></div>\n";
      write_more_note(out, section.rows.size() - shown_rows, " more node has", " more nodes have",
                      " traffic waiting");
    }
    if (section.has_pending_list) write_pending_list(section, name, stats.made_at, page);
    if (section.dead_bytes) {
      shown = true;
      out += "<p>DEAD.NET: <span class=\"dead\"";
      if (*section.dead_bytes >= 1000) {
        out += " title=\"";
        out += exact_bytes_text(*section.dead_bytes);
        out += '"';
      }
      out += '>';
      out += byte_size_text(*section.dead_bytes);
      out += "</span></p>\n";
    }
    out += "</details>\n";
  }
  if (!shown && !stats.no_report)
    out += "<p class=\"note\">No traffic waiting and no dead mail.</p>\n";
  out += "</section>\n";
}

// The contents list's links to each network, in the networks' order.
void write_network_links(const BoardStats& stats, std::string& out) {
  const std::vector<NetworkEntry>& networks = stats.board.networks;
  if (networks.empty()) return;
  const std::vector<std::string> anchors = network_anchors(networks);
  out += "<ol>";
  for (std::size_t i = 0; i < networks.size(); ++i) {
    out += "<li><a href=\"#" + anchors[i] + "\">";
    append_html(out, networks[i].net_name);
    out += "</a></li>";
  }
  out += "</ol>";
}

// The page's sections in their order: each is written by write and listed
// in the contents under its id. A section that only some boards have says
// so in shown; one with parts of its own lists them with sub_links.
struct PageSection {
  const char* id;
  const char* contents;
  void (*write)(const BoardStats&, PageOutput&);
  bool (*shown)(const BoardStats&) = nullptr;
  void (*sub_links)(const BoardStats&, std::string&) = nullptr;
};
constexpr PageSection kSections[] = {
    {"today", "Today", write_today},
    {"days", "Past 30 days", write_days},
    {"history", "History", write_history_section, has_history_section},
    {"top-ten", "Top ten users", write_top_ten},
    {"networks", "Networks", write_networks, nullptr, write_network_links},
};

bool is_shown(const PageSection& s, const BoardStats& stats) {
  return s.shown == nullptr || s.shown(stats);
}

void write_contents(const BoardStats& stats, std::string& out) {
  out +=
      "<nav id=\"contents\" aria-labelledby=\"contents-title\">\n"
      "<h2 id=\"contents-title\">Contents</h2>\n<ol>\n";
  for (const PageSection& s : kSections) {
    if (!is_shown(s, stats)) continue;
    out += "<li><a href=\"#";
    out += s.id;
    out += "\">";
    out += s.contents;
    out += "</a>";
    if (s.sub_links != nullptr) s.sub_links(stats, out);
    out += "</li>\n";
  }
  out += "</ol>\n</nav>\n";
}

}  // namespace

void write_html_page(const BoardStats& stats, PageOutput& page) {
  std::string& out = page.text;
  out +=
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<meta name=\"color-scheme\" content=\"light dark\">\n<meta name=\"generator\" "
      "content=\"";
  out += kGenerator;
  out += "\">\n<title>";
  append_html(out, stats.board.config.system_name);
  out += " &ndash; statistics</title>\n<style>\n";
  out += kStyle;
  write_history_style(stats, out);
  out += "\n</style>\n</head>\n<body>\n<main>\n";
  write_header(stats, out);
  write_contents(stats, out);
  for (const PageSection& s : kSections) {
    if (!is_shown(s, stats)) continue;
    s.write(stats, page);
    page_spill(page);
  }
  page.text += "</main>\n<footer>Made by ";
  page.text += kGenerator;
  page.text += " from the board&#39;s own files.</footer>\n</body>\n</html>\n";
  page_flush(page);
}
