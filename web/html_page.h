// The statistics page: one self-contained HTML5 file (inline CSS and SVG,
// no script, nothing fetched), light and dark, for phones and wide screens.
#pragma once

#include "web/board_stats.h"
#include "web/page_output.h"

void write_html_page(const BoardStats& stats, PageOutput& out);
