// Placeholder until the network screen lands.
#include "screens/network_stats.h"

#include "screens/screen.h"

int show_network_stats() { return kKeepRunning; }
