/*
 * Turns the board's date texts, epoch seconds and minute counts into ISO 8601 text. Instants are
 * split into a UTC day and the seconds left over, which also gives a date text its current year.
 * Texts that are no real date, and minutes outside a day, come back as nothing, so callers must
 * handle that case.
 */
#include "web/iso_time.h"

#include <charconv>
#include <chrono>
#include <cstdio>

namespace {

using std::chrono::year_month_day;

// The UTC day an instant (seconds since 1970) falls on, and the seconds
// since that day began.
struct UtcDay {
  year_month_day date;
  int64_t seconds;
};

UtcDay utc_day(int64_t seconds) {
  using namespace std::chrono;
  const sys_seconds instant{std::chrono::seconds{seconds}};
  // floor rounds down before 1970 too, so -1 gives 1969-12-31 and 86399 seconds, not a negative
  // remainder.
  const sys_days day = floor<days>(instant);
  return {year_month_day{day}, (instant - day).count()};
}

bool two_digits(std::string_view text, std::size_t at, unsigned& value) {
  const char* first = text.data() + at;
  // from_chars stops at the first non-digit, so "1/" parses as 1; the end check rejects it. The
  // caller must ensure two characters exist at this position.
  const auto [end, error] = std::from_chars(first, first + 2, value);
  return error == std::errc{} && end == first + 2;
}

}  // namespace

std::optional<year_month_day> bbs_date(std::string_view text, int64_t now) {
  unsigned month = 0, day = 0, yy = 0;
  if (text.size() != 8 || text[2] != '/' || text[5] != '/' || !two_digits(text, 0, month) ||
      !two_digits(text, 3, day) || !two_digits(text, 6, yy)) {
    return std::nullopt;
  }
  // With now in 2027 this is 2028: yy 29 leaves (2028 - 29) % 100 = 99, giving 1929.
  const int latest = static_cast<int>(utc_day(now).date.year()) + 1;
  // The year ending in yy that is latest but not after the latest one allowed.
  const int year = latest - ((latest - static_cast<int>(yy)) % 100 + 100) % 100;
  const year_month_day date{std::chrono::year{year}, std::chrono::month{month},
                            std::chrono::day{day}};
  // ok() refuses month 00 or 02/30.
  if (!date.ok() || year < 0 || year > 9999) return std::nullopt;
  return date;
}

std::optional<std::string> iso_date(std::string_view text, int64_t now) {
  const std::optional<year_month_day> date = bbs_date(text, now);
  if (!date) return std::nullopt;
  return iso_day(*date);
}

std::string iso_day(year_month_day day) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", static_cast<int>(day.year()),
                static_cast<unsigned>(day.month()), static_cast<unsigned>(day.day()));
  return buf;
}

std::string iso_instant(int64_t seconds) {
  const UtcDay d = utc_day(seconds);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(d.date.year()),
                static_cast<unsigned>(d.date.month()), static_cast<unsigned>(d.date.day()),
                static_cast<int>(d.seconds / 3600), static_cast<int>(d.seconds % 3600 / 60),
                static_cast<int>(d.seconds % 60));
  return buf;
}

std::optional<std::string> iso_time_of_day(uint16_t minutes) {
  if (minutes >= 1440) return std::nullopt;
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02u:%02u", minutes / 60u, minutes % 60u);
  return std::string(buf);
}
