// The charts' scale, shared by the page's sections.
#pragma once

#include <cstdint>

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
