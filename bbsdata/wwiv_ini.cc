#include "bbsdata/wwiv_ini.h"

#include <charconv>
#include <cstdint>
#include <optional>

#include "bbsdata/file_io.h"
#include "text/decimal.h"

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
  return s;
}

// A number as C's strtol reads it in base 10 (no digits give 0); a value
// out of long's range (64 bits on WWIV's Linux builds) gives 0, as WWIV's
// reader then takes it.
int64_t strtol_value(std::string_view text) {
  const CLeadingNumber n = c_leading_number(text);
  if (n.digits.empty()) return 0;
  uint64_t value = 0;
  const auto [end, error] =
      std::from_chars(n.digits.data(), n.digits.data() + n.digits.size(), value);
  constexpr uint64_t kMost = uint64_t{1} << 63;  // -LONG_MIN
  if (error != std::errc{} || value > kMost || (!n.negative && value == kMost)) return 0;
  return n.negative ? static_cast<int64_t>(0 - value) : static_cast<int64_t>(value);
}

// A value in double quotes loses them.
std::string_view unquoted(std::string_view value) {
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
    value.remove_prefix(1);
    value.remove_suffix(1);
  }
  return value;
}

// Where a key was set: the last line of each section that sets it.
struct Found {
  std::optional<std::string_view> in_instance;
  std::optional<std::string_view> in_common;
};

int seconds_of(const Found& found, int fallback) {
  const auto& value = found.in_instance ? found.in_instance : found.in_common;
  if (!value) return fallback;
  const int64_t n = strtol_value(*value);
  // Held at a billion seconds (31 years), so that no sum of these overflows.
  constexpr int64_t kMost = 1000000000;
  return static_cast<int>(n < kLeastKeyTimeout ? kLeastKeyTimeout : (n > kMost ? kMost : n));
}

// The section whose value seconds_of took; "" when it took the default.
std::string section_of(const Found& found, const std::string& instance_section) {
  if (found.in_instance) return instance_section;
  return found.in_common ? "WWIV" : "";
}

}  // namespace

KeyTimeouts parse_key_timeouts(std::string_view ini, std::string_view instance) {
  return parse_key_timeout_sources(ini, instance).timeouts;
}

KeyTimeoutSources parse_key_timeout_sources(std::string_view ini, std::string_view instance) {
  std::string instance_section;
  if (!instance.empty()) instance_section = "WWIV-" + std::string(instance);
  enum class Section { other, common, instance };
  Section section = Section::other;
  Found user, sysop;
  while (!ini.empty()) {
    const std::size_t end = ini.find('\n');
    std::string_view line = trim(ini.substr(0, end));
    ini = end == std::string_view::npos ? std::string_view{} : ini.substr(end + 1);
    if (line.empty()) continue;
    // A header is the whole trimmed line: "[WWIV] ; main" is none, and the
    // keys after it stay in the section before, as WWIV reads them.
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
      const std::string_view name = line.substr(1, line.size() - 2);
      if (name == "WWIV") {
        section = Section::common;
      } else if (!instance_section.empty() && name == instance_section) {
        section = Section::instance;
      } else {
        section = Section::other;
      }
      continue;
    }
    line = line.substr(0, line.find(';'));
    if (section == Section::other) continue;
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    const std::string_view key = trim(line.substr(0, equals));
    const std::string_view value = unquoted(trim(line.substr(equals + 1)));
    for (auto [name, found] :
         {std::pair{"USER_KEY_TIMEOUT", &user}, std::pair{"SYSOP_KEY_TIMEOUT", &sysop}}) {
      if (key != name) continue;
      (section == Section::instance ? found->in_instance : found->in_common) = value;
    }
  }
  KeyTimeoutSources read;
  read.file_read = true;
  read.timeouts.user_seconds = seconds_of(user, kDefaultUserKeyTimeout);
  read.timeouts.sysop_seconds = seconds_of(sysop, kDefaultSysopKeyTimeout);
  read.user_section = section_of(user, instance_section);
  read.sysop_section = section_of(sysop, instance_section);
  return read;
}

KeyTimeoutSources read_key_timeout_sources(const std::string& path, std::string_view instance) {
  const WholeFile file = read_whole_file(path, kWwivIniMaxBytes);
  if (file.status != WholeFileStatus::read) return {};
  return parse_key_timeout_sources(file.text, instance);
}

KeyTimeouts read_key_timeouts(const std::string& path, std::string_view instance) {
  return read_key_timeout_sources(path, instance).timeouts;
}
