// The statistics page: one self-contained HTML5 file (inline CSS and SVG,
// no script, nothing fetched), light and dark, for phones and wide screens.
#pragma once

#include "web/board_stats.h"
#include "web/page_output.h"

// A network section of the page shows at most this many of its report's
// rows, in the report's order, and then says how many more there are: a
// browser opens a page of a hundred networks' worth of them. The JSON keeps
// every row.
inline constexpr std::size_t kPageRowsPerNetwork = 1000;

void write_html_page(const BoardStats& stats, PageOutput& out);
