// Hours-and-minutes texts and the age of a time stamp.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

using ClockBuffer = std::array<char, 9>;     // " 1:05 am" and its terminator
using ElapsedBuffer = std::array<char, 48>;  // "1 days  1:01:01", room for any 64-bit age

// A minutes count as "%2d:%02d " with, when with_suffix, "am"/"pm" and the
// 12-hour clock. Hours count modulo 60, as the BBS's own screens do.
const char* format_clock(ClockBuffer& buf, uint16_t minutes, bool with_suffix);

// The time since stamp (unsigned seconds since 1970): "D days HH:MM:SS",
// " - NEVER - " for a stamp of 0, "Time corrupted" for one that is not in
// the past, as of now (seconds since 1970; callers hold one present still).
const char* format_elapsed(ElapsedBuffer& buf, uint32_t stamp, int64_t now);
// The same text written at out, unterminated; returns its length (at most
// sizeof(ElapsedBuffer) - 1). For the report's rows, formatted by hand.
std::size_t write_elapsed(char* out, uint32_t stamp, int64_t now);
