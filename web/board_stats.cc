#include "web/board_stats.h"

#include <span>

#include "bbsdata/system_data.h"
#include "netstatus/connection_report.h"
#include "netstatus/network_tables.h"
#include "platform/clock.h"
#include "platform/files.h"

namespace {

// A network's rows through the report's own visit, and its pending list.
// Its tables live only as long as this: a page of a hundred networks keeps
// only their rows.
bool gather_network(const NetworkEntry& net, LocalClock local, NetworkSection& out) {
  out.in_report = net.node_number != 0;
  if (!out.in_report) return true;
  NetworkTableCache cache;
  const LoadStatus visited =
      visit_report_rows(std::span<const NetworkEntry>(&net, 1), cache, local,
                        [&out](const ReportRow& row) { out.rows.push_back(row); });
  if (visited == LoadStatus::out_of_memory) return false;
  if (net.type != NetworkType::ftn) {
    out.has_pending_list = true;
    if (read_pending_list(net, network_tables(cache, net), local, out.pending_list) ==
        LoadStatus::out_of_memory) {
      return false;
    }
  }
  out.dead_bytes = dead_net_size(net);
  return true;
}

}  // namespace

LoadStatus gather_board_stats(BoardStats& stats, std::string* err) {
  if (!load_board_data(stats.board, err)) return LoadStatus::absent;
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
    if (!gather_network(networks[i], stats.local, stats.networks[i])) {
      return LoadStatus::out_of_memory;
    }
  }
  return LoadStatus::loaded;
}
