// USER.LST, scanned from a file by the top-ten screen and shown on its four
// pages; the scan over the file's bytes must rank exactly the same.
//
// Input: total_users (16 bits, little-endian), then USER.LST's bytes.
#include <cstring>
#include <string>

#include "bbsdata/board.h"
#include "bbsdata/user_list.h"
#include "fuzz/harness.h"
#include "platform/files.h"
#include "screens/top_ten.h"
#include "text/color.h"

namespace {

// Compares values, flags and label texts; strcmp stops at the terminator, so bytes left behind it
// in a label may differ.
bool same(const TopTenLists& a, const TopTenLists& b) {
  for (std::size_t l = 0; l < a.size(); ++l) {
    for (std::size_t i = 0; i < kTopTenPlaces; ++i) {
      const TopTenEntry& x = a[l].entries[i];
      const TopTenEntry& y = b[l].entries[i];
      if (x.entry_value != y.entry_value || x.has_user != y.has_user ||
          std::strcmp(x.entry_label.data(), y.entry_label.data()) != 0) {
        return false;
      }
    }
  }
  return true;
}

void check_lists(const TopTenLists& lists, std::size_t records) {
  for (const TopTenList& list : lists) {
    for (std::size_t i = 0; i < kTopTenPlaces; ++i) {
      const TopTenEntry& e = list.entries[i];
      // Comes first: strrchr and strlen below read up to the terminator, as does strcmp in same()
      // afterwards.
      fuzz_check(std::memchr(e.entry_label.data(), 0, e.entry_label.size()) != nullptr,
                 "a label ends within its 81 bytes");
      fuzz_check(e.entry_value >= 0, "no value of 0 or less enters a list");
      // The first place has none before it. As no value is negative, a list such as 9, 4, 0, 0 has
      // its empty places last.
      fuzz_check(i == 0 || list.entries[i - 1].entry_value >= e.entry_value,
                 "values never rise down a list");
      fuzz_check(e.has_user == (e.entry_value != 0), "a place is held exactly when it has a value");
      if (!e.has_user) {
        fuzz_check(e.entry_label.data() == kNobodyLabel, "empty places are nobody's");
      } else {
        // The label ends in " #N" for a record N of the file, unless cut.
        const char* hash = std::strrchr(e.entry_label.data(), '#');
        // A label of full length may have lost digits of its number, "#123" cut to "#12", so only
        // shorter ones are read.
        if (hash != nullptr && std::strlen(e.entry_label.data()) < kLabelMax) {
          long user = std::strtol(hash + 1, nullptr, 10);
          // Record 0 must not be ranked: with 5 records the numbers 1 to 4 pass, and 0 or 5 stops
          // the run.
          fuzz_check(user >= 1 && static_cast<std::size_t>(user) < records,
                     "a ranked user is a record of the file");
        }
      }
    }
  }
}

// Scripts the keys anew for each showing and returns just that showing's output, since take_output
// empties what it returns.
std::string screen(const Board& board, const char* keys) {
  script_keys(keys);
  fuzz_check(!show_top_ten(board), "the screen returns to the menu");
  return take_output();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  // Consumes the first two bytes, so the file holds the rest. The count is independent of the
  // number of records that follow and may be larger or smaller.
  uint16_t total_users = take_u16(in);
  reset_door();
  Board board;
  board.paths = make_host_paths(scratch_dir());
  board.status.total_users = total_users;
  std::string path = write_scratch("USER.LST", in);

  TopTenLists from_bytes;
  scan_user_bytes(in, total_users, from_bytes);
  check_lists(from_bytes, in.size() / kUserRecordSize);
  FilePtr f = open_file(path, "rb");
  fuzz_check(f != nullptr, "the user file opens");
  TopTenLists from_file;
  scan_users(f.get(), total_users, from_file);
  fuzz_check(same(from_bytes, from_file), "the scans of the file and of its bytes agree");

  set_color_flag(1);
  // The same four keys go to both showings, so that only the colours may differ.
  std::string colored = strip_colors(screen(board, "1234"));
  set_color_flag(0);
  std::string plain = screen(board, "1234");
  fuzz_check(strip_colors(plain) == colored, "without colour the text is the same");
  // The end of input at every page: the pages still finish.
  std::string ended = screen(board, "");
  std::size_t pages = 0;
  for (std::size_t at = ended.find("Hit a key to continue"); at != std::string::npos;
       at = ended.find("Hit a key to continue", at + 1)) {
    ++pages;
  }
  fuzz_check(pages >= 4, "four pages, also when no key comes");
  return 0;
}
