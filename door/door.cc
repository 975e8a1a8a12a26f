#include "door/door.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "bbsdata/board.h"
#include "bbsdata/file_io.h"
#include "bbsdata/host_paths.h"
#include "bbsdata/wwiv_ini.h"
#include "door/activity_log.h"
#include "door/caller_line.h"
#include "door/check.h"
#include "door/cli_text.h"
#include "door/drop_file.h"
#include "platform/console.h"
#include "platform/keys.h"
#include "platform/output.h"
#include "screens/greeting.h"
#include "screens/history.h"
#include "screens/network_stats.h"
#include "screens/today_stats.h"
#include "screens/top_ten.h"
#include "text/color.h"
#include "text/shown_text.h"
#include "web/export.h"

int fold_key(int key) { return key >= 91 && key <= 127 ? key - 32 : key; }

char* center_text(char* text, int width) {
  std::size_t n = std::strlen(text);
  if (width <= 0 || n >= static_cast<std::size_t>(width)) return text;
  std::size_t pad = (static_cast<std::size_t>(width) - n) / 2;
  // Never past the banner's 82 columns; the text itself is never cut.
  if (n >= kBannerMax) return text;
  if (pad > kBannerMax - n) pad = kBannerMax - n;
  if (pad == 0) return text;
  std::memmove(text + pad, text, n + 1);
  std::memset(text, ' ', pad);
  return text;
}

bool ask_yes_no(const char* prompt) {
  ColorBuffer color;
  for (;;) {
    out_printf("%s%s", color_sequence(2, color), prompt);
    int key = read_key();
    if (key == kNoKey) {
      // The caller is gone: close the line and answer No.
      out_printf("\r\n");
      return false;
    }
    key = fold_key(key);
    if (key == 'Y') {
      out_printf("\bYes\r\n");
      return true;
    }
    if (key == 'N') {
      out_printf("\bNo\r\n");
      return false;
    }
    out_printf("\r\n");
    if (key == '\r') return false;
  }
}

void print_banner(int screen_width) {
  struct BannerLine {
    unsigned color;
    const char* text;
  };
  char title[32];
  std::snprintf(title, sizeof title, "WWIV Vethrask %s", kVersion);
  const BannerLine lines[] = {
      {15, title},
      {14, "Caller & network statistics for WWIV boards"},
      {14, "Free software - share it with every sysop you know"},
  };
  for (const BannerLine& line : lines) {
    char buffer[kBannerMax + 1];
    std::snprintf(buffer, sizeof buffer, "%s", line.text);
    ColorBuffer color;
    out_printf("%s%s\r\n", color_sequence(line.color, color), center_text(buffer, screen_width));
  }
}

