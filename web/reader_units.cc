/*
 * Turns byte counts and ages into short English text, each call building a new string from its
 * arguments alone. Sizes climb the units until the rounded figure fits; ages keep at most two
 * neighbouring parts.
 */
#include "web/reader_units.h"

#include <array>
#include <string_view>

namespace {

std::string whole(uint64_t v) { return std::to_string(v); }

// "1 day" / "2 days"; singular only for exactly one.
std::string counted(uint64_t v, std::string_view one, std::string_view many) {
  std::string s = whole(v);
  s += ' ';
  s += v == 1 ? one : many;
  return s;
}

}  // namespace

std::string byte_size_text(int64_t bytes) {
  if (bytes < 1000) return bytes == 1 ? "1 byte" : std::to_string(bytes) + " bytes";
  static constexpr std::array<std::string_view, 6> kUnits = {"kB", "MB", "GB", "TB", "PB", "EB"};
  // Negative counts have already returned, so the cast keeps the value.
  const auto b = static_cast<uint64_t>(bytes);
  uint64_t unit = 1000;
  for (std::size_t u = 0; u < kUnits.size(); ++u, unit *= 1000) {
    // In tenths of the unit below 100 units, else in whole units, each
    // rounded half up; what rounds to 1000 units is the next unit's.
    const uint64_t tenths = b / (unit / 10) + (b % (unit / 10) >= unit / 20 ? 1 : 0);
    if (tenths < 1000) {
      return whole(tenths / 10) + "." + whole(tenths % 10) + " " + std::string(kUnits[u]);
    }
    // Rounds from b again, not from tenths, so no rounding error builds up: 99,950 gives 1000
    // tenths, then 100 kB.
    const uint64_t units = b / unit + (b % unit >= unit / 2 ? 1 : 0);
    if (units < 1000 || u + 1 == kUnits.size()) return whole(units) + " " + std::string(kUnits[u]);
  }
  return whole(b) + " bytes";  // not reached: an int64_t is under 10 EB
}

std::string grouped_number(int64_t n) {
  // Negating as unsigned also covers the lowest int64_t, whose magnitude no int64_t can hold.
  const std::string digits = std::to_string(n < 0 ? -static_cast<uint64_t>(n) : n);
  std::string out = n < 0 ? "-" : "";
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // Counts the digits still to come: 3896287 gets commas with 6 and 3 left.
    if (i != 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

std::string exact_bytes_text(int64_t bytes) {
  return grouped_number(bytes) + (bytes == 1 ? " byte" : " bytes");
}

std::string age_text(uint32_t stamp, int64_t now) {
  if (stamp == 0) return "never";
  // Past this check the age is at least one second, so the subtraction cannot go negative.
  if (stamp >= now) return "unknown";
  const auto age = static_cast<uint64_t>(now - stamp);
  const uint64_t days = age / 86400, hours = age % 86400 / 3600, minutes = age % 3600 / 60;
  if (days > 0) {
    std::string s = counted(days, "day", "days");
    // Minutes are dropped once there are days: 129,540 s gives "1 day 11 h", not its 59 min.
    if (hours > 0) s.append(" ").append(whole(hours)).append(" h");
    return s;
  }
  if (hours > 0) {
    std::string s = whole(hours) + " h";
    if (minutes > 0) s.append(" ").append(whole(minutes)).append(" min");
    return s;
  }
  if (minutes > 0) return whole(minutes) + " min";
  return whole(age) + " s";
}
