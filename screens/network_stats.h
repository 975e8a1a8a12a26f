// Menu choice 4: the networks, then the traffic waiting per node.
#pragma once

// kKeepRunning, or 1 when memory ran out loading a network's tables.
int show_network_stats();
