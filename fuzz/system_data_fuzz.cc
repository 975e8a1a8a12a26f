// CONFIG.DAT and STATUS.DAT, loaded from files as the door does and shown
// on the greeting, today's screen and the network screen.
//
// Input: STATUS.DAT's length (16 bits, little-endian), STATUS.DAT's bytes,
// then CONFIG.DAT's bytes (the rest).
#include <unistd.h>

#include "bbsdata/board.h"
#include "fuzz/harness.h"
#include "netstatus/network_tables.h"
#include "screens/greeting.h"
#include "screens/network_stats.h"
#include "screens/today_stats.h"
#include "text/color.h"

namespace {

bool same(const SystemConfig& a, const SystemConfig& b) {
  return a.cfg_data_dir == b.cfg_data_dir && a.system_name == b.system_name &&
         a.sysop_name == b.sysop_name && a.cfg_node_number == b.cfg_node_number &&
         a.max_users == b.max_users && a.chat_start == b.chat_start && a.chat_end == b.chat_end &&
         a.event_time == b.event_time && a.net_start == b.net_start && a.net_end == b.net_end;
}

bool same(const SystemStatus& a, const SystemStatus& b) {
  return a.today_date == b.today_date && a.last_active_date == b.last_active_date &&
         a.gfiles_date == b.gfiles_date && a.total_users == b.total_users &&
         a.calls_today == b.calls_today && a.posts_today == b.posts_today &&
         a.email_today == b.email_today && a.feedback_today == b.feedback_today &&
         a.uploads_today == b.uploads_today && a.active_minutes_today == b.active_minutes_today &&
         a.total_calls == b.total_calls && a.bbs_version == b.bbs_version &&
         a.net_version == b.net_version;
}

// A text of a record: no terminator inside, never past the record.
bool clean_text(const std::string& text, std::size_t room) {
  return text.size() <= room && text.find('\0') == std::string::npos;
}

std::string screens(const Board& board, unsigned draw) {
  show_greeting_for(board, "", draw % 32768u, static_cast<int>(draw % 24),
                    static_cast<int>(draw % 60));
  show_today_stats(board);
  // The menu offers the network screen by the first network's node.
  if (!board.networks.empty() && board.networks.front().node_number != 0) {
    show_network_stats(board);
  }
  return take_output();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // CONFIG.DAT is read from the current directory.
  return chdir(scratch_dir().c_str());
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  uint16_t status_size = take_u16(in);
  Input status = in.first(std::min<std::size_t>(status_size, in.size()));
  Input config = in.subspan(status.size());

  reset_door();
  set_color_flag(1);
  write_scratch("CONFIG.DAT", config);
  write_scratch("STATUS.DAT", status);
  Board board;
  std::string err;
  fuzz_check(load_system_data(scratch_dir(), board, &err),
             "both records exist, so loading goes on");
  const SystemConfig& system_config = board.config;
  const SystemStatus& system_status = board.status;
  fuzz_check(same(system_config, decode_system_config(config)),
             "CONFIG.DAT read and decoded agree");
  fuzz_check(same(system_status, decode_system_status(status)),
             "STATUS.DAT read and decoded agree");
  for (const std::string* text :
       {&system_config.cfg_data_dir, &system_config.system_name, &system_config.sysop_name}) {
    fuzz_check(clean_text(*text, kConfigRecordSize), "a CONFIG.DAT text stays in its record");
  }
  fuzz_check(clean_text(system_status.today_date, 9), "today's date stays in its 9 bytes");
  for (const std::string* text : {&system_status.last_active_date, &system_status.gfiles_date}) {
    fuzz_check(clean_text(*text, kStatusRecordSize), "a STATUS.DAT text stays in its record");
  }
  fuzz_check((system_status.net_version != 0) == !board.networks.empty(),
             "a network table exactly when the BBS runs a network");

  // The network table's default entry lives in cfg_data_dir, wherever the
  // record says that is; the report's files are looked for in this
  // harness's folder instead, where there are none.
  for (NetworkEntry& net : board.networks) net.net_dir = scratch_dir();
  const unsigned draw = static_cast<unsigned>(size * 2654435761u);
  std::string colored = strip_colors(screens(board, draw));
  set_color_flag(0);
  fuzz_check(strip_colors(screens(board, draw)) == colored, "without colour the text is the same");
  return 0;
}
