#include "bbsdata/wwiv_ini.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>

#include "bbsdata/file_io.h"
#include "text/decimal.h"

namespace {

// WWIV trims exactly these; a form feed or a vertical tab is text to it.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
  return s;
}

// The next line as fgets into WWIV's 4,096-byte buffer hands it over: up to
// and with its LF, at most 4,095 bytes (a longer line's rest comes as the
// next one), and as a C string, so a NUL ends it.
std::string_view next_line(std::string_view& rest) {
  constexpr std::size_t kFgetsBytes = 4096 - 1;
  std::size_t end = rest.find('\n');
  end = end == std::string_view::npos ? rest.size() : end + 1;
  if (end > kFgetsBytes) end = kFgetsBytes;
  std::string_view line = rest.substr(0, end);
  rest.remove_prefix(end);
  return line.substr(0, line.find('\0'));
}

// A number as C's strtol reads it in base 10 (no digits give 0), a value
// out of long's range giving 0 as WWIV then takes it; then cast to int as
// WWIV does, so that 2^31 wraps to a negative number.
int strtol_as_int(std::string_view text) {
  const CLeadingNumber n = c_leading_number(text);
  if (n.digits.empty()) return 0;
  uint64_t value = 0;
  const auto [end, error] =
      std::from_chars(n.digits.data(), n.digits.data() + n.digits.size(), value);
  const auto most = static_cast<uint64_t>(std::numeric_limits<long>::max());
  if (error != std::errc{} || value > most + (n.negative ? 1 : 0)) return 0;
  const long number = n.negative ? static_cast<long>(0 - value) : static_cast<long>(value);
  return static_cast<int>(number);
}

constexpr std::string_view kLongQuote = R"(""")";

// A value that opens with """ runs on, line after line, until one ends
// with """; what lies between is the value, keys and headers included.
std::string long_value(std::string_view first, std::string_view& rest) {
  std::string value(first.substr(kLongQuote.size()));
  while (!value.ends_with(kLongQuote) && !rest.empty()) {
    value.append("\n").append(trim(next_line(rest)));
  }
  if (value.ends_with(kLongQuote)) value.resize(value.size() - kLongQuote.size());
  return value;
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
  std::optional<std::string> in_instance;
  std::optional<std::string> in_common;
};

int seconds_of(const Found& found, int fallback) {
  const auto& value = found.in_instance ? found.in_instance : found.in_common;
  if (!value) return fallback;
  const int n = strtol_as_int(*value);
  return n < kLeastKeyTimeout ? kLeastKeyTimeout : n;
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
    std::string_view line = trim(next_line(ini));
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
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    const std::string_view key = trim(line.substr(0, equals));
    const std::string_view raw = trim(line.substr(equals + 1));
    // Read in every section, so that its lines are never taken for keys.
    const std::string value =
        raw.starts_with(kLongQuote) ? long_value(raw, ini) : std::string(unquoted(raw));
    if (section == Section::other) continue;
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
  std::optional<std::string> text;
  std::string err;
  if (!read_whole_file(path, kWwivIniMaxBytes, &text, &err) || !text) return {};
  return parse_key_timeout_sources(*text, instance);
}

KeyTimeouts read_key_timeouts(const std::string& path, std::string_view instance) {
  return read_key_timeout_sources(path, instance).timeouts;
}
