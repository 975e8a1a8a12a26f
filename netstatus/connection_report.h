// The traffic waiting for each node of every network, with the call-out
// mark and the ages of the last connect, transfer and attempt; then the
// size of each network's DEAD.NET (doc/formats.md).
#pragma once

#include <span>

#include "bbsdata/load_status.h"
#include "bbsdata/networks.h"

struct CallOutNode;
struct ContactEntry;

// The call-out entry that makes a contact a row of the report (it has
// bytes pending and its node an entry), or nullptr when it gives none.
const CallOutNode* report_row_call_out(const NetworkEntry& net, const ContactEntry& contact);

// Prints the report, loading each network's tables into its entry on first
// use. out_of_memory when memory ran out loading one (its report printed):
// the door must end with exit status 1; else loaded.
LoadStatus show_connection_status(std::span<NetworkEntry> networks);
