// Menu choice 2: the past 30 days from the BBS's daily log, ZLOG.DAT.
// Layout: doc/formats.md.
#pragma once

#include <cstddef>

struct Board;

// ZLOG.DAT's record: one day.
inline constexpr std::size_t kDayRecordSize = 21;

// The days of the board's ZLOG.DAT, or its "not found" message.
void show_history(const Board& board);
