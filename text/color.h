// Colour attributes (bit 7 blink, bits 4-6 background, bit 3 bold,
// bits 0-2 foreground) turned into ANSI select-graphic-rendition sequences.
#pragma once

#include <array>

// One sequence: the longest, "\e[0;5;1;37;47m", is 14 characters.
using ColorBuffer = std::array<char, 16>;

// Fills buf with the sequence for attr, or with "" when the caller's terminal
// takes no colour (drop file's ANSI flag 0) or attr is 0 or 128. Returns buf.
const char* color_sequence(unsigned attr, ColorBuffer& buf);
