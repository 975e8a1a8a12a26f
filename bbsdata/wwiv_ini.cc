#include "bbsdata/wwiv_ini.h"

#include <cstdint>
#include <optional>

#include "bbsdata/file_io.h"

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
  return s;
}

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Names of sections and keys, as a sysop may type them in either case.
bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (upper(a[i]) != upper(b[i])) return false;
  }
  return true;
}

// A whole number, optionally signed; nothing for any other text. A huge
// one is held at a billion seconds, so that nothing overflows.
std::optional<int> whole_number(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  constexpr int64_t kMost = 1000000000;
  int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    if (value > kMost) value = kMost;
  }
  return static_cast<int>(negative ? -value : value);
}

// Where a key was set: the first line of each section that sets it.
struct Found {
  std::optional<std::string_view> in_instance;
  std::optional<std::string_view> in_common;
};

int seconds_of(const Found& found, int fallback) {
  const auto& value = found.in_instance ? found.in_instance : found.in_common;
  const std::optional<int> n = value ? whole_number(*value) : std::nullopt;
  if (!n) return fallback;
  return *n < kLeastKeyTimeout ? kLeastKeyTimeout : *n;
}

// The section whose value seconds_of took; "" when it took the default.
std::string section_of(const Found& found, const std::string& instance_section) {
  const auto& value = found.in_instance ? found.in_instance : found.in_common;
  if (!value || !whole_number(*value)) return "";
  return found.in_instance ? instance_section : std::string("WWIV");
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
    std::string_view line = ini.substr(0, end);
    ini = end == std::string_view::npos ? std::string_view{} : ini.substr(end + 1);
    // A ';' starts a comment, at the start of a line or after a value.
    line = trim(line.substr(0, line.find(';')));
    if (line.empty()) continue;
    if (line.front() == '[') {
      const std::size_t close = line.find(']');
      const std::string_view name = trim(line.substr(1, close == std::string_view::npos ? line.size() - 1 : close - 1));
      if (same_name(name, "WWIV")) {
        section = Section::common;
      } else if (!instance_section.empty() && same_name(name, instance_section)) {
        section = Section::instance;
      } else {
        section = Section::other;
      }
      continue;
    }
    if (section == Section::other) continue;
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    const std::string_view key = trim(line.substr(0, equals));
    const std::string_view value = trim(line.substr(equals + 1));
    for (auto [name, found] : {std::pair{"USER_KEY_TIMEOUT", &user}, std::pair{"SYSOP_KEY_TIMEOUT", &sysop}}) {
      if (!same_name(key, name)) continue;
      std::optional<std::string_view>& first =
          section == Section::instance ? found->in_instance : found->in_common;
      if (!first) first = value;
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
  FilePtr f = open_file(path, "rb");
  if (!f) return {};
  const int64_t length = file_length(f.get());
  if (length < 0 || length > static_cast<int64_t>(kWwivIniMaxBytes)) return {};
  std::string text(static_cast<std::size_t>(length), '\0');
  text.resize(read_fully(f.get(), {reinterpret_cast<uint8_t*>(text.data()), text.size()}));
  return parse_key_timeout_sources(text, instance);
}

KeyTimeouts read_key_timeouts(const std::string& path, std::string_view instance) {
  return read_key_timeout_sources(path, instance).timeouts;
}
