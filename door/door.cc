#include "door/door.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "bbsdata/host_paths.h"
#include "bbsdata/networks.h"
#include "bbsdata/system_data.h"
#include "console/console.h"
#include "console/keys.h"
#include "console/output.h"
#include "door/activity_log.h"
#include "door/check.h"
#include "door/drop_file.h"
#include "screens/greeting.h"
#include "screens/history.h"
#include "screens/network_stats.h"
#include "screens/screen.h"
#include "screens/today_stats.h"
#include "screens/top_ten.h"
#include "text/color.h"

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

void print_banner() {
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
    out_printf("%s%s\r\n", color_sequence(line.color, color),
               center_text(buffer, drop_info.screen_width));
  }
}

namespace {

void print_menu() {
  ColorBuffer frame, digit;
  color_sequence(2, frame);
  color_sequence(15, digit);
  out_printf("\r\n");
  out_printf("%s[%s1%s] Today's Statistics\r\n", frame.data(), digit.data(), frame.data());
  out_printf("%s[%s2%s] Past 30 Day's Statistics\r\n", frame.data(), digit.data(), frame.data());
  out_printf("%s[%s3%s] Top Ten Users Statistics\r\n", frame.data(), digit.data(), frame.data());
  if (current_node != 0) {
    out_printf("%s[%s4%s] Network Statistics\r\n", frame.data(), digit.data(), frame.data());
  }
}

// Reads menu keys until one is accepted. End of input reads as Q, so a
// caller who hangs up ends the run the normal way.
int read_menu_choice() {
  ColorBuffer color;
  for (;;) {
    out_printf(current_node != 0 ? "%sWhich option [1-4,Q]: " : "%sWhich option [1-3,Q]: ",
               color_sequence(13, color));
    int key = read_key();
    out_printf("\r\n");
    if (key == kNoKey) return 'Q';
    key = fold_key(key);
    if (std::strchr("1234Q?", key) != nullptr && key != 0) return key;
  }
}

// Runs the menu until Q; returns kKeepRunning, or the exit status a screen
// ended the run with.
int run_menu(const HostPaths& paths) {
  const std::string& log = paths.sysop_log;
  int menu_key = '?';
  for (;;) {
    if (menu_key == '?') print_menu();
    out_printf("\r\n");
    menu_key = read_menu_choice();
    int result = kKeepRunning;
    switch (menu_key) {
      case '1':
        log_activity(log, "   \x03" "1Vethrask\x03" "2: \x03" "5viewed Today's Statistics");
        show_today_stats();
        break;
      case '2':
        log_activity(log, "   \x03" "1Vethrask\x03" "2: \x03" "5viewed Past 30 Days Statistics");
        show_history(paths.zlog);
        break;
      case '3':
        log_activity(log, "   \x03" "1Vethrask\x03" "2: \x03" "5viewed Top Ten Statistics");
        result = show_top_ten(paths.user_list);
        break;
      case '4':
        if (current_node != 0) {
          log_activity(log, "   \x03" "1Vethrask\x03" "2: \x03" "5viewed Network Statistics");
          result = show_network_stats();
        }
        break;
      case 'Q':
        return kKeepRunning;
      default:
        break;
    }
    if (result != kKeepRunning) return result;
  }
}

int end_early(int status) {
  out_flush();
  console_close();
  return status;
}

}  // namespace

int run_door(int argc, char** argv) {
  // The sysop's own options; every other argument list is a caller's run.
  const std::string_view option = argc >= 2 && argv[1] != nullptr ? argv[1] : "";
  const char* program = argc > 0 && argv[0] ? argv[0] : "vethrask";
  if (option == "--check") {
    if (argc > 3) return print_check_usage(program);
    return run_check(argc == 3 ? argv[2] : nullptr);
  }
  if (argc == 2 && option == "--help") return print_help(program);
  if (argc == 2 && option == "--version") return print_version();
  if (argc != 2) {
    out_printf("Useage: %s [path to BBS drop file]\n", argc > 0 && argv[0] ? argv[0] : "vethrask");
    return end_early(1);
  }
  if (read_drop_file(argv[1]) == -1) {
    out_printf("Can't open %s\n", argv[1]);
    return end_early(1);
  }
  console_open();
  print_banner();
  // Every host file's path, resolved once; the screens are handed theirs.
  HostPaths paths = make_host_paths(drop_info);
  if (!load_system_data(paths)) return end_early(0);
  show_greeting();
  if (ask_yes_no("Would you care to view any of the extended information screens? ")) {
    int result = run_menu(paths);
    if (result != kKeepRunning) return end_early(result);
  }
  ColorBuffer blink, normal;
  out_printf("%sThank you for using Vethrask %s...%s\r\n", color_sequence(137, blink), kVersion,
             color_sequence(7, normal));
  out_flush();
  log_activity(paths.sysop_log, "");
  return end_early(0);
}
