#include "bbsdata/user_list.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <new>

#include "bbsdata/file_io.h"
#include "bbsdata/record_bytes.h"
#include "text/shown_text.h"

namespace {

// The fields of a user record that the lists rank by.
//   0 name (NUL-terminated)   576 flags, bit 0: inactive
//   694 posts   696/698/722 the three e-mail counts   714 files up   716 files down
//   720 calls   788 KB up (i32)   792 KB down (i32)   876 seconds on line (f32)
constexpr std::size_t kInactiveFlags = 576;
constexpr std::size_t kPostCount = 694;
constexpr std::size_t kMailCount1 = 696;
constexpr std::size_t kMailCount2 = 698;
constexpr std::size_t kUploadFiles = 714;
constexpr std::size_t kDownloadFiles = 716;
constexpr std::size_t kCallCount = 720;
constexpr std::size_t kMailCount3 = 722;
constexpr std::size_t kUploadKb = 788;
constexpr std::size_t kDownloadKb = 792;
constexpr std::size_t kTimeOnline = 876;

// USER.LST arrives in blocks of whole records, read straight into the
// scan's buffer and ranked in place: few system calls, no second copy, and
// memory that stays the same however long the file is (64 MiB at most).
constexpr std::size_t kReadBlockSize = 128 * kUserRecordSize;

// Takes the records of USER.LST in file order, record 0 first.
struct UserScan {
  TopTenLists& lists;
  uint16_t total_users;
  int64_t position = 0;  // index of the next record: its user number
  uint32_t active = 0;

  // Ranks one record; false once the scan is over (more active users taken
  // than total_users), so no further record need be read.
  bool take(std::span<const uint8_t, kUserRecordSize> record) {
    if (position > 0 && rank_user(lists, record, position)) ++active;  // 0 holds no user
    ++position;
    return active <= total_users;
  }

  // Ranks the whole records of a block; false once the scan is over. A
  // partial record at the block's end is never ranked.
  bool take_block(std::span<const uint8_t> block) {
    for (std::size_t off = 0; block.size() - off >= kUserRecordSize; off += kUserRecordSize) {
      if (!take(block.subspan(off).first<kUserRecordSize>())) return false;
    }
    return true;
  }
};

}  // namespace

void reset_lists(TopTenLists& lists) {
  for (TopTenList& list : lists) {
    for (TopTenEntry& entry : list.entries) {
      std::snprintf(entry.entry_label.data(), entry.entry_label.size(), "%.*s",
                    static_cast<int>(kNobodyLabel.size()), kNobodyLabel.data());
      entry.entry_value = 0;
      entry.has_user = false;
    }
  }
}

void offer_value(TopTenList& list, int32_t value, std::string_view name, int64_t user_number) {
  auto& e = list.entries;
  std::size_t place = kTopTenPlaces;  // where the search stopped, counted from 1
  while (place > 0 && e[place - 1].entry_value < value) --place;
  if (place == kTopTenPlaces) return;
  // The new entry takes index place; those below it move down one.
  for (std::size_t i = kTopTenPlaces - 1; i > place; --i) e[i] = e[i - 1];
  TopTenEntry& entry = e[place];
  std::snprintf(entry.entry_label.data(), entry.entry_label.size(), "%.*s #%lld",
                static_cast<int>(name.size()), name.data(), static_cast<long long>(user_number));
  show_in_place(entry.entry_label);
  entry.entry_value = value;
  entry.has_user = true;
}

int32_t minutes_online(float seconds) {
  double minutes = static_cast<double>(seconds) / 60.0;
  if (std::isnan(minutes)) return 0;
  if (minutes >= 2147483647.0) return INT32_MAX;
  if (minutes <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(minutes);  // truncates toward zero
}

bool rank_user(TopTenLists& lists, std::span<const uint8_t, kUserRecordSize> record,
               int64_t user_number) {
  if ((record[kInactiveFlags] & 1) != 0) return false;
  // Most users place in no list, so the name is found only for one who does.
  std::string_view name;
  bool have_name = false;
  auto offer = [&](std::size_t list, int32_t value) {
    if (value <= lists[list].entries[kTopTenPlaces - 1].entry_value) return;
    if (!have_name) {
      name = get_text(record, 0, kUserRecordSize);
      have_name = true;
    }
    offer_value(lists[list], value, name, user_number);
  };
  offer(0, get_u16(record, kPostCount));
  // Summed in 32 bits, so three large counts do not wrap.
  offer(1, static_cast<int32_t>(uint32_t{get_u16(record, kMailCount1)} +
                                get_u16(record, kMailCount2) + get_u16(record, kMailCount3)));
  offer(2, get_u16(record, kCallCount));
  // The division is the dearest step of the scan, so it is done only for a
  // user who places: whole minutes beat b exactly when seconds >= 60 (b + 1).
  float seconds = get_f32(record, kTimeOnline);
  int32_t time_bottom = lists[3].entries[kTopTenPlaces - 1].entry_value;
  if (static_cast<double>(seconds) >= 60.0 * (static_cast<double>(time_bottom) + 1.0)) {
    offer(3, minutes_online(seconds));
  }
  offer(4, get_u16(record, kUploadFiles));
  offer(5, get_i32(record, kUploadKb));
  offer(6, get_u16(record, kDownloadFiles));
  offer(7, get_i32(record, kDownloadKb));
  return true;
}

void scan_users(std::FILE* file, uint16_t total_users, TopTenLists& lists) {
  reset_lists(lists);
  UserScan scan{lists, total_users};
  // Page-aligned, as the kernel copies a file's pages fastest into one.
  constexpr std::align_val_t kPage{4096};
  const auto release = [](uint8_t* p) { ::operator delete(p, kPage); };
  const std::unique_ptr<uint8_t, decltype(release)> block(
      static_cast<uint8_t*>(::operator new(kReadBlockSize, kPage)), release);
  for (;;) {
    // Only the end of the file leaves a block short.
    std::size_t got = read_fully(file, {block.get(), kReadBlockSize});
    if (!scan.take_block(std::span<const uint8_t>(block.get(), got))) return;
    if (got < kReadBlockSize) return;
  }
}

void scan_user_bytes(std::span<const uint8_t> file, uint16_t total_users, TopTenLists& lists) {
  reset_lists(lists);
  UserScan scan{lists, total_users};
  scan.take_block(file);
}

FilePtr open_user_list(const std::string& path) { return open_unbuffered_file(path); }
