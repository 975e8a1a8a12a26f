// Menu choice 2: the past 30 days from the BBS's daily log, ZLOG.DAT.
// Layout: doc/formats.md.
#pragma once

#include "bbsdata/zlog.h"

struct Board;

// The days of the board's ZLOG.DAT, or its "not found" message.
void show_history(const Board& board);
