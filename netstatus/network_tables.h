// The tables loaded from a network's files: CALLOUT.NET's nodes and
// CONTACT.NET's records with bytes pending or a last transfer (a WWIVnet
// network), or the nodes with mail waiting (an FTN network). Loaded for
// one network at a time and let go before the next is read, so that the
// largest board needs the memory of one network's files, not of all.
#pragma once

#include <string>

#include "bbsdata/networks.h"
#include "netstatus/call_out.h"
#include "netstatus/contacts.h"
#include "netstatus/ftn_nodes.h"
#include "netstatus/record_table.h"

struct NetworkTables {
  RecordTable<CallOutNode> call_out;   // one state per node, ascending node order
  RecordTable<ContactEntry> contacts;  // the records with traffic, file order
  RecordTable<FtnNode> ftn_nodes;      // an FTN network's nodes with mail waiting
};

// Reads what net's report and pending list need into tables: CALLOUT.NET
// then CONTACT.NET, or fido_callout.json and the flow files. A missing file
// leaves its table unloaded. False, with *err the one line that names the
// file, and every table empty, when a file is over its bound or no regular
// file: the network then has no rows.
bool load_network_tables(const NetworkEntry& net, NetworkTables& tables, std::string* err);
