/*
 * Renders the archive of days as the page's history section: a records table, a calendar of shaded
 * cells for each year, a monthly chart and a monthly table. write_history_section runs these in
 * page order and leaves early when there is no archive or it holds no day, so the helpers may use
 * front() and back() freely. The days have to be sorted oldest first with no date twice, since the
 * month range, the runs and the calendar's cursor all depend on it. Text is appended to one shared
 * buffer, page.text, which is handed to page_spill between the larger pieces.
 */
#include "web/history_section.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <string_view>
#include <vector>

#include "text/decimal.h"
#include "web/chart_scale.h"

namespace {

using std::chrono::sys_days;
using std::chrono::year_month_day;

// The numbers in h0 to h4 and s0 to s4 are the levels Shades::level returns, used by the
// calendar's cells and by the scale above them. Both take their colours from the same --h
// variables, so the dark scheme changes them together. The classes n and sn mark a day with no
// record, which differs from a day with no call.
constexpr std::string_view kStyle =
    R"(:root{--h0:#ebe8df;--h1:#c3d4f0;--h2:#88abe2;--h3:#4a7ccc;--h4:#23458a}
@media (prefers-color-scheme:dark){:root{--h0:#2a2e35;--h1:#27416a;--h2:#3763a6;--h3:#5a8de0;--h4:#a3c6f8}}
.heat{display:block}
.heat text{fill:var(--muted);font-size:9px;font-family:inherit}
.heat rect{stroke:none}.heat .n{fill:none;stroke:var(--line)}
.h0{fill:var(--h0)}.h1{fill:var(--h1)}.h2{fill:var(--h2)}.h3{fill:var(--h3)}.h4{fill:var(--h4)}
.year{display:block;margin:0 0 .75rem}.year figcaption{font-weight:600;margin:.25rem 0}
.scale{display:flex;flex-wrap:wrap;align-items:center;gap:.25rem .75rem;padding:0;margin:.25rem 0 1rem;list-style:none;font-size:.85rem;color:var(--muted)}
.scale li::before{content:"";display:inline-block;width:.9em;height:.9em;margin-right:.3em;vertical-align:-.1em;border-radius:2px}
.s0::before{background:var(--h0)}.s1::before{background:var(--h1)}.s2::before{background:var(--h2)}.s3::before{background:var(--h3)}.s4::before{background:var(--h4)}.sn::before{border:1px solid var(--line)}
.months .posts{stroke:var(--posts);fill:none;stroke-width:1.5}
.months .email{stroke:var(--email);fill:none;stroke-width:1.5;stroke-dasharray:6 3}
.months .bar{fill:var(--calls);opacity:.75}
#records th{text-align:left;color:var(--fg);font-size:1rem;font-weight:400;white-space:normal;width:45%}
#records td{text-align:left;white-space:normal}#records time{white-space:nowrap}
#month-table th[scope=row]{text-align:left;color:var(--fg);font-weight:400;font-size:1rem})";

constexpr std::array<const char*, 12> kMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Minutes as hours and minutes, the hours not wrapped: "312:05".
std::string hours_text(int64_t minutes) {
  char buf[32];
  // 18725 minutes give 312 and 5, and the padding turns the 5 into 05.
  std::snprintf(buf, sizeof buf, "%lld:%02lld", static_cast<long long>(minutes / 60),
                static_cast<long long>(minutes % 60));
  return buf;
}

// Counts months in one unbroken line: December 2026 is 24323 and January 2027 is 24324. Dividing
// by 12 gives the year back, and the remainder is the month from 0.
int32_t month_key(year_month_day date) {
  return static_cast<int32_t>(date.year()) * 12 + static_cast<int32_t>(unsigned(date.month())) - 1;
}

std::string month_iso(int32_t key) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d", key / 12, key % 12 + 1);
  return buf;
}

// "<time datetime="2027-01">Jan 2027</time>"
void put_month(std::string& out, int32_t key) {
  out += "<time datetime=\"" + month_iso(key) + "\">";
  out += kMonthNames[static_cast<std::size_t>(key % 12)];
  out += ' ';
  put_number(out, key / 12);
  out += "</time>";
}

void put_day(std::string& out, int32_t day) {
  const std::string iso = archive_date(day);
  out += "<time datetime=\"" + iso + "\">" + iso + "</time>";
}

// Sums are 64 bits wide because they add up 16-bit daily figures. days counts the days on record
// in the month, not its length, and is 0 for a month the archive skips.
struct MonthTotals {
  int32_t key = 0;
  int64_t days = 0, calls = 0, active = 0, posts = 0, email = 0, uploads = 0;
};

// Every month from the archive's first to its last, those without a day too.
std::vector<MonthTotals> month_totals(std::span<const ArchiveDay> days) {
  std::vector<MonthTotals> months;
  if (days.empty()) return months;
  const int32_t first = month_key(day_date(days.front().day));
  const int32_t last = month_key(day_date(days.back().day));
  // Both end months are included, so November to February makes four entries. Sorted days keep
  // last from falling below first.
  months.resize(static_cast<std::size_t>(last - first) + 1);
  for (std::size_t i = 0; i < months.size(); ++i) months[i].key = first + static_cast<int32_t>(i);
  for (const ArchiveDay& d : days) {
    // The distance from the first month is the index, so no search is needed.
    MonthTotals& m = months[static_cast<std::size_t>(month_key(day_date(d.day)) - first)];
    ++m.days;
    m.calls += d.calls;
    m.active += d.active_minutes;
    m.posts += d.posts;
    m.email += d.email;
    m.uploads += d.uploads;
  }
  return months;
}

// The calls that bound the calendar's four shades above none: the quarters
// of the days with a call, so that one busy day does not wash out the rest.
struct Shades {
  // The highest number of calls that still belongs to levels 1, 2 and 3; more than the last is
  // level 4. When bounds are equal, level returns the lowest that fits and the levels between go
  // unused.
  std::array<int64_t, 3> bounds{};
  int64_t most = 0;
  int level(int64_t calls) const {
    if (calls == 0) return 0;
    for (int i = 0; i < 3; ++i) {
      if (calls <= bounds[static_cast<std::size_t>(i)]) return i + 1;
    }
    return 4;
  }
};

Shades shades_of(std::span<const ArchiveDay> days) {
  std::vector<int64_t> calls;
  for (const ArchiveDay& d : days) {
    if (d.calls > 0) calls.push_back(d.calls);
  }
  Shades s;
  // With no call on any day the bounds and most stay 0, and put_scale then lists no shade.
  if (calls.empty()) return s;
  std::sort(calls.begin(), calls.end());
  // Picks the values a quarter, a half and three quarters of the way through the sorted list,
  // rounding the position down. Calls of 1, 2, 3, 10 and 50 take positions 1, 2 and 3, so the
  // bounds are 2, 3 and 10, and only the day with 50 is level 4.
  for (std::size_t i = 0; i < 3; ++i) s.bounds[i] = calls[(calls.size() - 1) * (i + 1) / 4];
  s.most = calls.back();
  return s;
}

void write_records(std::span<const ArchiveDay> days, std::string& out) {
  const HistoryRecords r = history_records(days);
  out += "<table id=\"records\">\n<caption>The board&#39;s records</caption>\n<tbody>\n";
  out += "<tr><th scope=\"row\">Busiest day</th><td id=\"busiest-day\">";
  // The other fields of r describe a day, month or run only once a call was found, so each row
  // tests this first.
  if (r.any_call) {
    put_day(out, r.busiest_day.day);
    out += ": " + counted_text(r.busiest_day.calls, "call", "calls");
  } else {
    out += "no call yet";
  }
  out += "</td></tr>\n<tr><th scope=\"row\">Busiest month</th><td id=\"busiest-month\">";
  if (r.any_call) {
    put_month(out, r.busiest_month);
    out += ": " + counted_text(r.busiest_month_calls, "call", "calls");
  } else {
    out += "no call yet";
  }
  out +=
      "</td></tr>\n<tr><th scope=\"row\">Longest run of days with a call</th>"
      "<td id=\"longest-run\">";
  if (r.any_call) {
    out += number_text(r.run_days) + (r.run_days == 1 ? " day, " : " days, ");
    put_day(out, r.run_first);
    // A run of one day shows its date once instead of a range from a day to itself.
    if (r.run_days > 1) {
      out += " to ";
      put_day(out, r.run_last);
    }
  } else {
    out += "no call yet";
  }
  out += "</td></tr>\n</tbody>\n</table>\n";
}

void put_scale(const Shades& s, std::string& out) {
  out += "<ul class=\"scale\"><li class=\"sn\">No record</li><li class=\"s0\">No call</li>";
  // The lowest number of calls no entry covers yet.
  int64_t from = 1;
  for (int level = 1; level <= 4; ++level) {
    const int64_t to = level < 4 ? s.bounds[static_cast<std::size_t>(level - 1)] : s.most;
    // Equal bounds leave a level with no numbers of its own, and it is left out. Bounds 2, 2 and 5
    // with a most of 9 give 1 to 2, 3 to 5 and 6 to 9.
    if (to < from) continue;
    out += "<li class=\"s" + number_text(level) + "\">" + number_text(from);
    if (to > from) out += "&ndash;" + number_text(to);
    out += to == 1 ? " call</li>" : " calls</li>";
    from = to + 1;
  }
  out += "</ul>\n";
}

// One year's calendar: a column a week (Sunday on top), a cell a day from
// the archive's first day to its last, each with its figures in its title.
void write_year(std::span<const ArchiveDay> days, std::size_t& next, int year, const Shades& shades,
                std::string& out) {
  using namespace std::chrono;
  // Cells of 11 units on a pitch of 13 leave a gap of 2. The left margin holds the weekday names
  // and the top one the month names.
  constexpr int kCell = 11, kPitch = 13, kLeft = 30, kTop = 16;
  const int32_t jan1 = day_number(std::chrono::year{year} / January / 1);
  const int32_t dec31 = day_number(std::chrono::year{year} / December / 31);
  const int32_t first = std::max(jan1, days.front().day);
  const int32_t last = std::min(dec31, days.back().day);
  // Empty cells before 1 January in its week, 0 when it is a Sunday. Adding lead to the day of the
  // year gives a position whose quotient by 7 is the week and whose remainder is the row. In 2027
  // the year starts on a Friday, so lead is 5, and Sunday 3 January is at position 7: week 1, row
  // 0.
  const int lead = static_cast<int>(weekday{sys_days{std::chrono::days{jan1}}}.c_encoding());
  // Only the weeks the archive reaches: a young board's year, or this one so
  // far, is a short grid.
  const int first_week = (lead + first - jan1) / 7;
  // The 1 counts the last week itself. An archive covering 1 to 10 January 2027 ends at position
  // 14, in week 2, and needs three columns.
  const int weeks = (lead + last - jan1) / 7 - first_week + 1;
  const auto x_of = [&](int32_t day) {
    return kLeft + ((lead + day - jan1) / 7 - first_week) * kPitch;
  };
  int64_t calls = 0, active = 0;
  // The caption's totals come before the cells, so this looks ahead with its own index and leaves
  // next for the loop that draws them.
  for (std::size_t i = next; i < days.size() && days[i].day <= last; ++i) {
    calls += days[i].calls;
    active += days[i].active_minutes;
  }
  const std::string y = number_text(year);
  const std::string width = number_text(kLeft + weeks * kPitch);
  const std::string height = number_text(kTop + 7 * kPitch);
  out += "<figure class=\"year\" id=\"history-" + y + "\"><figcaption>" + y + ": " +
         counted_text(calls, "call", "calls") + ", " + hours_text(active) +
         " active</figcaption>\n<div class=\"wide\" tabindex=\"0\" role=\"region\" "
         "aria-label=\"Calls per day in " +
         y + "\">\n<svg class=\"heat\" width=\"" + width + "\" height=\"" + height +
         "\" viewBox=\"0 0 " + width + " " + height +
         "\" role=\"img\" xmlns=\"http://www.w3.org/2000/svg\"><title>Calls per day in " + y +
         "</title>\n";
  // A month's name above the week of its first day, or of the archive's
  // first day in it; one too near the grid's end to fit is left out.
  for (unsigned m = 1; m <= 12; ++m) {
    const int32_t start = std::max(first, day_number(std::chrono::year{year} / month{m} / 1));
    const int32_t end =
        day_number(year_month_day{std::chrono::year{year} / month{m} / std::chrono::last});
    // The first test drops months the archive does not reach: before its first day, start lies
    // past the month's end, and after its last day, start lies past last. The second asks for 20
    // units of room for the name.
    if (start > std::min(end, last) || x_of(start) + 20 > kLeft + weeks * kPitch) continue;
    out +=
        "<text x=\"" + number_text(x_of(start)) + "\" y=\"10\">" + kMonthNames[m - 1] + "</text>";
  }
  constexpr std::array<const char*, 3> kDayLabels = {"Mon", "Wed", "Fri"};
  for (int i = 0; i < 3; ++i) {
    // Sunday is row 0, so the labels go to rows 1, 3 and 5; the 9 sets the baseline near the foot
    // of the cell.
    out += "<text x=\"0\" y=\"" + number_text(kTop + (1 + 2 * i) * kPitch + 9) + "\">" +
           kDayLabels[static_cast<std::size_t>(i)] + "</text>";
  }
  out += '\n';
  // Begins by closing the quote of the y attribute and leaves the one of height open, which the
  // class text in either branch below closes.
  const std::string size = "\" width=\"" + number_text(kCell) + "\" height=\"" + number_text(kCell);
  for (int32_t day = first; day <= last; ++day) {
    const int at = lead + day - jan1;
    out += "<rect x=\"" + number_text(x_of(day)) + "\" y=\"" + number_text(kTop + at % 7 * kPitch) +
           size;
    const std::string iso = archive_date(day);
    // Cells and records advance together. next has to start at the first record of this year: on
    // an earlier one no cell would match, and the whole year would show as having no record.
    if (next < days.size() && days[next].day == day) {
      const ArchiveDay& d = days[next++];
      out += "\" class=\"h" + number_text(shades.level(d.calls)) + "\"><title>" + iso + ": " +
             number_text(d.calls) + (d.calls == 1 ? " call, " : " calls, ") +
             hours_text(d.active_minutes) + " active</title></rect>";
    } else {
      out += "\" class=\"n\"><title>" + iso + ": no record</title></rect>";
    }
    if (at % 7 == 6) out += '\n';
  }
  out += "</svg>\n</div></figure>\n";
}

void write_calendars(std::span<const ArchiveDay> days, PageOutput& page) {
  std::string& out = page.text;
  // Worked out once over the whole archive, so that a colour means the same number of calls in
  // every year.
  const Shades shades = shades_of(days);
  out += "<h3>Calls per day</h3>\n";
  put_scale(shades, out);
  // Newest year first; each year's days are a run of the archive.
  const int first_year = static_cast<int>(day_date(days.front().day).year());
  const int last_year = static_cast<int>(day_date(days.back().day).year());
  for (int year = last_year; year >= first_year; --year) {
    // The years run backwards while next runs forwards, so each year's start is looked up afresh.
    // The binary search needs the days in rising order.
    std::size_t next = static_cast<std::size_t>(
        std::lower_bound(days.begin(), days.end(),
                         day_number(std::chrono::year{year} / std::chrono::January / 1),
                         [](const ArchiveDay& d, int32_t day) { return d.day < day; }) -
        days.begin());
    write_year(days, next, year, shades, out);
    page_spill(page);
  }
}

void write_month_chart(const std::vector<MonthTotals>& months, std::string& out) {
  constexpr int kWidth = 720, kHeight = 240, kLeft = 44, kRight = 10, kTop = 12, kBottom = 28;
  const double plot_w = kWidth - kLeft - kRight, plot_h = kHeight - kTop - kBottom;
  // Starting from 1 keeps y_of from dividing by zero when no month has a call, a post or an
  // e-mail.
  int64_t top = 1;
  for (const MonthTotals& m : months) top = std::max({top, m.calls, m.posts, m.email});
  const int64_t step = tick_step(top);
  // Rounds up to a whole number of steps, so that the top gridline is the upper edge of the plot.
  // A highest value of 730 gets a step of 200 and a top of 800.
  top = (top + step - 1) / step * step;
  const std::size_t n = months.size();
  // Fewer than 12 months still share the width as 12 would, so a young archive does not fill the
  // chart with one huge bar.
  const std::size_t slots = std::max<std::size_t>(n, 12);
  const double slot = plot_w / static_cast<double>(slots);
  const auto x_of = [&](std::size_t i) { return kLeft + slot * (static_cast<double>(i) + 0.5); };
  const auto y_of = [&](int64_t v) {
    // SVG's y grows downwards, so a value of 0 lies at 212, the foot of the 200-unit plot, and top
    // lies at 12.
    return kTop + plot_h - plot_h * static_cast<double>(v) / static_cast<double>(top);
  };
  out += "<h3>Monthly totals</h3>\n<figure>\n<svg class=\"chart months\" viewBox=\"0 0 " +
         number_text(kWidth) + " " + number_text(kHeight) +
         "\" role=\"img\" xmlns=\"http://www.w3.org/2000/svg\">\n<title>Calls, posts and e-mail "
         "per month, from " +
         month_iso(months.front().key) + " to " + month_iso(months.back().key) + "</title>\n";
  for (int64_t v = 0; v <= top; v += step) {
    const std::string y = coordinate(y_of(v));
    out += "<line class=\"gridline\" x1=\"" + number_text(kLeft) + "\" x2=\"" +
           number_text(kWidth - kRight) + "\" y1=\"";
    out += y;
    out += "\" y2=\"";
    out += y;
    out += "\"/><text x=\"" + number_text(kLeft - 4) + "\" y=\"" + coordinate(y_of(v) + 4) +
           "\" text-anchor=\"end\">" + number_text(v) + "</text>\n";
  }
  // The points are collected while the bars are written and put out afterwards, because SVG paints
  // later shapes over earlier ones and the lines must not vanish behind the bars.
  std::string posts, email;
  // The lower limit keeps bars visible once hundreds of months make the slots thinner than a unit.
  const double bar_w = std::max(0.6, slot * 0.7);
  for (std::size_t i = 0; i < n; ++i) {
    const MonthTotals& m = months[i];
    const double x = x_of(i);
    out += "<rect class=\"bar\" x=\"" + coordinate(x - bar_w / 2) + "\" y=\"" +
           coordinate(y_of(m.calls)) + "\" width=\"" + coordinate(bar_w) + "\" height=\"" +
           coordinate(kTop + plot_h - y_of(m.calls)) + "\"><title>" + month_iso(m.key) + ": " +
           counted_text(m.calls, "call", "calls") + ", " + counted_text(m.posts, "post", "posts") +
           ", " + number_text(m.email) + " e-mail</title></rect>\n";
    posts += coordinate(x) + "," + coordinate(y_of(m.posts)) + " ";
    email += coordinate(x) + "," + coordinate(y_of(m.email)) + " ";
  }
  out += "<polyline class=\"posts\" points=\"" + posts + "\"/>\n";
  out += "<polyline class=\"email\" points=\"" + email + "\"/>\n";
  out += "<line class=\"axis\" x1=\"" + number_text(kLeft) + "\" x2=\"" +
         number_text(kWidth - kRight) + "\" y1=\"" + coordinate(kTop + plot_h) + "\" y2=\"" +
         coordinate(kTop + plot_h) + "\"/>\n";
  // A year's label at its January, years far enough apart not to touch;
  // a short archive names its months instead.
  const double year_w = slot * 12;
  std::size_t every = 1;
  // Takes the first spacing that puts labels at least 44 units apart. With 240 months a year is
  // 33.3 units wide, so 1 is too close and 2 gives 66.6. If none is wide enough, 100 stays.
  for (const std::size_t e : {1, 2, 5, 10, 20, 25, 50, 100}) {
    every = e;
    if (year_w * static_cast<double>(e) >= 44) break;
  }
  const bool by_month = n <= 12;
  for (std::size_t i = 0; i < n; ++i) {
    const int32_t key = months[i].key;
    std::string label;
    if (by_month) {
      label = kMonthNames[static_cast<std::size_t>(key % 12)];
    } else if (key % 12 == 0 && static_cast<std::size_t>(key / 12) % every == 0) {
      label = number_text(key / 12);
    } else {
      continue;
    }
    // A year begins its label at its January; the last ends at the chart's
    // edge instead when it would run past it (a phone's larger letters).
    double x = by_month ? x_of(i) : x_of(i) - slot / 2;
    const char* anchor = by_month ? "middle" : "start";
    // The right edge is at 710, so a label that would begin past 670 is set to end at the edge.
    if (!by_month && x + 40 > kWidth - kRight) {
      x = kWidth - kRight;
      anchor = "end";
    }
    out += "<text x=\"" + coordinate(x) + "\" y=\"" + coordinate(kTop + plot_h + 18) +
           "\" text-anchor=\"" + anchor + "\">" + label + "</text>\n";
  }
  out +=
      "</svg>\n<ul class=\"legend\"><li class=\"k-calls\">Calls</li><li "
      "class=\"k-posts\">Posts</li>"
      "<li class=\"k-email\">E-mail</li></ul>\n</figure>\n";
}

void write_month_table(const std::vector<MonthTotals>& months, PageOutput& page) {
  std::string& out = page.text;
  char room[64];
  // Estimates the table's height for contain-intrinsic-size, the size a browser assumes while it
  // skips the contents: 4 rem for caption and heading and 1.9 for each row, so 24 months give
  // 49.6.
  std::snprintf(room, sizeof room, "%.1f", 4.0 + 1.9 * static_cast<double>(months.size()));
  out +=
      "<div class=\"wide lazy\" tabindex=\"0\" role=\"region\" aria-label=\"Months\" "
      "style=\"contain-intrinsic-size:auto ";
  out += room;
  out +=
      "rem\"><table id=\"month-table\">\n<caption>Months, newest first</caption>\n<thead><tr>"
      "<th scope=\"col\">Month</th><th scope=\"col\">Days</th><th scope=\"col\">Calls</th>"
      "<th scope=\"col\">Active (h:mm)</th><th scope=\"col\">Posts</th>"
      "<th scope=\"col\">E-mail</th><th scope=\"col\">Uploads</th></tr></thead>\n<tbody>\n";
  // Months without a record get a row of zeros, as month_totals fills the gaps.
  for (auto m = months.rbegin(); m != months.rend(); ++m) {
    out += "<tr><th scope=\"row\">";
    put_month(out, m->key);
    out += "</th><td>" + number_text(m->days) + "</td><td>" + number_text(m->calls) + "</td><td>" +
           hours_text(m->active) + "</td><td>" + number_text(m->posts) + "</td><td>" +
           number_text(m->email) + "</td><td>" + number_text(m->uploads) + "</td></tr>\n";
    page_spill(page);
  }
  out += "</tbody>\n</table></div>\n";
}

}  // namespace

// One pass over the days finds the busiest day and the longest run, and a second over the month
// totals finds the busiest month. The strict comparisons leave a tie with the earlier day, run or
// month.
HistoryRecords history_records(std::span<const ArchiveDay> days) {
  HistoryRecords r;
  int64_t run = 0;
  int32_t run_first = 0;
  for (std::size_t i = 0; i < days.size(); ++i) {
    const ArchiveDay& d = days[i];
    // A recorded day with no call breaks the run here; a date missing from the archive breaks it
    // in the comparison with the previous day below.
    if (d.calls == 0) {
      run = 0;
      continue;
    }
    if (!r.any_call || d.calls > r.busiest_day.calls) r.busiest_day = d;
    // run is above 0 only after an earlier day with a call, so days[i - 1] is not read at the
    // first entry. Days 10, 11 and 13 with calls give runs of 1, 2 and 1.
    run = run > 0 && days[i - 1].day == d.day - 1 ? run + 1 : 1;
    if (run == 1) run_first = d.day;
    if (!r.any_call || run > r.run_days) {
      r.run_days = run;
      r.run_first = run_first;
      r.run_last = d.day;
    }
    // Set after both tests above, which use it to accept the first day with a call whatever the
    // fields held before.
    r.any_call = true;
  }
  for (const MonthTotals& m : month_totals(days)) {
    if (m.calls > r.busiest_month_calls) {
      r.busiest_month_calls = m.calls;
      r.busiest_month = m.key;
    }
  }
  return r;
}

// An archive that holds no day yet still counts, since the section then shows a note in place of
// the tables.
bool has_history_section(const BoardStats& stats) { return stats.history.has_value(); }

void write_history_style(const BoardStats& stats, std::string& out) {
  if (!stats.history) return;
  out += '\n';
  out += kStyle;
}

void write_history_section(const BoardStats& stats, PageOutput& page) {
  if (!stats.history) return;
  // Refers to page.text itself, so helpers given out and helpers given page append to the same
  // buffer, and their order here is the order on the page.
  std::string& out = page.text;
  const std::vector<ArchiveDay>& days = *stats.history;
  out += "<section id=\"history\">\n<h2>History</h2>\n";
  // Has to come before the first front() and back() below, which are undefined on an empty vector.
  if (days.empty()) {
    out +=
        "<p class=\"note\">No completed day kept yet: the archive takes each day once the "
        "board has logged it.</p>\n</section>\n";
    return;
  }
  out += "<p class=\"note\">" + number_text(static_cast<int64_t>(days.size())) +
         (days.size() == 1 ? " day" : " days") + " from ";
  put_day(out, days.front().day);
  out += " to ";
  put_day(out, days.back().day);
  out += ", kept past the 30 days the BBS keeps.</p>\n";
  write_records(days, out);
  write_calendars(days, page);
  // Built once for both the chart and the table. It is not empty because days is not, and
  // write_month_chart needs that for its title.
  const std::vector<MonthTotals> months = month_totals(days);
  write_month_chart(months, out);
  write_month_table(months, page);
  out += "</section>\n";
  page_spill(page);
}
