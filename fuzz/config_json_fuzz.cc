// config.json, read as the door does on a board without CONFIG.DAT, and
// shown on the greeting and today's screen.
//
// Input: the bytes of config.json.
#include <unistd.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "bbsdata/board.h"
#include "fuzz/harness.h"
#include "screens/greeting.h"
#include "screens/today_stats.h"
#include "text/color.h"

namespace {

// Searches raw bytes, so a NUL in the input does not end the search.
bool contains(Input in, std::string_view word) {
  return std::search(in.begin(), in.end(), word.begin(), word.end()) != in.end();
}

// A member's name can only come from the text: with no trace of it there
// (nor of an escape that could spell it), its field must stay empty.
bool may_name(Input in, std::string_view key) { return contains(in, key) || contains(in, "\\u"); }

// Everything that varies comes from board and draw, so two calls with the same pair can differ
// only through state set outside, such as the colour flag.
std::string screens(const Board& board, unsigned draw) {
  // A draw of 100 passes 100, 4 and 40.
  show_greeting_for(board, "", draw % 32768u, static_cast<int>(draw % 24),
                    static_cast<int>(draw % 60));
  show_today_stats(board);
  return take_output();
}

}  // namespace

// libFuzzer calls this once, before the first input, so the change of folder holds for every run.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // config.json is read from the current directory.
  return chdir(scratch_dir().c_str());
}

// Loads the input through a scratch board and decodes the same bytes directly from memory, then
// holds the two results against each other before drawing the screens with and without colour.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  reset_door();
  set_color_flag(1);
  // On a case-sensitive file system these are two different files, so both names are removed
  // before the load.
  remove_scratch("CONFIG.DAT");
  remove_scratch("config.dat");
  write_scratch("config.json", in);
  const uint8_t status[151] = {'0', '1', '/', '0', '2', '/', '2', '7'};
  write_scratch("STATUS.DAT", status);
  Board board;
  std::string err;
  fuzz_check(load_system_data(scratch_dir(), board, &err),
             "config.json and STATUS.DAT exist, so loading goes on");
  const SystemConfig& system_config = board.config;

  const std::string_view text(reinterpret_cast<const char*>(data), size);
  SystemConfig decoded;
  std::string why;
  const bool parsed = decode_config_json(text, &decoded, &why);
  fuzz_check(parsed == why.empty(), "a refusal, and only a refusal, says why");
  // This runs after a refusal as well: whatever a failed decode leaves in its result, the loaded
  // board must hold the same.
  fuzz_check(system_config.system_name == decoded.system_name &&
                 system_config.sysop_name == decoded.sysop_name &&
                 system_config.cfg_data_dir == decoded.cfg_data_dir &&
                 system_config.max_users == decoded.max_users &&
                 system_config.chat_start == decoded.chat_start &&
                 system_config.chat_end == decoded.chat_end,
             "config.json read and decoded agree");
  fuzz_check(system_config.cfg_node_number == 0 && system_config.event_time == 0 &&
                 system_config.net_start == 0 && system_config.net_end == 0,
             "what config.json does not hold stays 0");
  for (const std::string* t :
       {&system_config.cfg_data_dir, &system_config.system_name, &system_config.sysop_name}) {
    fuzz_check(t->find('\0') == std::string::npos && t->size() <= size,
               "a text is a C text of the file");
  }
  if (!may_name(in, "config")) {
    fuzz_check(system_config.system_name.empty() && system_config.max_users == 0,
               "without a \"config\" object nothing is read");
  }
  if (!may_name(in, "systemname"))
    fuzz_check(system_config.system_name.empty(), "no systemname, no name");
  if (!may_name(in, "maxusers")) fuzz_check(system_config.max_users == 0, "no maxusers, no count");
  fuzz_check(board.networks.empty(), "no network table while the BBS runs none");

  // Depends on the input's length alone, so replaying an input repeats its draw; size 2 wraps to
  // 1013904226.
  const unsigned draw = static_cast<unsigned>(size * 2654435761u);
  std::string colored = strip_colors(screens(board, draw));
  // The coloured pass must be finished before the flag drops; reusing draw leaves colour as the
  // only difference.
  set_color_flag(0);
  fuzz_check(strip_colors(screens(board, draw)) == colored, "without colour the text is the same");
  return 0;
}
