// The traffic waiting for each node of every network, with the call-out
// mark and the ages of the last connect, transfer and attempt; then the
// size of each network's DEAD.NET (doc/formats.md).
#pragma once

#include <span>

#include "bbsdata/load_status.h"
#include "bbsdata/networks.h"

// Prints the report, loading each network's tables into its entry on first
// use. out_of_memory when memory ran out loading one (its report printed):
// the door must end with exit status 1; else loaded.
LoadStatus show_connection_status(std::span<NetworkEntry> networks);
