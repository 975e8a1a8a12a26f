/*
 * Greets a caller on entry. show_greeting takes the local time and a number drawn from the clock
 * and hands both to show_greeting_for, whose text depends only on its arguments, so a given
 * greeting can be repeated. Up to 50 calls today bring an entrance message, the time of day and
 * the caller's place; beyond that a short welcome replaces them. The count of all calls closes
 * both forms.
 */
#include "screens/greeting.h"

#include "bbsdata/board.h"
#include "platform/clock.h"
#include "platform/output.h"
#include "text/clock_text.h"
#include "text/color.h"

namespace {

// Draws one value 0..32767 from a generator seeded with seed; the same on
// every platform, so a pinned clock gives the same message everywhere.
unsigned draw_random(int64_t seed) {
  // The C library's reference generator, one step from the seed.
  uint32_t next = static_cast<uint32_t>(seed);
  // Unsigned arithmetic wraps at 32 bits, which the generator relies on. Seed 1 gives 1103527590;
  // divided by 65536 that is 16838, the draw returned.
  next = next * 1103515245u + 12345u;
  return (next / 65536u) % 32768u;
}

}  // namespace

const char* ordinal_suffix(unsigned long x) {
  // The last two digits decide 11 to 13, the last one the rest: 111 leaves 11 and gets "th", 121
  // leaves 21 and gets "st". Zero gets "th".
  unsigned long hundreds = x % 100;
  if (hundreds == 11 || hundreds == 12 || hundreds == 13) return "th";
  switch (x % 10) {
    case 1:
      return "st";
    case 2:
      return "nd";
    case 3:
      return "rd";
    default:
      return "th";
  }
}

namespace {

// Expects n from 1 to 15; 15 has no case of its own and takes the default, as would any number out
// of range. Where a line returns to its first color, a.data() supplies only the buffer's address,
// so the order in which the arguments are evaluated does not matter: color_sequence has filled the
// buffer before out_printf reads it.
void print_entrance_message(int n, const std::string& system_name) {
  ColorBuffer a, b, c;
  const char* name = system_name.c_str();
  switch (n) {
    case 1:
      out_printf("%sAn %sunseen%s force opens the portal with a creek as you approach...\r\n",
                 color_sequence(2, a), color_sequence(10, b), a.data());
      break;
    case 2:
      out_printf("%sFear rushes through your body as you enter %s%s%s...\r\n", color_sequence(6, a),
                 color_sequence(14, b), name, a.data());
      break;
    case 3:
      out_printf("%sHuman skeletal remains are strewn about the entrance to %s%s%s...\r\n",
                 color_sequence(5, a), color_sequence(13, b), name, a.data());
      break;
    case 4:
      out_printf("%sUnspeakable %sHORRORS%s await you within the confines of %s%s.\r\n",
                 color_sequence(11, a), color_sequence(129, b), a.data(), color_sequence(14, c),
                 name);
      break;
    case 5:
      out_printf("%sThe entrance to %s seems to radiate with %sevil!\r\n", color_sequence(10, a),
                 name, color_sequence(129, b));
      break;
    case 6:
      out_printf("%sThe entrance to %s is dark and dank....\r\n", color_sequence(13, a), name);
      break;
    case 7:
      out_printf("%sA Darkness %sradiates%s from the entrance to %s...\r\n", color_sequence(4, a),
                 color_sequence(14, b), a.data(), name);
      break;
    case 8:
      out_printf("%sAs you enter %s you see another adventurer ... %sDEAD!\r\n",
                 color_sequence(2, a), name, color_sequence(129, b));
      break;
    case 9:
      out_printf("%sYou are led by two men in black robes down to %s!\r\n", color_sequence(6, a),
                 name);
      break;
    case 10:
      out_printf("%sThe presence of a %spowerful%s entity can be felt everywhere within %s...\r\n",
                 color_sequence(3, a), color_sequence(11, b), a.data(), name);
      break;
    case 11:
      out_printf("%sFrom deep within %s a loud, torturous scream is heard!\r\n",
                 color_sequence(1, a), name);
      break;
    case 12:
      out_printf("%sYou find your way down deep into %s...\r\n", color_sequence(11, a), name);
      break;
    case 13:
      out_printf("%sYou are greeted by horrible laughter upon entering %s...\r\n",
                 color_sequence(10, a), name);
      break;
    case 14:
      out_printf("%sA loud scream eminates from within %s...\r\n", color_sequence(9, a), name);
      break;
    default:
      out_printf("%sThe fog lifts revealing the entrance to %s%s%s...\r\n", color_sequence(12, a),
                 color_sequence(11, b), name, a.data());
      break;
  }
}

}  // namespace

void show_greeting_for(const Board& board, const std::string& user_name, unsigned draw, int hour,
                       int minute) {
  // Scales the draw to 1..15. Multiplying comes before dividing, since the division alone would
  // always give 0. A draw of 16838 makes 252570 / 32768 = 7, so message 8; the highest, 32767,
  // makes 14, so message 15.
  int n = static_cast<int>((draw % 32768u) * 15u / 32768u) + 1;
  ColorBuffer a, b, c;
  out_printf("\r\n");
  uint16_t calls_today = board.status.calls_today;
  if (calls_today <= 50) {
    print_entrance_message(n, board.config.system_name);
    out_printf("\r\n");
    // Midnight to 11:59 is morning, 12:00 to 16:59 afternoon, and everything from 17:00 evening.
    const char* greeting = hour < 12   ? "Good morning, "
                           : hour < 17 ? "Good afternoon, "
                                       : "Good evening, ";
    ClockBuffer clock;
    // The clock text is made from minutes since midnight: 13:05 becomes 785. The day's last minute
    // is 1439, well within uint16_t.
    out_printf("%s%s%s, it's %s.\r\n", color_sequence(10, a), greeting, user_name.c_str(),
               format_clock(clock, static_cast<uint16_t>(hour * 60 + minute), true));
    // A count of 0 is greeted as the first caller too.
    if (calls_today <= 1) {
      out_printf("%sYou are the %s1st%s to dare enter today!\r\n", color_sequence(6, a),
                 color_sequence(9, b), a.data());
    } else {
      out_printf("%sYou are the %s%u%s%s caller today.\r\n", color_sequence(11, a),
                 color_sequence(14, b), static_cast<unsigned>(calls_today),
                 ordinal_suffix(calls_today), a.data());
    }
  } else {
    out_printf("%sWelcome to %s!\r\n", color_sequence(14, a), board.config.system_name.c_str());
    out_printf("%s%s is overcome... More than 50 adventurers have visited here today!\r\n",
               color_sequence(11, a), board.config.sysop_name.c_str());
  }
  unsigned long total = board.status.total_calls;
  // Buffer a is filled again here, so the color restored after the suffix is this line's and not
  // the one left by the branch above.
  out_printf("%sYou are the %s%lu%s%s person to visit to date.\r\n", color_sequence(10, a),
             color_sequence(15, c), total, ordinal_suffix(total), a.data());
  out_printf("\r\n");
}

void show_greeting(const Board& board, const std::string& user_name) {
  LocalClock now = clock_local();
  show_greeting_for(board, user_name, draw_random(clock_now()), now.hour, now.minute);
}
