// ZLOG.DAT, read from a file by the past 30 days screen.
#include <string>

#include "bbsdata/board.h"
#include "fuzz/harness.h"
#include "screens/history.h"
#include "text/color.h"

namespace {

std::size_t count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  reset_door();
  write_scratch("ZLOG.DAT", in);
  Board board;
  board.config.system_name = "Fuzz BBS";
  board.paths = make_host_paths(scratch_dir());

  set_color_flag(1);
  show_history(board);
  std::string colored = strip_colors(take_output());
  set_color_flag(0);
  show_history(board);
  std::string plain = take_output();
  fuzz_check(strip_colors(plain) == colored, "without colour the text is the same");

  // Rows: the records whose date has two characters or more, at most 30;
  // a line end inside a date is shown as "??", never as a line of its own.
  std::size_t rows = 0;
  for (std::size_t off = 0; off + 21 <= size && rows < 30; off += 21) {
    std::string date(reinterpret_cast<const char*>(data + off), 9);
    date.resize(date.find('\0') == std::string::npos ? 9 : date.find('\0'));
    if (date.size() < 2) continue;
    ++rows;
  }
  if (size < 21) {
    fuzz_check(plain.empty(), "no whole record: nothing at all");
  } else {
    fuzz_check(count(plain, "Past 30 Days Activity") == 1, "the heading once there is a record");
    fuzz_check(count(plain, "\r\n") == 6 + rows, "one line per day shown");
  }
  return 0;
}
