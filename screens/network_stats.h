// Menu choice 4: the networks, then the traffic waiting per node.
#pragma once

#include <optional>

struct Board;

// Lists the board's networks and reports their traffic, loading each
// network's tables into its entry on first use (hence the Board is not
// const). Ends the run with status 1 when memory ran out loading one.
std::optional<int> show_network_stats(Board& board);
