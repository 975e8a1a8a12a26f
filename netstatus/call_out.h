// A network's call-out table: CALLOUT.NET's nodes, one state each, looked
// up by node number. The text's grammar: doc/formats.md.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "bbsdata/networks.h"
#include "netstatus/call_out_parse.h"
#include "netstatus/record_table.h"

// CALLOUT.NET is read whole up to this size. The largest a WWIV board
// writes, 65,535 nodes each with every option, hours, numbers and a
// 20-character password on a CR LF line, is under 100 bytes a node: about
// 6.3 MiB. Anything over 16 MiB is damage.
constexpr std::size_t kCallOutMaxBytes = std::size_t{16} << 20;

// Reads CALLOUT.NET at path into table by the board's rules, replacing
// what it held: one state per node, in ascending node order; not loaded
// when there is no file. False, with *err its line and the table empty,
// when it is no regular file or over kCallOutMaxBytes.
bool load_call_out(const std::string& path, CallOutRules rules, RecordTable<CallOutNode>& table,
                   std::string* err);

// The state of node among nodes (ascending node order), or nullptr when
// the node has none.
const CallOutNode* find_call_out(std::span<const CallOutNode> nodes, uint16_t node);

// The same look-up by a table of every node number, for a walk over a whole
// CONTACT.NET: a search per record costs more than the rest of its row.
class CallOutLookup {
 public:
  explicit CallOutLookup(std::span<const CallOutNode> nodes);
  const CallOutNode* find(uint16_t node) const {
    return at_[node] < 0 ? nullptr : &nodes_[static_cast<std::size_t>(at_[node])];
  }

 private:
  std::span<const CallOutNode> nodes_;
  std::vector<int32_t> at_;  // per node number, its index in nodes_, or -1
};
