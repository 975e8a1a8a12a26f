/*
 * Turns the board's day log into a lasting CSV archive and back into a sorted list of days.
 * keep_history drives the work: under a lock it reads and parses the old text, reduces the log's
 * rows to completed days, merges the two lists and commits new text if the merge changed
 * something. Days travel as ArchiveDay values keyed by a day count, and the parser and
 * completed_days both hand them over strictly rising, which merge_days relies on. A text that
 * fails to parse ends the run before the commit.
 */
#include "web/history_archive.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cmath>
#include <optional>

#include "bbsdata/file_io.h"
#include "text/decimal.h"
#include "web/iso_time.h"

namespace {

using std::chrono::sys_days;
using std::chrono::year_month_day;

// A century of days is under 2 MiB; this bound only keeps a wrong file
// (a disk image named by mistake) from being read whole.
constexpr std::size_t kMaxArchiveBytes = std::size_t{64} << 20;
// A change here has to go with the header, kNames, targets and the 8 spelled out in the
// field-count message.
constexpr std::size_t kColumns = 8;

// A field as quoted in a message: short, whatever the line holds.
std::string quoted(std::string_view field) {
  constexpr std::size_t kMost = 24;
  std::string q = "\"";
  q.append(field.substr(0, kMost));
  if (field.size() > kMost) q += "...";
  q += '"';
  return q;
}

// The size test stands first in the condition, so the fixed positions read after it lie inside the
// text.
std::optional<int32_t> parse_date(std::string_view text) {
  unsigned year = 0, month = 0, day = 0;
  const auto digits = [&](std::size_t at, std::size_t n, unsigned& value) {
    const char* first = text.data() + at;
    const auto [end, error] = std::from_chars(first, first + n, value);
    // from_chars stops without an error at the first character that is no digit, so a month of
    // "1-" would read as 1; comparing end refuses it.
    return error == std::errc{} && end == first + n;
  };
  if (text.size() != 10 || text[4] != '-' || text[7] != '-' || !digits(0, 4, year) ||
      !digits(5, 2, month) || !digits(8, 2, day)) {
    return std::nullopt;
  }
  const year_month_day date{std::chrono::year{static_cast<int>(year)}, std::chrono::month{month},
                            std::chrono::day{day}};
  // Digits in the right places can still name no day: 2027-02-29 or a month 13 ends here, before
  // day_number converts it.
  if (!date.ok()) return std::nullopt;
  return day_number(date);
}

// Accepts plain digits, leading zeros included; a sign or a space fails. The bound of 65535 keeps
// the cast below from cutting the value.
std::optional<uint16_t> parse_count(std::string_view text) {
  unsigned value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc{} || end != text.data() + text.size() || value > 65535) {
    return std::nullopt;
  }
  return static_cast<uint16_t>(value);
}

// The percentage as the screen prints it; a spreadsheet that saved the file
// again may have written it shorter ("100" for "100.00"), which is the same.
// Digits with at most one point, checked first and then read by strtod (the
// door keeps the C locale): from_chars of a double would pull libm and the
// locale machinery into every run of the door.
bool percent_matches(std::string_view text, uint16_t minutes) {
  const std::size_t point = text.find('.');
  if (text.empty()) return false;
  const auto digits = [](std::string_view part) {
    return std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  // A lone point has to be named, since all_of accepts the empty parts on both sides of it. "5."
  // and ".5" pass.
  if (text == "." || !digits(text.substr(0, point))) return false;
  if (point != std::string_view::npos && !digits(text.substr(point + 1))) return false;
  const double value = std::strtod(std::string(text).c_str(), nullptr);
  // Rounding to two places moves a value by at most 0.005; the slightly wider bound leaves room
  // for floating-point error.
  return std::fabs(value - active_percentage(minutes)) < 0.0051;
}

void put_count(std::string& out, uint16_t v, char after) {
  char digits[20];
  out.append(digits, write_decimal(digits, v));
  out += after;
}

}  // namespace

// 1970-01-01 gives 0 and the next day 1, so neighbouring dates differ by one across months and
// years.
int32_t day_number(year_month_day date) {
  return static_cast<int32_t>(sys_days(date).time_since_epoch().count());
}

