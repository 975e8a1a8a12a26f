// The statistics page's facts as JSON (UTF-8), in the shape doc/json.md
// gives: board, today, days, top_ten, networks.
#pragma once

#include "web/board_stats.h"
#include "web/page_output.h"

void write_json(const BoardStats& stats, PageOutput& out);
