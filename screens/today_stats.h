// Menu choice 1: the BBS's figures for the current day.
#pragma once

#include <cstdint>

struct Board;

void show_today_stats(const Board& board);

// A day's active minutes as a percentage of the day, computed in the order
// the BBS's screens always have (so 41.875 and the like round the same way).
double active_percentage(uint16_t minutes);