year_month_day day_date(int32_t day) { return year_month_day{sys_days{std::chrono::days{day}}}; }

std::string archive_date(int32_t day) { return iso_day(day_date(day)); }

// days is emptied at the start and again on failure, so a caller gets the complete list or none of
// it.
bool parse_archive(std::string_view text, const std::string& name, std::vector<ArchiveDay>& days,
                   std::string* err) {
  days.clear();
  std::size_t line_number = 0;
  const auto fail = [&](const std::string& what) {
    *err = name + ": line " + std::to_string(line_number) + ": " + what;
    days.clear();
    return false;
  };
  std::size_t at = 0;
  // The second condition lets an empty text in once, so that it fails at the header instead of
  // passing as an archive without days. A final newline leaves at equal to the size and adds no
  // blank line.
  while (at < text.size() || line_number == 0) {
    ++line_number;
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    at = end + 1;
    // A spreadsheet on Windows saves CR LF.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line_number == 1) {
      if (line != kArchiveHeader) {
        return fail("not the header of a history archive (" + std::string(kArchiveHeader) + ")");
      }
      continue;
    }
    std::array<std::string_view, kColumns> fields;
    std::size_t count = 0;
    // Commas past the eighth field are still counted, though not stored, so that the message can
    // give the true number.
    for (std::size_t from = 0;; ++count) {
      const std::size_t comma = line.find(',', from);
      if (count < kColumns) fields[count] = line.substr(from, comma - from);
      if (comma == std::string_view::npos) break;
      from = comma + 1;
    }
    // The break skips the loop's increment: seven commas leave count at 7, and this makes it 8.
    if (++count != kColumns) {
      return fail(std::to_string(count) + (count == 1 ? " field" : " fields") +
                  " where a day has 8 (" + std::string(kArchiveHeader) + ")");
    }
    const std::optional<int32_t> day = parse_date(fields[0]);
    if (!day) return fail("the date " + quoted(fields[0]) + " is no date of the form YYYY-MM-DD");
    ArchiveDay d;
    d.day = *day;
    static constexpr std::array<const char*, kColumns> kNames = {
        "date",  "calls", "active_minutes", "active_percent",
        "posts", "email", "feedback",       "uploads"};
    // The percentage has no target because it is derived from active_minutes; it is checked, not
    // kept.
    const std::array<uint16_t*, kColumns> targets = {
        nullptr, &d.calls, &d.active_minutes, nullptr, &d.posts, &d.email, &d.feedback, &d.uploads};
    for (std::size_t i = 1; i < kColumns; ++i) {
      if (targets[i] == nullptr) continue;
      const std::optional<uint16_t> v = parse_count(fields[i]);
      if (!v) {
        return fail(std::string(kNames[i]) + " " + quoted(fields[i]) +
                    " is no whole number from 0 to 65535");
      }
      *targets[i] = *v;
    }
    // This must follow the loop above, which fills in d.active_minutes.
    if (!percent_matches(fields[3], d.active_minutes)) {
      TwoPlacesBuffer percent;
      return fail("active_percent " + quoted(fields[3]) + " is not the share of the day that " +
                  std::to_string(d.active_minutes) + " minutes are (" +
                  two_places(percent, active_percentage(d.active_minutes)) + ")");
    }
    // merge_days walks the list in order, so a repeated or earlier date is refused here rather
    // than sorted away.
    if (!days.empty() && d.day <= days.back().day) {
      return fail(d.day == days.back().day
                      ? "the date " + archive_date(d.day) + " a second time"
                      : "the date " + archive_date(d.day) + " after " +
                            archive_date(days.back().day) + ": the days must be oldest first");
    }
    days.push_back(d);
  }
  return true;
}

std::string archive_text(std::span<const ArchiveDay> days) {
  std::string out;
  // 48 bytes a day is an estimate; large counts make a longer line, and the string then grows.
  out.reserve(kArchiveHeader.size() + 1 + days.size() * 48);
  out += kArchiveHeader;
  out += '\n';
  for (const ArchiveDay& d : days) {
    out += archive_date(d.day);
    out += ',';
    put_count(out, d.calls, ',');
    put_count(out, d.active_minutes, ',');
    TwoPlacesBuffer percent;
    out += two_places(percent, active_percentage(d.active_minutes));
    out += ',';
    put_count(out, d.posts, ',');
    put_count(out, d.email, ',');
    put_count(out, d.feedback, ',');
    put_count(out, d.uploads, '\n');
  }
  return out;
}

