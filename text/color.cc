#include "text/color.h"

#include <cstdio>

namespace {
// The one setting every screen's colours depend on; run_door sets it once.
bool color_enabled = false;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables)
}  // namespace

void set_color_flag(int ansi_flag) { color_enabled = ansi_flag != 0; }

const char* color_sequence(unsigned attr, ColorBuffer& buf) {
  attr &= 0xFF;
  if (!color_enabled || attr == 0 || attr == 128) {
    buf[0] = '\0';
    return buf.data();
  }
  const char* blink = "";
  if (attr >= 128) {
    blink = ";5";
    attr -= 128;
  }
  // Masked so the compiler can see that each colour number is one digit.
  unsigned background = (attr >> 4) & 7u;
  unsigned foreground = attr & 7u;
  const char* bold = (attr & 8u) != 0 ? ";1" : "";
  std::snprintf(buf.data(), buf.size(), "\x1b[0%s%s;3%u;4%um", blink, bold, foreground, background);
  return buf.data();
}
