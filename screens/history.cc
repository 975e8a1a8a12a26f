#include "screens/history.h"

#include <algorithm>
#include <array>

#include "bbsdata/file_io.h"
#include "bbsdata/board.h"
#include "console/output.h"
#include "screens/today_stats.h"
#include "text/clock_text.h"
#include "text/color.h"
#include "text/shown_text.h"

namespace {

// ZLOG.DAT: one 21-byte record per day, newest first, no header.
//   0  date text, 9 bytes; fewer than 2 characters: an empty record
//   9  active minutes   11 calls   13 posts   15 e-mail   17 feedback   19 uploads
constexpr int kMaxRows = 30;
// A real ZLOG.DAT holds 97 records. A damaged one (zeros from end to end,
// say) is read no further than this many, so the caller never waits on it.
constexpr std::size_t kMaxRecordsRead = std::size_t{1} << 16;
// After this many empty records in a row, a hole of a sparse file is looked
// for and passed over unread: it holds only empty records.
constexpr std::size_t kHoleCheckRecords = 3120;  // 64 KiB

void print_heading(const std::string& system_name) {
  ColorBuffer title, columns;
  color_sequence(6, columns);
  out_printf("\r\n");
  out_printf("%s -[ Past 30 Days Activity for %s ]-\r\n", color_sequence(14, title),
             system_name.c_str());
  out_printf("\r\n");
  out_printf("%s  Date      Total  System Activity  Message/Mail Statistics  Files\r\n",
             columns.data());
  out_printf("%s", columns.data());
  out_printf("            Calls  (HH:MM) %%Active   Posts   EMail   Fback   U/L'd\r\n");
  out_printf("%s  ~~~~      ~~~~~  ~~~~~~~ ~~~~~~~   ~~~~~   ~~~~~   ~~~~~   ~~~~~\r\n",
             columns.data());
}

void print_row(std::span<const uint8_t> record, std::string_view date) {
  ColorBuffer color;
  ClockBuffer active;
  std::array<char, 9> shown{};
  std::copy_n(date.begin(), date.size(), shown.begin());  // at most 9 bytes
  show_in_place(shown);
  uint16_t minutes = get_u16(record, 9);
  out_printf("%s%.*s %8u %7s %7.2f%% %7u %7u %7u %7u\r\n", color_sequence(14, color),
             static_cast<int>(date.size()), shown.data(), unsigned{get_u16(record, 11)},
             format_clock(active, minutes, false), active_percentage(minutes),
             unsigned{get_u16(record, 13)}, unsigned{get_u16(record, 15)},
             unsigned{get_u16(record, 17)}, unsigned{get_u16(record, 19)});
}

}  // namespace

void show_history(const Board& board) {
  const HostFile& zlog = board.paths.zlog;
  FilePtr f = open_file(zlog.path, "rb");
  if (!f) {
    out_printf("%s not found.\r\n", zlog.shown.c_str());
    return;
  }
  bool heading_shown = false;
  int rows = 0;
  std::array<uint8_t, kDayRecordSize> record{};
  std::size_t records_read = 0;
  std::size_t empty_run = 0;
  while (rows < kMaxRows && records_read < kMaxRecordsRead &&
         read_fully(f.get(), record) == record.size()) {
    ++records_read;
    if (!heading_shown) {
      print_heading(board.config.system_name);
      heading_shown = true;
    }
    std::string_view date = get_text(record, 0, 9);
    if (date.size() < 2) {
      if (++empty_run % kHoleCheckRecords == 0) skip_file_hole(f.get(), kDayRecordSize);
      continue;
    }
    empty_run = 0;
    print_row(record, date);
    ++rows;
  }
}
