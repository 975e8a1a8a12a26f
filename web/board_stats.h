// Everything the statistics page and its JSON show, gathered once through
// the readers the door's screens use.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "bbsdata/board.h"
#include "bbsdata/load_status.h"
#include "console/console.h"
#include "screens/day_log.h"
#include "screens/top_ten_lists.h"

// One node with traffic waiting, as a row of the network screen's report.
struct TrafficRow {
  bool callable_now = false;
  int16_t node = 0;  // shown signed, as on the screen
  int32_t bytes_pending = 0;
  uint32_t last_connect = 0;  // seconds since 1970; 0: never
  uint32_t last_transfer = 0;
  uint32_t last_attempt = 0;
};

struct NetworkSection {
  std::size_t index = 0;    // the network's entry in the board's table
  bool in_report = false;   // a node here; else the report leaves it out
  std::vector<TrafficRow> rows;
  std::optional<int64_t> dead_bytes;  // DEAD.NET's size; nothing: none
};

struct BoardStats {
  Board board;
  int64_t made_at = 0;  // seconds since 1970
  LocalClock local;
  std::optional<DayLog> days;          // nothing: no ZLOG.DAT
  std::optional<TopTenLists> top_ten;  // nothing: no USER.LST
  std::vector<NetworkSection> networks;
  // The report shows nothing at all (one network, no node here).
  bool no_report = false;
};

// Reads the board in the working directory as the door would, with the
// configuration's data directory. absent after the door's message when the
// configuration or STATUS.DAT is missing; out_of_memory after its message.
LoadStatus gather_board_stats(BoardStats& stats);
