/*
 * Writes numbers as decimal text into the caller's storage, and splits a text's leading number
 * into sign and digits without computing its value.
 */
#include "text/decimal.h"

#include <charconv>
#include <cstdio>

std::size_t write_decimal(char* out, uint64_t v) {
  // The largest value, 18446744073709551615, has exactly 20 digits, so to_chars cannot run out of
  // room.
  return static_cast<std::size_t>(std::to_chars(out, out + 20, v).ptr - out);
}

std::size_t write_signed_decimal(char* out, int64_t v) {
  return static_cast<std::size_t>(std::to_chars(out, out + 20, v).ptr - out);
}

const char* two_places(TwoPlacesBuffer& buf, double v) {
  std::snprintf(buf.data(), buf.size(), "%0.2f", v);
  return buf.data();
}

const char* version_text(TwoPlacesBuffer& buf, uint16_t bbs_version) {
  return two_places(buf, static_cast<double>(bbs_version) / 100.0);
}

CLeadingNumber c_leading_number(std::string_view text) {
  const auto c_space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  while (!text.empty() && c_space(text.front())) text.remove_prefix(1);
  CLeadingNumber n;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    n.negative = text.front() == '-';
    text.remove_prefix(1);
  }
  std::size_t digits = 0;
  while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
  // A view into the caller's text, valid only as long as that is: " -5x" gives negative and "5".
  n.digits = text.substr(0, digits);
  return n;
}
