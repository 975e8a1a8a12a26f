/*
 * Prints a table of daily activity from the log at board.paths.zlog. The log is read whole before
 * anything is shown, so a failed read gives one line of text and no heading. Rows appear in the
 * order read_day_log returns them.
 */
#include "screens/history.h"

#include "bbsdata/board.h"
#include "platform/output.h"
#include "text/clock_text.h"
#include "text/color.h"

namespace {

void print_heading(const std::string& system_name) {
  ColorBuffer title, columns;
  // Filled before the first use, because the column lines below only read columns.data().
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

void print_row(const DayRow& day) {
  ColorBuffer color;
  ClockBuffer active;
  // The braces allow only widening to the unsigned that %u expects; a field type that could lose
  // digits would not compile.
  out_printf("%s%s %8u %7s %7.2f%% %7u %7u %7u %7u\r\n", color_sequence(14, color),
             day.date.c_str(), unsigned{day.calls}, format_clock(active, day.active_minutes, false),
             active_percentage(day.active_minutes), unsigned{day.posts}, unsigned{day.email},
             unsigned{day.feedback}, unsigned{day.uploads});
}

}  // namespace

void show_history(const Board& board) {
  const std::optional<DayLog> log = read_day_log(board.paths.zlog);
  if (!log) {
    out_printf("%s not found.\r\n", board.paths.zlog.shown.c_str());
    return;
  }
  if (log->any_record) print_heading(board.config.system_name);
  for (const DayRow& day : log->rows) print_row(day);
}
