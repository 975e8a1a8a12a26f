/*
 * Fills one BoardStats for the page writers: the board first, then the clock, the day log, the top
 * ten and a section for each network. The board has to come first, since its paths, user count and
 * network list drive the later readers. A missing day log or user list leaves its optional empty,
 * while a failed board load or lack of memory ends the gathering early with stats partly filled.
 */
#include "web/board_stats.h"

#include <span>

#include "bbsdata/file_io.h"
#include "bbsdata/system_data.h"
#include "console/clock.h"
#include "netstatus/call_out.h"
#include "netstatus/connection_report.h"
#include "netstatus/contacts.h"
#include "netstatus/ftn_nodes.h"

namespace {

// A network's rows through the report's own visit, its tables let go
// afterwards: a page of a hundred networks keeps only their rows.
bool gather_network(NetworkEntry& net, LocalClock local, NetworkSection& out) {
  out.in_report = net.node_number != 0;
  if (!out.in_report) return true;
  // The visit takes a span, so the one network is passed as a span of length 1.
  const LoadStatus visited =
      visit_report_rows(std::span<NetworkEntry>(&net, 1), local, [&out](const ReportRow& row) {
        TrafficRow r;
        r.callable_now = row.callable;
        r.ftn = row.ftn;
        r.node = row.node;
        r.bytes_pending = row.bytes;
        r.last_connect = row.last_connect;
        r.last_transfer = row.last_transfer;
        r.last_attempt = row.last_attempt;
        if (row.ftn) {
          r.address = static_cast<uint32_t>(out.addresses.size());
          out.addresses.emplace_back(row.address != nullptr ? row.address : "");
        }
        out.rows.push_back(r);
      });
  LoadStatus listed = LoadStatus::loaded;
  if (visited != LoadStatus::out_of_memory && net.type != NetworkType::ftn) {
    out.has_pending_list = true;
    listed = read_pending_list(net, local, out.pending_list);
  }
  // Freed before the memory check below, so that a failed visit lets its tables go too.
  free_call_out(net);
  free_contacts(net);
  free_ftn_nodes(net);
  // Other statuses pass: the network keeps whatever rows were gathered.
  if (visited == LoadStatus::out_of_memory || listed == LoadStatus::out_of_memory) return false;
  out.dead_bytes = dead_net_size(net);
  return true;
}

}  // namespace

LoadStatus gather_board_stats(BoardStats& stats, HostFile& missing) {
  const LoadStatus loaded = load_board_data(stats.board, &missing);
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
  // Sized before the loop, so that section i belongs to network i.
  stats.networks.resize(networks.size());
  for (std::size_t i = 0; i < networks.size(); ++i) {
    if (!gather_network(networks[i], stats.local, stats.networks[i])) {
      return LoadStatus::out_of_memory;
    }
  }
  return LoadStatus::loaded;
}
