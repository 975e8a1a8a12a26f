#include "netstatus/call_out.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "bbsdata/file_io.h"

// Read whole, never mapped: the BBS truncates and rewrites its files while
// a door runs, and a mapped file that shrinks raises SIGBUS.
bool load_call_out(const std::string& path, CallOutRules rules, RecordTable<CallOutNode>& table,
                   std::string* err) {
  table = {};
  std::optional<std::string> text;
  if (!read_host_file(path, "CALLOUT.NET", kCallOutMaxBytes, &text, err)) return false;
  if (!text) return true;
  table.present = true;
  table.rows = parse_call_out(text_bytes(*text), rules);
  return true;
}

const CallOutNode* find_call_out(std::span<const CallOutNode> nodes, uint16_t node) {
  const auto by_node = [](const CallOutNode& s, uint16_t n) { return s.node_number < n; };
  const auto at = std::lower_bound(nodes.begin(), nodes.end(), node, by_node);
  return at != nodes.end() && at->node_number == node ? &*at : nullptr;
}

CallOutLookup::CallOutLookup(std::span<const CallOutNode> nodes)
    : nodes_(nodes), at_(std::size_t{1} << 16, -1) {
  for (std::size_t i = 0; i < nodes.size(); ++i)
    at_[nodes[i].node_number] = static_cast<int32_t>(i);
}