std::vector<ArchiveDay> completed_days(std::span<const DayRow> rows, std::string_view today_date,
                                       int64_t now) {
  std::vector<ArchiveDay> days;
  for (const DayRow& r : rows) {
    // The running day is matched by its text as logged, before the date is converted.
    if (r.date == today_date) continue;
    const std::optional<year_month_day> date = bbs_date(r.date, now);
    if (!date) continue;
    days.push_back(
        {day_number(*date), r.calls, r.active_minutes, r.posts, r.email, r.feedback, r.uploads});
  }
  // Stable, so that of one date's rows the first in the file stays first.
  std::stable_sort(days.begin(), days.end(),
                   [](const ArchiveDay& a, const ArchiveDay& b) { return a.day < b.day; });
  days.erase(std::unique(days.begin(), days.end(),
                         [](const ArchiveDay& a, const ArchiveDay& b) { return a.day == b.day; }),
             days.end());
  return days;
}

// Walks both lists at once and takes the smaller day. Archive days 10, 11, 12 and logged days 11,
// 13 give 10, 11 with the log's figures, 12 and 13.
bool merge_days(std::vector<ArchiveDay>& archive, std::span<const ArchiveDay> logged) {
  std::vector<ArchiveDay> merged;
  merged.reserve(archive.size() + logged.size());
  std::size_t a = 0, l = 0;
  while (a < archive.size() || l < logged.size()) {
    if (l == logged.size() || (a < archive.size() && archive[a].day < logged[l].day)) {
      merged.push_back(archive[a++]);
    } else {
      // On a shared day the archive's entry is stepped over, which is how the log's figures
      // replace it.
      if (a < archive.size() && archive[a].day == logged[l].day) ++a;
      merged.push_back(logged[l++]);
    }
  }
  // A log that repeats what the archive holds compares equal here, and the caller then has nothing
  // to write.
  if (merged == archive) return false;
  archive = std::move(merged);
  return true;
}

bool keep_history(const std::string& path, std::span<const DayRow> rows,
                  std::string_view today_date, int64_t now, int64_t wait_ms,
                  std::vector<ArchiveDay>& days, std::string* err) {
  // Begun first: it refuses what is no file to replace and follows a link
  // to the file it names, whose lock is then the one taken.
  FileReplacement file;
  if (!begin_replacement(path, &file, err)) return false;
  FileLock lock;
  // Taken before the read and held through the commit: otherwise two runs could start from the
  // same old text, and the later commit would lose the days the first one added.
  if (!lock_file(file.target + ".lock", wait_ms, lock, err)) return false;
  std::optional<std::string> text;
  std::string read_error;
  // A read that succeeds but leaves text unset means a new archive only when nothing exists at the
  // path.
  if (!read_whole_file(file.target, kMaxArchiveBytes, &text, &read_error) ||
      (!text && path_exists(file.target))) {
    if (read_error.empty()) read_error = "cannot be opened";
    // A file there that cannot be read (or is far too large) is never taken
    // for a new archive: that would replace its days with ZLOG.DAT's few.
    *err = path + ": " + read_error + "; nothing was changed";
    return false;
  }
  if (text) {
    if (!parse_archive(*text, path, days, err)) return false;
  } else {
    days.clear();
  }
  // days already holds the archive at this point, so returning without a commit still gives the
  // caller the full list. A missing archive and no completed days also end here.
  if (!merge_days(days, completed_days(rows, today_date, now))) return true;
  const std::string written = archive_text(days);
  // A short write returns before commit_replacement, so the incomplete text does not take the
  // archive's place.
  if (std::fwrite(written.data(), 1, written.size(), file.file()) != written.size()) {
    *err = "cannot write " + path + ": the disk refused it; nothing was changed";
    return false;
  }
  return commit_replacement(file, err);
}
