// The door's spine: banner, greeting, invitation, menu loop and farewell.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/keys.h"
#include "vethrask_version.h"

struct DropInfo;
struct KeyTimeouts;

// Runs the whole door; returns the process exit status.
int run_door(int argc, char** argv);

// The host's limits on a caller's key waits: wwiv.ini's idle time (the
// sysop's own when the drop file says the caller is the sysop), the beep a
// minute before it but at least 10 seconds after a key, and the end of the
// time the caller has left, counted from started_ms.
KeyWaitLimits key_wait_limits(const DropInfo& drop, const KeyTimeouts& timeouts,
                              int64_t started_ms);

// Whether the first argument asks for one of the sysop's own runs (--check,
// --html, --json, --help, --version), whose messages go to standard error.
inline bool is_sysop_option(std::string_view option) {
  return option == "--check" || option == "--html" || option == "--json" || option == "--history" ||
         option == "--help" || option == "--version";
}

// Pads text on the left so that it is centred in width columns, never making
// it longer than kBannerMax characters. Returns text.
inline constexpr std::size_t kBannerMax = 82;
char* center_text(char* text, int width);

// The three banner lines, each centred in screen_width (the drop file's).
void print_banner(int screen_width);

// Asks a Y/N question answered by one key: true for Y; N, Enter, end of
// input or a hang-up count as No.
bool ask_yes_no(const char* prompt);

// Folds a key for comparison with letters: 91..127 lowered by 32.
int fold_key(int key);
