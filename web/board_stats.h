// Everything the statistics page and its JSON show, gathered once through
// the readers the door's screens use.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "bbsdata/board.h"
#include "bbsdata/user_list.h"
#include "bbsdata/zlog.h"
#include "netstatus/connection_report.h"
#include "netstatus/pending_list.h"
#include "platform/local_clock.h"
#include "web/history_archive.h"

// The board's networks each have one, in the same order.
struct NetworkSection {
  bool in_report = false;             // a node here; else the report leaves it out
  std::vector<ReportRow> rows;        // the network screen's report rows
  std::optional<int64_t> dead_bytes;  // DEAD.NET's size; nothing: none
  // A WWIVnet network with a node here: what WWIV's own pending list shows.
  bool has_pending_list = false;
  std::vector<PendingNode> pending_list;
};

struct BoardStats {
  Board board;
  int64_t made_at = 0;  // seconds since 1970
  LocalClock local;
  std::optional<DayLog> days;          // nothing: no ZLOG.DAT
  std::optional<TopTenLists> top_ten;  // nothing: no USER.LST
  std::vector<NetworkSection> networks;
  // The history archive's days, oldest first, once merged; nothing: the run
  // was given no archive (--history).
  std::optional<std::vector<ArchiveDay>> history;
  // The report shows nothing at all (one network, no node here).
  bool no_report = false;
};

// Reads the board in the working directory as the door would, with the
// configuration's data directory. False, with load_board_data's err, when
// the configuration or STATUS.DAT is missing. A network whose file is over
// its bound or no regular file has no rows, and that file's line goes to
// standard error.
bool gather_board_stats(BoardStats& stats, std::string* err);
