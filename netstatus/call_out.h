// A network's call-out table: CALLOUT.NET's nodes, one state each, loaded
// into a table of the run's (netstatus/network_tables.h) and looked up by
// node number. The text's
// grammar: doc/formats.md.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "bbsdata/load_status.h"
#include "netstatus/call_out_parse.h"
#include "netstatus/record_table.h"

// Reads CALLOUT.NET at path into table, replacing what it held: one state
// per node, in ascending node order. absent (the table too) when the file
// cannot be opened; out_of_memory after the memory report when the small
// table of nodes cannot be had.
LoadStatus load_call_out(RecordTable<CallOutNode>& table, const std::string& path);

// The state of node among nodes (ascending node order), or nullptr when
// the node has none.
const CallOutNode* find_call_out(std::span<const CallOutNode> nodes, uint16_t node);
