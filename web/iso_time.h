// The board's dates and times in ISO 8601, for the page and the JSON.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// A BBS date text, "MM/DD/YY", as a calendar day: the year is the one of
// the hundred that end a year after now's (seconds since 1970), so in 2027
// "28" is 2028 and "29" is 1929, and in 2099 "00" is 2100. Nothing when the
// text is no such date ("00/00/00", damaged bytes).
std::optional<std::chrono::year_month_day> bbs_date(std::string_view text, int64_t now);

// The same as "YYYY-MM-DD".
std::optional<std::string> iso_date(std::string_view bbs_date, int64_t now);
// A calendar day as "YYYY-MM-DD" (years 0 to 9999).
std::string iso_day(std::chrono::year_month_day day);

// An instant (seconds since 1970, within the calendar's years -32767 to
// 32767) in UTC: "2026-12-24T14:27:19Z".
std::string iso_instant(int64_t seconds);

// A minutes-of-the-day value as "HH:MM", or nothing when it is not one
// (1440 or more).
std::optional<std::string> iso_time_of_day(uint16_t minutes);
