// The tables loaded from each network's files: CALLOUT.NET's nodes and
// CONTACT.NET's records with bytes pending (a WWIVnet network), or the
// nodes with mail waiting (an FTN network). Loaded on first use and kept
// as long as the cache that holds them: run_door's for the whole run, so
// that the network screen shown again reads no file again; a sysop's run
// keeps one only while it needs it.
#pragma once

#include <map>

#include "bbsdata/networks.h"
#include "netstatus/call_out.h"
#include "netstatus/contacts.h"
#include "netstatus/ftn_nodes.h"
#include "netstatus/record_table.h"

struct NetworkTables {
  RecordTable<CallOutNode> call_out;   // one state per node, ascending node order
  RecordTable<ContactEntry> contacts;  // the records with bytes pending, file order
  RecordTable<FtnNode> ftn_nodes;      // an FTN network's nodes with mail waiting
};

// Each network's tables, by its entry: the entries (a Board's, which is
// never changed) outlive the cache.
struct NetworkTableCache {
  std::map<const NetworkEntry*, NetworkTables> by_network;
};

// net's tables in cache, none loaded the first time it is asked for.
NetworkTables& network_tables(NetworkTableCache& cache, const NetworkEntry& net);

// The network's call-out table, read from its CALLOUT.NET unless it is
// loaded already (also when it holds no node); out_of_memory after the
// memory report. contacts likewise from CONTACT.NET, ftn_nodes from
// fido_callout.json and the flow files.
LoadStatus need_call_out(const NetworkEntry& net, NetworkTables& tables);
LoadStatus need_contacts(const NetworkEntry& net, NetworkTables& tables);
LoadStatus need_ftn_nodes(const NetworkEntry& net, NetworkTables& tables);
