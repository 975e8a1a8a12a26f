// Decimal numbers in texts: written, and read the way the host's own C
// readers read them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

// v in decimal at out, unterminated (at most 20 bytes); returns its length.
// The by-hand "%llu" of the report's rows and ages.
std::size_t write_decimal(char* out, uint64_t v);
// The same for a signed v, '-' first when negative (at most 20 bytes).
std::size_t write_signed_decimal(char* out, int64_t v);

// v with two decimals, as "%0.2f" writes it: the board's version (its
// number over 100) and a day's active percentage.
using TwoPlacesBuffer = std::array<char, 32>;
const char* two_places(TwoPlacesBuffer& buf, double v);
// The board's version, kept in hundredths (451 for 4.51), in two places.
const char* version_text(TwoPlacesBuffer& buf, uint16_t bbs_version);

// The number that C's strtol (and so atoi) finds at the front of text, in
// base 10: C's white space, a sign, then the leading digits (none when the
// text holds no number). What a value out of range reads as is the
// caller's, since the host's readers differ there.
struct CLeadingNumber {
  bool negative = false;
  std::string_view digits;
};
CLeadingNumber c_leading_number(std::string_view text);
