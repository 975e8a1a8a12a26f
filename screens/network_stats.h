// Menu choice 4: the networks, then the traffic waiting per node.
#pragma once

struct Board;

// Lists the board's networks and reports their traffic, each network's
// files read afresh.
void show_network_stats(const Board& board);
