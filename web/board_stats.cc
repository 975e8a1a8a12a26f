#include "web/board_stats.h"

#include "bbsdata/file_io.h"
#include "bbsdata/host_paths.h"
#include "bbsdata/system_data.h"
#include "console/clock.h"
#include "netstatus/call_out.h"
#include "netstatus/callout_window.h"
#include "netstatus/connection_report.h"
#include "netstatus/contacts.h"

namespace {

bool gather_network(NetworkEntry& net, std::size_t index, LocalClock local, NetworkSection& out) {
  out.index = index;
  out.in_report = net.node_number != 0;
  if (!out.in_report) return true;
  const NetworkFiles files = network_files(net.net_dir);
  if (load_call_out(net, files.call_out.path) == LoadStatus::out_of_memory) return false;
  if (load_contacts(net, files.contacts.path) == LoadStatus::out_of_memory) return false;
  for (const ContactEntry& contact : net.contact_table.records()) {
    const CallOutNode* match = report_row_call_out(net, contact);
    if (match == nullptr) continue;
    out.rows.push_back({is_callable_now(*match, local) != 0,
                        static_cast<int16_t>(contact.node_number), contact.bytes_pending,
                        contact.last_connect, contact.last_transfer, contact.last_attempt});
  }
  free_call_out(net);
  free_contacts(net);
  if (FilePtr f = open_file(files.dead.path, "rb")) out.dead_bytes = file_length(f.get());
  return true;
}

}  // namespace

LoadStatus gather_board_stats(BoardStats& stats) {
  const LoadStatus loaded = load_board_data(stats.board);
  if (loaded != LoadStatus::loaded) return loaded;
  // One present for the whole page, as for the network report.
  stats.made_at = clock_now();
  stats.local = clock_local();
  const Board& board = stats.board;
  stats.days = read_day_log(board.paths.zlog);
  if (FilePtr f = open_user_list(board.paths.user_list.path)) {
    stats.top_ten.emplace();
    scan_users(f.get(), board.status.total_users, *stats.top_ten);
  }
  std::vector<NetworkEntry>& networks = stats.board.networks;
  stats.no_report = networks.size() == 1 && networks[0].node_number == 0;
  stats.networks.resize(networks.size());
  for (std::size_t i = 0; i < networks.size(); ++i) {
    if (!gather_network(networks[i], i, stats.local, stats.networks[i])) {
      return LoadStatus::out_of_memory;
    }
  }
  return LoadStatus::loaded;
}
