// The numbers the page's sections write alike: counts, the charts' scale
// and their coordinates.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "text/decimal.h"

inline void put_number(std::string& out, int64_t v) {
  char digits[20];
  out.append(digits, write_signed_decimal(digits, v));
}

inline std::string number_text(int64_t v) {
  std::string s;
  put_number(s, v);
  return s;
}

// "1 call", "2 calls": the singular only for exactly one.
inline std::string counted_text(int64_t v, std::string_view one, std::string_view many) {
  std::string s = number_text(v);
  s += ' ';
  s += v == 1 ? one : many;
  return s;
}

// A chart's coordinate, to a tenth.
inline std::string coordinate(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", v);
  return buf;
}

// A step of 1, 2 or 5 times a power of ten that divides 0..top into at
// most four parts.
inline int64_t tick_step(int64_t top) {
  int64_t step = 1;
  for (;;) {
    for (const int64_t m : {1, 2, 5}) {
      if (step * m * 4 >= top) return step * m;
    }
    step *= 10;
  }
}
