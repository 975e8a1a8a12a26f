// The entrance greeting: a random entrance message, the time of day, and the
// caller's place among today's callers and among all callers to date.
#pragma once

#include <cstdint>
#include <string>

struct Board;

// Seeds the generator from the clock and greets the caller by user_name.
void show_greeting(const Board& board, const std::string& user_name);

// The greeting for a given draw (0..32767) and time of day.
void show_greeting_for(const Board& board, const std::string& user_name, unsigned draw, int hour,
                       int minute);

// "st", "nd", "rd" or "th" for x.
const char* ordinal_suffix(unsigned long x);
