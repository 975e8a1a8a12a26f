// ZLOG.DAT, the BBS's daily log, read into the rows the past 30 days screen
// shows; the screen and the web export both take them from here.
// Layout: doc/formats.md.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct HostFile;

// ZLOG.DAT's record: one day.
inline constexpr std::size_t kDayRecordSize = 21;
// The most days shown.
inline constexpr std::size_t kMaxDayRows = 30;

struct DayRow {
  std::string date;  // as the BBS wrote it (control bytes as '?'), at most 9 characters
  uint16_t active_minutes = 0;
  uint16_t calls = 0;
  uint16_t posts = 0;
  uint16_t email = 0;
  uint16_t feedback = 0;
  uint16_t uploads = 0;
};

struct DayLog {
  // At least one whole record was read, so the screen shows its heading
  // even when every record read was empty.
  bool any_record = false;
  std::vector<DayRow> rows;  // file order, newest first; at most the reader's max_rows
};

// The days of the file, empty records passed over, up to max_rows of them
// (the screen's 30; the history archive takes every day the file holds);
// nothing when it cannot be opened.
std::optional<DayLog> read_day_log(const HostFile& zlog, std::size_t max_rows = kMaxDayRows);

// A day's active minutes as a percentage of the day, computed in the order
// the BBS's screens always have (so 41.875 and the like round the same way).
double active_percentage(uint16_t minutes);
