// The board's history past the days ZLOG.DAT keeps: the door's own archive
// of completed days (--history FILE), a CSV file that a spreadsheet opens.
// Layout: doc/formats.md.
#pragma once

#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "bbsdata/zlog.h"

// The archive's first line; every other line is one day, in these columns.
inline constexpr std::string_view kArchiveHeader =
    "date,calls,active_minutes,active_percent,posts,email,feedback,uploads";

// A completed day: its calendar date and ZLOG.DAT's figures for it.
struct ArchiveDay {
  int32_t day = 0;  // days since 1970-01-01
  uint16_t calls = 0;
  uint16_t active_minutes = 0;
  uint16_t posts = 0;
  uint16_t email = 0;
  uint16_t feedback = 0;
  uint16_t uploads = 0;

  bool operator==(const ArchiveDay&) const = default;
};

// A calendar day as days since 1970-01-01, and back.
int32_t day_number(std::chrono::year_month_day date);
std::chrono::year_month_day day_date(int32_t day);

// A day's date as "YYYY-MM-DD".
std::string archive_date(int32_t day);

// The archive's days, oldest first, from its text. False, with "NAME: line
// N: what is wrong" in *err, for anything but a header and well-formed days
// in strictly rising order.
bool parse_archive(std::string_view text, const std::string& name, std::vector<ArchiveDay>& days,
                   std::string* err);

// The archive's text for days (oldest first), header included.
std::string archive_text(std::span<const ArchiveDay> days);

// The completed days among ZLOG.DAT's rows (file order, newest first):
// every row with a date but the running day's (STATUS.DAT's today_date,
// still being counted), the dates read as of now; of two rows with one date
// the nearer the start of the file (the later written) counts. Oldest first.
std::vector<ArchiveDay> completed_days(std::span<const DayRow> rows, std::string_view today_date,
                                       int64_t now);

// Merges logged (oldest first, no date twice) into archive: a day logged
// takes the log's figures, any other keeps the archive's; nothing is
// dropped. True when the archive changed.
bool merge_days(std::vector<ArchiveDay>& archive, std::span<const ArchiveDay> logged);

// The archive at path merged with the board's logged days and written back
// (only when that changed it), under the lock of path + ".lock", which a
// second run waits for up to wait_ms. days is the merged archive. False,
// with a one-line message in *err and the file unchanged, when the file is
// no archive or cannot be read, locked or written.
bool keep_history(const std::string& path, std::span<const DayRow> rows,
                  std::string_view today_date, int64_t now, int64_t wait_ms,
                  std::vector<ArchiveDay>& days, std::string* err);