namespace {

// What a menu item's screen tells the loop: nothing, or the exit status
// that ends the run at once (no farewell).
using ScreenResult = std::optional<int>;

// What a screen of the menu is given.
struct MenuRun {
  const Board& board;
};

struct MenuItem {
  const char* title;
  const char* log_text;  // the sysop log's entry for the screen
  ScreenResult (*show)(const MenuRun& run);
  char key;
  bool needs_node;  // offered only while the selected network has a node
};

// A screen that never ends the run, as a menu item calls it.
template <void (*Show)(const Board&)>
ScreenResult goes_on(const MenuRun& run) {
  Show(run.board);
  return std::nullopt;
}

constexpr MenuItem kMenu[] = {
    {"Today's Statistics",
     "   \x03"
     "1Vethrask\x03"
     "2: \x03"
     "5viewed Today's Statistics",
     goes_on<show_today_stats>, '1', false},
    {"Past 30 Day's Statistics",
     "   \x03"
     "1Vethrask\x03"
     "2: \x03"
     "5viewed Past 30 Days Statistics",
     goes_on<show_history>, '2', false},
    {"Top Ten Users Statistics",
     "   \x03"
     "1Vethrask\x03"
     "2: \x03"
     "5viewed Top Ten Statistics",
     [](const MenuRun& run) { return show_top_ten(run.board); }, '3', false},
    {"Network Statistics",
     "   \x03"
     "1Vethrask\x03"
     "2: \x03"
     "5viewed Network Statistics",
     goes_on<show_network_stats>, '4', true},
};

void print_menu(bool have_node) {
  ColorBuffer frame, digit;
  color_sequence(2, frame);
  color_sequence(15, digit);
  out_printf("\r\n");
  for (const MenuItem& item : kMenu) {
    if (item.needs_node && !have_node) continue;
    out_printf("%s[%s%c%s] %s\r\n", frame.data(), digit.data(), item.key, frame.data(), item.title);
  }
}

// Whether key is a menu item's, offered or not, or Q (quit) or ? (the menu
// again).
bool is_menu_key(int key) {
  if (key == 'Q' || key == '?') return true;
  for (const MenuItem& item : kMenu) {
    if (key == item.key) return true;
  }
  return false;
}

// Reads menu keys until one is accepted. End of input reads as Q, so a
// caller who hangs up ends the run the normal way.
int read_menu_choice(bool have_node) {
  char last = '1';  // the prompt names the offered items' range
  for (const MenuItem& item : kMenu) {
    if (have_node || !item.needs_node) last = item.key;
  }
  ColorBuffer color;
  for (;;) {
    out_printf("%sWhich option [1-%c,Q]: ", color_sequence(13, color), last);
    int key = read_key();
    out_printf("\r\n");
    if (key == kNoKey) return 'Q';
    key = fold_key(key);
    if (is_menu_key(key)) return key;
  }
}

// The node number of the selected network: the first network's at start,
// the last one's after the network screen, which walks them all and leaves
// the last selected. 0 (no item 4) while the BBS runs no network.
uint16_t selected_node(const Board& board, bool after_network_screen) {
  if (board.networks.empty()) return 0;
  return (after_network_screen ? board.networks.back() : board.networks.front()).node_number;
}

// Runs the menu until Q; returns the exit status a screen ended the run
// with, if one did.
ScreenResult run_menu(const Board& board, const ActivityLog& log) {
  const MenuRun run{board};
  uint16_t node = selected_node(board, false);
  int menu_key = '?';
  for (;;) {
    if (menu_key == '?') print_menu(node != 0);
    out_printf("\r\n");
    menu_key = read_menu_choice(node != 0);
    if (menu_key == 'Q') return std::nullopt;
    for (const MenuItem& item : kMenu) {
      if (item.key != menu_key || (item.needs_node && node == 0)) continue;
      log_activity(log, item.log_text);
      ScreenResult result = item.show(run);
      if (item.needs_node) node = selected_node(board, true);
      if (result) return result;
      // The caller's time is checked once the screen is whole, never
      // halfway through it.
      if (key_limit_reached()) return std::nullopt;
    }
  }
}

// wwiv.ini's idle limits, as the instance running the chain has them: WWIV
// names it, and its section wins.
KeyTimeouts host_key_timeouts() {
  const char* instance = std::getenv("WWIV_INSTANCE");
  return read_key_timeouts(find_host_file("", "WWIV.INI").path,
                           instance != nullptr ? instance : "");
}

// A limit ends the run as a hang-up does, with the host's own words first.
void say_limit_reached(KeyWaitOutcome why) {
  out_printf("%s", why == KeyWaitOutcome::idle ? "\r\nCall back later when you are there.\r\n"
                                               : "\r\nTime expired.\r\n");
  out_close();
  // As the host's own rule does; on a terminal the host keeps the caller.
  console_hang_up_caller();
}

// The sysop log's entry for a call that a limit ended; nullptr for none.
const char* limit_log_entry(KeyWaitOutcome why) {
  switch (why) {
    case KeyWaitOutcome::idle:
      return "   \x03"
             "1Vethrask\x03"
             "2: \x03"
             "5idle limit ended the call";
    case KeyWaitOutcome::time_up:
      return "   \x03"
             "1Vethrask\x03"
             "2: \x03"
             "5time limit ended the call";
    case KeyWaitOutcome::wait:
    case KeyWaitOutcome::beep:
      break;
  }
  return nullptr;
}

int end_early(int status) {
  out_flush();
  console_close();
  return status;
}

}  // namespace

