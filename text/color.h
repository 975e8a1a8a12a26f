// Colour attributes (bit 7 blink, bits 4-6 background, bit 3 bold,
// bits 0-2 foreground) turned into ANSI select-graphic-rendition sequences.
#pragma once

#include <array>
#include <cstdint>

// One sequence: the longest, "\e[0;5;1;37;47m", is 14 characters.
using ColorBuffer = std::array<char, 16>;

// The drop file's ANSI flag: 0, the caller's terminal takes no colour; any
// other value, it does. Set once, before the first line is printed; colour
// is off until then.
void set_color_flag(int ansi_flag);

// Fills buf with the sequence for attr, or with "" when colour is off or
// attr is 0 or 128. Returns buf.
const char* color_sequence(unsigned attr, ColorBuffer& buf);
