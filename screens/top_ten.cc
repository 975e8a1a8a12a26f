#include "screens/top_ten.h"

#include "bbsdata/board.h"
#include "platform/keys.h"
#include "platform/output.h"
#include "text/color.h"

namespace {

// A page shows lists 2p and 2p + 1 (kTopTenTitles), each title
// right-aligned in a field of its own width.
struct Page {
  int left_width;
  int right_width;
};
constexpr Page kPages[] = {{28, 39}, {28, 42}, {32, 38}, {34, 38}};

void print_page(std::size_t p, const TopTenList& left, const TopTenList& right) {
  const Page& page = kPages[p];
  const std::string_view left_title = kTopTenTitles[2 * p], right_title = kTopTenTitles[2 * p + 1];
  ColorBuffer header, label, value, prompt;
  out_printf("%s%*.*s%*.*s\r\n", color_sequence(2, header), page.left_width,
             static_cast<int>(left_title.size()), left_title.data(), page.right_width,
             static_cast<int>(right_title.size()), right_title.data());
  out_printf("\r\n");
  color_sequence(11, label);
  color_sequence(10, value);
  for (std::size_t i = 0; i < kTopTenPlaces; ++i) {
    const TopTenEntry& l = left.entries[i];
    const TopTenEntry& r = right.entries[i];
    out_printf("%s%-31s %s%7ld %s%-31s %s%7ld\r\n", label.data(), l.entry_label.data(),
               value.data(), static_cast<long>(l.entry_value), label.data(), r.entry_label.data(),
               value.data(), static_cast<long>(r.entry_value));
  }
  out_printf("\r\n");
  out_printf("%sHit a key to continue", color_sequence(6, prompt));
  // Any key will do, and so does the end of input: the pages still finish.
  read_key();
  out_printf("\r\n\r\n");
}

void print_top_ten_pages(const TopTenLists& lists) {
  for (std::size_t p = 0; p < std::size(kPages); ++p) {
    print_page(p, lists[2 * p], lists[2 * p + 1]);
  }
}

}  // namespace

std::optional<int> show_top_ten(const Board& board) {
  const HostFile& user_list = board.paths.user_list;
  FilePtr f = open_user_list(user_list.path);
  if (!f) {
    out_printf("%s not found.\r\n", user_list.shown.c_str());
    return 0;
  }
  TopTenLists lists;
  ColorBuffer color;
  out_printf("%sGathering/Tabulating data...please standby...", color_sequence(6, color));
  // Let the caller see the notice while a large file is read.
  out_flush();
  scan_users(f.get(), board.status.total_users, lists);
  // Closed before the pages wait for keys.
  f.reset();
  out_printf("%sdata tabulated\r\n\r\n", color_sequence(14, color));
  print_top_ten_pages(lists);
  return std::nullopt;
}
