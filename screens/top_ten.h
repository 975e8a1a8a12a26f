// Menu choice 3: eight top-ten lists of users from USER.LST, on four pages.
#pragma once

#include <optional>

#include "bbsdata/user_list.h"

struct Board;

// The lists of the board's USER.LST on four pages, each followed by "Hit a
// key to continue" and one key. Ends the run with
// status 0, after the "not found" message, when USER.LST is missing.
std::optional<int> show_top_ten(const Board& board);
