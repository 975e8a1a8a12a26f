// wwiv.ini, the BBS's settings in its root: how long a caller may sit at a
// key wait without pressing a key. Layout: doc/formats.md.
#pragma once

#include <string>
#include <string_view>

// The host's own defaults, and its floor for any value.
constexpr int kDefaultUserKeyTimeout = 180;
constexpr int kDefaultSysopKeyTimeout = 600;
constexpr int kLeastKeyTimeout = 30;

// Seconds, each at least kLeastKeyTimeout.
struct KeyTimeouts {
  int user_seconds = kDefaultUserKeyTimeout;    // USER_KEY_TIMEOUT
  int sysop_seconds = kDefaultSysopKeyTimeout;  // SYSOP_KEY_TIMEOUT
};

// wwiv.ini is read whole only up to this size; a bigger one counts as absent.
constexpr std::size_t kWwivIniMaxBytes = 1 << 20;

// The timeouts from wwiv.ini's text, by WWIV's own rules (doc/formats.md).
// Each key is taken from the section [WWIV-<instance>] when instance is not
// empty and that section has it, else from [WWIV]; names are
// case-sensitive, the last of two equal keys wins. A missing key keeps its
// default; a value is read as strtol reads it (0 when it holds no number
// or one out of range), cast to int and then counts as at least
// kLeastKeyTimeout. Lines are split as fgets splits them; """ opens a value
// of many lines.
KeyTimeouts parse_key_timeouts(std::string_view ini, std::string_view instance);

// The same from the file at path; the defaults when it cannot be read.
KeyTimeouts read_key_timeouts(const std::string& path, std::string_view instance);

// The timeouts and where each came from, for the setup check: the section
// whose value counts ("WWIV-1", "WWIV"), or "" for the host's default.
struct KeyTimeoutSources {
  KeyTimeouts timeouts;
  bool file_read = false;  // false: no such file (or none that can be read)
  std::string user_section;
  std::string sysop_section;
};
KeyTimeoutSources parse_key_timeout_sources(std::string_view ini, std::string_view instance);
KeyTimeoutSources read_key_timeout_sources(const std::string& path, std::string_view instance);
