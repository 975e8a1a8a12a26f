// The page's History section: the archive's days as a calendar per year,
// the months as a chart and a table, and the board's records. Nothing at
// all when the run was given no archive.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "web/board_stats.h"
#include "web/history_archive.h"
#include "web/page_output.h"

// Whether the page has the section: the run was given an archive.
bool has_history_section(const BoardStats& stats);
// The section's rules, for the page's <style>.
void write_history_style(const BoardStats& stats, std::string& out);
void write_history_section(const BoardStats& stats, PageOutput& page);

// The board's records over the archive. A busiest day or month is the
// earliest of those with the most calls; the longest run is of days in a
// row, each with a call (a day the archive lacks ends one), the earliest of
// the longest.
struct HistoryRecords {
  bool any_call = false;
  ArchiveDay busiest_day;
  int32_t busiest_month = 0;  // year * 12 + month - 1
  int64_t busiest_month_calls = 0;
  int32_t run_first = 0, run_last = 0;  // days since 1970
  int64_t run_days = 0;
};
HistoryRecords history_records(std::span<const ArchiveDay> days);
