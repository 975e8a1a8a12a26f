// The traffic waiting for each node of every network, with the call-out
// mark and the ages of the last connect, transfer and attempt (an FTN
// node's mail waiting in its flow files, without ages); then the size of
// each network's DEAD.NET (doc/formats.md).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "bbsdata/networks.h"
#include "netstatus/network_tables.h"
#include "platform/local_clock.h"

// The call-out entry that makes a contact a row of the report (it has
// bytes pending and its node an entry in net's call-out table), or nullptr
// when it gives none.
const CallOutNode* report_row_call_out(const NetworkEntry& net, const NetworkTables& tables,
                                       const ContactEntry& contact);

// One row of the report: a node that traffic waits for.
// The page keeps every row of every network, so the members are in the
// order that leaves no padding.
struct ReportRow {
  const NetworkEntry* net = nullptr;
  std::string address;  // an FTN node's address
  int64_t bytes = 0;    // bytes pending (WWIVnet) or waiting (FTN)
  uint32_t last_connect = 0, last_transfer = 0, last_attempt = 0;  // WWIVnet only
  int16_t node = 0;       // a WWIVnet node's number, as shown (signed)
  bool callable = false;  // the mark '*': may be called now (FTN: auto call-outs on)
  bool ftn = false;       // an FTN node: its address for a number, and no times
};
using ReportRowSink = std::function<void(const ReportRow&)>;

// net's rows from its tables (load_network_tables), in its file's order,
// callable as of local.
void network_report_rows(const NetworkEntry& net, const NetworkTables& tables, LocalClock local,
                         const ReportRowSink& sink);

// Every row, network by network in table order (those without a node
// number left out), each network's tables read and let go before the next
// network's; callable as of local. A network whose file is over its bound
// or no regular file has no rows, and that file's line is said through
// out_message.
void visit_report_rows(std::span<const NetworkEntry> networks, LocalClock local,
                       const ReportRowSink& sink);

// The size of net's DEAD.NET, taken afresh; nothing when it cannot be opened.
std::optional<int64_t> dead_net_size(const NetworkEntry& net);

// Prints the report, reading each network's tables as visit_report_rows does.
void show_connection_status(std::span<const NetworkEntry> networks);
