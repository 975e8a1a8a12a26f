// A network's call-out table: CALLOUT.NET's nodes, one state each, loaded
// into the network's entry and looked up by node number. The text's
// grammar: doc/formats.md.
#pragma once

#include <cstdint>
#include <string>

#include "bbsdata/load_status.h"
#include "bbsdata/networks.h"
#include "netstatus/call_out_parse.h"

// Reads CALLOUT.NET at path into net's node table, replacing any it had.
// absent when the file cannot be opened; out_of_memory after the memory
// report when the small table of nodes cannot be had.
LoadStatus load_call_out(NetworkEntry& net, const std::string& path);
// Releases net's table; afterwards it is absent, count 0.
void free_call_out(NetworkEntry& net);

// The state of node in net's table, or nullptr when the node has none.
const CallOutNode* find_call_out(const NetworkEntry& net, uint16_t node);
