// Menu choice 1: the BBS's figures for the current day.
#pragma once

struct Board;

void show_today_stats(const Board& board);
