// Host texts on a web page: CP437 bytes as UTF-8, and HTML's special
// characters as entities.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The code point each CP437 byte shows as; the control bytes (1-31, 127,
// and 0, which no stored text holds) as '?', as on the caller's screen.
extern const uint16_t kCp437CodePoints[256];

// text's bytes appended to out as UTF-8.
void append_utf8(std::string& out, std::string_view text);
// The same, with & < > " ' as entities, for HTML text and attribute values.
void append_html(std::string& out, std::string_view text);

inline std::string to_utf8(std::string_view text) {
  std::string out;
  append_utf8(out, text);
  return out;
}
inline std::string to_html(std::string_view text) {
  std::string out;
  append_html(out, text);
  return out;
}
