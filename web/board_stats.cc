#include "web/board_stats.h"

#include <string>

#include "bbsdata/system_data.h"
#include "netstatus/connection_report.h"
#include "netstatus/network_tables.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/output.h"

namespace {

// A network's rows through the report's own reading, and its pending list,
// from one read of its files. Its tables live only as long as this: a page
// of a hundred networks keeps only their rows.
void gather_network(const NetworkEntry& net, LocalClock local, NetworkSection& out) {
  out.in_report = net.node_number != 0;
  if (!out.in_report) return;
  out.has_pending_list = net.type != NetworkType::ftn;
  NetworkTables tables;
  std::string err;
  if (load_network_tables(net, tables, &err)) {
    network_report_rows(net, tables, local,
                        [&out](const ReportRow& row) { out.rows.push_back(row); });
    if (out.has_pending_list) out.pending_list = pending_list(net, tables, local);
  } else {
    out_message("%s\r\n", err.c_str());
  }
  out.dead_bytes = dead_net_size(net);
}

}  // namespace

bool gather_board_stats(BoardStats& stats, std::string* err) {
  if (!load_board_data(stats.board, err)) return false;
  // One present for the whole page, as for the network report.
  stats.made_at = clock_now();
  stats.local = clock_local();
  const Board& board = stats.board;
  stats.days = read_day_log(board.paths.zlog);
  if (FilePtr f = open_user_list(board.paths.user_list.path)) {
    stats.top_ten.emplace();
    scan_users(f.get(), board.status.total_users, *stats.top_ten);
  }
  const std::vector<NetworkEntry>& networks = board.networks;
  stats.no_report = networks.size() == 1 && networks[0].node_number == 0;
  stats.networks.resize(networks.size());
  for (std::size_t i = 0; i < networks.size(); ++i) {
    gather_network(networks[i], stats.local, stats.networks[i]);
  }
  return true;
}
