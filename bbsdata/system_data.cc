#include "bbsdata/system_data.h"

#include <algorithm>
#include <array>

#include "bbsdata/file_io.h"
#include "bbsdata/networks.h"
#include "console/output.h"
#include "door/drop_file.h"

SystemConfig system_config;
SystemStatus system_status;

namespace {

// The texts run to their terminator or the end of the record.
std::string text_at(std::span<const uint8_t> record, std::size_t off, std::size_t max_len) {
  return std::string(get_text(record, off, max_len));
}

bool load_record(const std::string& path, std::span<uint8_t> record) {
  std::size_t got = 0;
  if (read_file_prefix(path, record, got)) return true;
  out_printf("%s not found!  Program Aborted!\r\n", path.c_str());
  return false;
}

}  // namespace

SystemConfig decode_system_config(std::span<const uint8_t> image) {
  std::array<uint8_t, kConfigRecordSize> r{};
  std::copy_n(image.begin(), std::min(image.size(), r.size()), r.begin());
  std::span<const uint8_t> b(r);
  SystemConfig c;
  c.cfg_data_dir = text_at(b, 204, r.size());
  c.system_name = text_at(b, 772, r.size());
  c.sysop_name = text_at(b, 836, r.size());
  c.cfg_node_number = get_u16(b, 954);
  c.max_users = get_u16(b, 976);
  c.chat_start = get_u16(b, 982);
  c.chat_end = get_u16(b, 984);
  c.event_time = get_u16(b, 986);
  c.net_start = get_u16(b, 4702);
  c.net_end = get_u16(b, 4704);
  return c;
}

SystemStatus decode_system_status(std::span<const uint8_t> image) {
  std::array<uint8_t, kStatusRecordSize> r{};
  std::copy_n(image.begin(), std::min(image.size(), r.size()), r.begin());
  std::span<const uint8_t> b(r);
  SystemStatus s;
  s.today_date = text_at(b, 0, 9);
  s.last_active_date = text_at(b, 9, r.size());
  s.gfiles_date = text_at(b, 53, r.size());
  s.total_users = get_u16(b, 71);
  s.calls_today = get_u16(b, 75);
  s.posts_today = get_u16(b, 77);
  s.email_today = get_u16(b, 79);
  s.feedback_today = get_u16(b, 81);
  s.uploads_today = get_u16(b, 83);
  s.active_minutes_today = get_u16(b, 85);
  s.total_calls = get_u32(b, 94);
  s.bbs_version = get_u16(b, 100);
  s.net_version = get_u16(b, 102);
  return s;
}

bool load_system_data() {
  std::array<uint8_t, kConfigRecordSize> config{};
  if (!load_record("CONFIG.DAT", config)) return false;
  system_config = decode_system_config(config);

  std::array<uint8_t, kStatusRecordSize> status{};
  if (!load_record(drop_info.data_dir + "STATUS.DAT", status)) return false;
  system_status = decode_system_status(status);

  if (system_status.net_version != 0) load_network_table();
  return true;
}
