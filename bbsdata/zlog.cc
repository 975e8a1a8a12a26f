#include "bbsdata/zlog.h"

#include <array>

#include "bbsdata/file_io.h"
#include "bbsdata/host_paths.h"
#include "bbsdata/record_bytes.h"
#include "text/shown_text.h"

namespace {

// ZLOG.DAT: one 21-byte record per day, newest first, no header.
//   0  date text, 9 bytes; fewer than 2 characters: an empty record
//   9  active minutes   11 calls   13 posts   15 e-mail   17 feedback   19 uploads
// A real ZLOG.DAT holds 97 records. A damaged one (zeros from end to end,
// say, or a sparse file's hole) is read no further than this many (1.3 MiB),
// so the caller never waits on it.
constexpr std::size_t kMaxRecordsRead = std::size_t{1} << 16;

}  // namespace

std::optional<DayLog> read_day_log(const HostFile& zlog, std::size_t max_rows) {
  FilePtr f = open_file(zlog.path, "rb");
  if (!f) return std::nullopt;
  DayLog log;
  std::array<uint8_t, kDayRecordSize> record{};
  std::size_t records_read = 0;
  while (log.rows.size() < max_rows && records_read < kMaxRecordsRead &&
         read_fully(f.get(), record) == record.size()) {
    ++records_read;
    log.any_record = true;
    const std::string_view date = get_text(record, 0, 9);
    if (date.size() < 2) continue;
    // Made fit to show here, once for every face of the rows.
    log.rows.push_back({shown_text(date), get_u16(record, 9), get_u16(record, 11),
                        get_u16(record, 13), get_u16(record, 15), get_u16(record, 17),
                        get_u16(record, 19)});
  }
  return log;
}

double active_percentage(uint16_t minutes) {
  double m = minutes;
  return 100.0 - 100.0 * ((1440.0 - m) / 1440.0);
}
