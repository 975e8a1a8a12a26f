/*
 * Prints the current day's figures from the board's config and status, one labelled line each. The
 * text helpers fill a local buffer and also return its text, so one out_printf call can both
 * format and print a value. Labels are padded to 16 characters to line up the colons, also those
 * passed to print_window. The event, network and chat lines depend on a time that is not 0.
 */
#include "screens/today_stats.h"

#include "bbsdata/board.h"
#include "bbsdata/zlog.h"
#include "platform/output.h"
#include "text/clock_text.h"
#include "text/color.h"
#include "text/decimal.h"

namespace {

// The window lines: "LABEL: start and end", both clock times with am/pm.
void print_window(const char* label, uint16_t start, uint16_t end) {
  ColorBuffer label_color, time_color, and_color;
  ClockBuffer from, to;
  // The order of evaluation does not matter to time_color.data(): it gives only an address, and
  // the text is read after color_sequence has filled it. The two times need separate buffers
  // because one call prints both.
  out_printf("%s%s:%s %s %sand%s %s\r\n", color_sequence(11, label_color), label,
             color_sequence(15, time_color), format_clock(from, start, true),
             color_sequence(10, and_color), time_color.data(), format_clock(to, end, true));
}

}  // namespace

void show_today_stats(const Board& board) {
  const SystemConfig& c = board.config;
  const SystemStatus& s = board.status;
  ColorBuffer label, value, bright;
  color_sequence(11, label);
  color_sequence(10, value);

  out_printf("\r\n");
  out_printf("%s  -[ %s Statistics for %s ]-\r\n", color_sequence(14, bright),
             c.system_name.c_str(), s.today_date.c_str());
  out_printf("\r\n");
  TwoPlacesBuffer version, percentage;
  out_printf("%sWWIV version    :%s %s\r\n", label.data(), value.data(),
             shown_wwiv_version(board, version));
  ClockBuffer duration;
  out_printf("%sActive Today    :%s %s %s(%s%%)\r\n", label.data(), value.data(),
             format_clock(duration, s.active_minutes_today, false), color_sequence(15, bright),
             two_places(percentage, active_percentage(s.active_minutes_today)));
  // The braces widen each count to the unsigned that %u reads, and would not compile for a type
  // that could lose values.
  out_printf("%sMessages Today  :%s %u\r\n", label.data(), value.data(), unsigned{s.posts_today});
  out_printf("%sE-Mail Today    :%s %u\r\n", label.data(), value.data(), unsigned{s.email_today});
  out_printf("%sFeedback Today  :%s %u\r\n", label.data(), value.data(),
             unsigned{s.feedback_today});
  out_printf("%sUploads Today   :%s %u\r\n", label.data(), value.data(), unsigned{s.uploads_today});
  out_printf("%sCalls Today     :%s %u\r\n", label.data(), value.data(), unsigned{s.calls_today});
  out_printf("%sLast Date Active:%s %s\r\n", label.data(), value.data(),
             s.last_active_date.c_str());
  out_printf("%sGFiles Updated  :%s %s\r\n", label.data(), value.data(), s.gfiles_date.c_str());
  out_printf("%sCalls to Date   :%s %lu\r\n", label.data(), value.data(),
             static_cast<unsigned long>(s.total_calls));
  out_printf("%sTotal Users     :%s %u\r\n", label.data(), value.data(), unsigned{s.total_users});
  out_printf("%sMax. User Slots :%s %u\r\n", label.data(), value.data(), unsigned{c.max_users});
  if (c.event_time != 0) {
    ClockBuffer event;
    out_printf("%sExternal Event  :%s %s\r\n", label.data(), color_sequence(15, bright),
               format_clock(event, c.event_time, true));
  }
  // The end alone decides: a window from 0 to 360 is printed, one that ends at 0 is not.
  if (c.net_end != 0) print_window("Net Only Between", c.net_start, c.net_end);
  if (c.chat_end != 0) print_window("Chat Between    ", c.chat_start, c.chat_end);
  out_printf("\r\n");
}