KeyWaitLimits key_wait_limits(const DropInfo& drop, const KeyTimeouts& timeouts,
                              int64_t started_ms) {
  KeyWaitLimits limits;
  limits.idle_ms =
      int64_t{1000} * (drop.sysop_flag == 1 ? timeouts.sysop_seconds : timeouts.user_seconds);
  // A minute before the end, but never sooner than 10 seconds after a key.
  limits.beep_ms = std::max<int64_t>(limits.idle_ms - 60000, 10000);
  if (drop.seconds_left > 0) {
    // Whole milliseconds, the fraction dropped: closer than any wait.
    limits.ends_at_ms = started_ms + static_cast<int64_t>(drop.seconds_left * 1000.0);
  }
  return limits;
}

int run_door(int argc, char** argv) {
  const int64_t started_ms = platform_monotonic_ms();
  // The sysop's own options; every other argument list is a caller's run.
  const std::string_view option = argc >= 2 && argv[1] != nullptr ? argv[1] : "";
  const char* program = argc > 0 && argv[0] ? argv[0] : "vethrask";
  // The sysop's runs keep standard output for their results; every
  // message of theirs goes to standard error.
  if (is_sysop_option(option)) set_sysop_messages(true);
  if (option == "--check") {
    if (argc > 3) return print_check_usage(program);
    return run_check(argc == 3 ? argv[2] : nullptr);
  }
  if (option == "--html" || option == "--json" || option == "--history") {
    // The export's target and, beside it in either order, the archive.
    const auto is_export = [](std::string_view o) { return o == "--html" || o == "--json"; };
    int format_at = 1;
    const char* history = nullptr;
    if (argc == 5 && option == "--history" && is_export(argv[3])) {
      format_at = 3;
      history = argv[2];
    } else if (argc == 5 && is_export(option) && std::string_view(argv[3]) == "--history") {
      history = argv[4];
    } else if (argc != 3 || !is_export(option)) {
      return print_export_usage(program);
    }
    const std::string_view format = argv[format_at];
    return run_export(format == "--html" ? ExportFormat::html : ExportFormat::json,
                      argv[format_at + 1], history);
  }
  if (argc == 2 && option == "--help") return print_help(program);
  if (argc == 2 && option == "--version") return print_version();
  if (argc != 2) {
    out_printf("Useage: %s [path to BBS drop file]\n", program);
    return end_early(1);
  }
  const DropPaths paths = drop_file_paths(argv[1]);
  const std::optional<int64_t> handle = read_door32_handle(paths.door32);
  // Before anything else is opened: only the caller's connection is kept.
  console_close_inherited(handle.value_or(-1));
  // The connection door32.sys names (a DOOR32 chain), unless standard input
  // is a STDIO chain's; else the streams as they are (a pipe, a file: tests,
  // a sysop trying the door by hand).
  if (choose_caller_line(caller_line_facts(handle)).mode == CallerLineMode::socket) {
    console_use_socket(*handle);
  }
  // Named door32.sys, the door says which of the two files it lacks.
  const bool door32_missing = paths.door32_given && !path_exists(paths.door32);
  const std::optional<DropInfo> drop = door32_missing ? std::nullopt : read_drop_file(paths.chain);
  if (!drop) {
    // The name is the chain's, from the BBS's files: shown, never obeyed.
    out_printf("Can't open %s\n", shown_text(door32_missing ? paths.door32 : paths.chain).c_str());
    return end_early(1);
  }
  set_color_flag(drop->ansi_flag);
  const ActivityLog log = make_activity_log(*drop);
  console_open();
  set_key_wait_limits(key_wait_limits(*drop, host_key_timeouts(), started_ms), say_limit_reached);
  print_banner(drop->screen_width);
  Board board;
  std::string missing;
  if (!load_system_data(drop->data_dir, board, &missing)) {
    out_printf("%s!  Program Aborted!\r\n", missing.c_str());
    return end_early(0);
  }
  show_greeting(board, drop->user_name);
  if (ask_yes_no("Would you care to view any of the extended information screens? ")) {
    if (ScreenResult result = run_menu(board, log)) return end_early(*result);
  }
  ColorBuffer blink, normal;
  out_printf("%sThank you for using Vethrask %s...%s\r\n", color_sequence(137, blink), kVersion,
             color_sequence(7, normal));
  out_flush();
  // A limit that ended the call says so before the closing entry.
  if (const char* why = limit_log_entry(key_limit_end())) log_activity(log, why);
  log_activity(log, "");
  return end_early(0);
}
