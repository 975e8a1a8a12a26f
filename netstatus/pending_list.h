// What WWIV 5's own pending list shows of a WWIVnet network, and a little
// more: every node of CALLOUT.NET that has a CONTACT.NET record, is not
// hidden, and has bytes waiting or a last session that sent mail, with
// its traffic and failed calls. Layout: doc/formats.md.
#pragma once

#include <cstdint>
#include <vector>

#include "bbsdata/networks.h"
#include "netstatus/network_tables.h"
#include "platform/local_clock.h"

struct PendingNode {
  uint16_t node = 0;
  bool callable_now = false;
  int64_t bytes_waiting = 0;       // CONTACT.NET offset 30
  uint32_t bytes_sent = 0;         // offset 26
  uint32_t bytes_received = 0;     // offset 22
  uint16_t failed_calls = 0;       // offset 4; WWIV 5.9 never resets it after a good call
  uint32_t last_mail_session = 0;  // offset 14: the last session that sent mail; 0 never
  uint32_t last_call = 0;          // offset 18: the last call of any kind, failed ones too
};

// At most this many rows per network: one for every node number.
constexpr std::size_t kPendingListMaxNodes = 65536;

// The nodes of net's list in CONTACT.NET's order (at most
// kPendingListMaxNodes), from the tables load_network_tables read, callable
// as of local by the board's rules.
std::vector<PendingNode> pending_list(const NetworkEntry& net, const NetworkTables& tables,
                                      LocalClock local);
