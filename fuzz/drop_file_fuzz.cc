// The drop file: read from a file as the door does, decoded, and shown in
// the banner, the greeting and the sysop log.
#include <cstring>

#include "bbsdata/board.h"
#include "door/activity_log.h"
#include "door/door.h"
#include "door/drop_file.h"
#include "fuzz/harness.h"
#include "screens/greeting.h"
#include "text/color.h"

namespace {

// Compares field by field, so a field added to DropInfo goes unchecked until it is added here too.
bool same(const DropInfo& a, const DropInfo& b) {
  return a.user_name == b.user_name && a.screen_width == b.screen_width &&
         a.cosysop_flag == b.cosysop_flag && a.ansi_flag == b.ansi_flag &&
         a.remote_flag == b.remote_flag && a.gfiles_dir == b.gfiles_dir &&
         a.data_dir == b.data_dir && a.log_path == b.log_path;
}

// A text taken from one line: no line end and no terminator inside it.
bool clean_line(const std::string& text) {
  // The explicit length 3 keeps the NUL in the search set; built from the bare literal, the string
  // would end before it.
  return text.size() <= kDropFileMaxBytes &&
         text.find_first_of(std::string("\r\n\0", 3)) == std::string::npos;
}

// The same draw gives the same arguments on each call, so two runs can be compared as text.
std::string screens(const Board& board, const DropInfo& drop, unsigned draw) {
  print_banner(drop.screen_width);
  show_greeting_for(board, drop.user_name, draw % 32768u, static_cast<int>(draw % 24),
                    static_cast<int>(draw % 60));
  return take_output();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  // The fuzzer runs many inputs in one process, so door state left by the previous one is cleared
  // first.
  reset_door();
  DropInfo decoded = parse_drop_file(in);
  std::string path = write_scratch("CHAIN.TXT", in);
  const std::optional<DropInfo> read = read_drop_file(path);
  fuzz_check(read.has_value(), "a drop file that exists is read");
  DropInfo drop = *read;
  fuzz_check(same(drop, decoded), "the file read and its bytes decoded agree");
  set_color_flag(drop.ansi_flag);
  for (const std::string* text :
       {&drop.user_name, &drop.gfiles_dir, &drop.data_dir, &drop.log_path}) {
    // The log path is told apart by its address and is exempt, as it holds the gfiles directory
    // plus more.
    fuzz_check(clean_line(*text) || text == &drop.log_path, "a text holds one line");
  }
  // A log path shorter than the directory compares unequal here rather than throwing.
  fuzz_check(drop.log_path.compare(0, drop.gfiles_dir.size(), drop.gfiles_dir) == 0,
             "the log path begins with the gfiles directory");

  Board board;
  board.config.system_name = "Fuzz BBS";
  board.config.sysop_name = "Sysop";
  // Ranges over 0 to 59, so inputs fall on both sides of the limit of 50 tested below.
  board.status.calls_today = static_cast<uint16_t>(size % 60);
  board.status.total_calls = static_cast<uint32_t>(size);
  // Depends on the size alone, so a replay draws the same. Size 1 gives 2654435761, which
  // screens() reduces to 31153, 1 and 1.
  const unsigned draw = static_cast<unsigned>(size * 2654435761u);
  std::string shown = screens(board, drop, draw);
  // The banner: three lines, none wider than 82 columns whatever the width.
  std::string plain = strip_colors(shown);
  std::size_t start = 0;
  for (int line = 0; line < 3; ++line) {
    std::size_t end = plain.find("\r\n", start);
    fuzz_check(end != std::string::npos, "the banner has three lines");
    fuzz_check(end - start <= kBannerMax, "a banner line fits 82 columns");
    start = end + 2;
  }
  if (board.status.calls_today <= 50) {
    // An empty name is found at position 0 and passes.
    fuzz_check(shown.find(drop.user_name) != std::string::npos, "the greeting names the caller");
  }
  // With the flag at 0 the first run was already without colour, so a second would prove nothing.
  if (drop.ansi_flag != 0) {
    set_color_flag(0);
    fuzz_check(strip_colors(screens(board, drop, draw)) == plain,
               "without colour the text is the same");
  }

  // The log entry goes to a file of this harness, never to the path read.
  drop.log_path = scratch_dir() + "SYSOP.LOG";
  // An entry left by an earlier input would otherwise be read as this one's when nothing is
  // logged.
  remove_scratch("SYSOP.LOG");
  log_activity(make_activity_log(drop), "entry");
  std::string log;
  if (std::FILE* f = std::fopen(drop.log_path.c_str(), "rb")) {
    // The expected entry is 7 bytes, so 16 leave room for surplus text to show up as a mismatch.
    char buf[16];
    log.assign(buf, std::fread(buf, 1, sizeof buf, f));
    std::fclose(f);
  }
  // Only a nonzero cosysop flag with a zero remote flag suppresses the entry; flags 1 and 1 still
  // log.
  bool logging = !(drop.cosysop_flag != 0 && drop.remote_flag == 0);
  fuzz_check(log == (logging ? "\r\nentry" : ""), "the log entry follows the two flags");
  return 0;
}
