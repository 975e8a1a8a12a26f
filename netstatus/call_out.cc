#include "netstatus/call_out.h"

#include <algorithm>

#include "bbsdata/alloc.h"
#include "bbsdata/file_io.h"
#include "console/console.h"

namespace {

// One parse record for the whole run: it holds a state for every node,
// too much to build for each network, and it is cleared by what it saw.
CallOutParse& shared_parse() {
  static CallOutParse parse;
  return parse;
}

}  // namespace

void free_call_out(NetworkEntry& net) {
  net.call_out_table.reset();
}

LoadStatus load_call_out(NetworkEntry& net, const std::string& path) {
  free_call_out(net);
  FilePtr f = open_file(path, "rb");
  if (!f) return LoadStatus::absent;
  CallOutParse& parse = shared_parse();
  call_out_reset(parse);
  // Read piece by piece, never mapped: the BBS truncates and rewrites its
  // files while a door runs, and a mapped file that shrinks raises SIGBUS.
  const std::span<uint8_t> buffer = read_buffer();
  std::setvbuf(f.get(), nullptr, _IONBF, 0);
  for (;;) {
    if (console_hang_up_pending()) break;  // the report will not be seen
    // A hole of a sparse file is NULs, which mean nothing here: one NUL
    // stands for all of them, as it ends a number the same way.
    if (skip_file_hole(f.get(), 1)) {
      static constexpr uint8_t kNul[1] = {0};
      call_out_feed(parse, kNul);
    }
    std::size_t got = read_fully(f.get(), buffer);
    if (got == 0) break;
    call_out_feed(parse, buffer.first(got));
    if (got < buffer.size()) break;
  }
  f.reset();
  call_out_finish(parse);

  const std::size_t count = parse.seen_count;
  MallocPtr<CallOutNode> table = alloc_records<CallOutNode>(static_cast<int64_t>(count));
  if (!table) return LoadStatus::out_of_memory;
  for (std::size_t i = 0; i < count; ++i) table.get()[i] = call_out_node(parse, i);
  net.call_out_table = {std::move(table), static_cast<int32_t>(count)};
  return LoadStatus::loaded;
}

const CallOutNode* find_call_out(const NetworkEntry& net, uint16_t node) {
  const std::span<const CallOutNode> nodes = net.call_out_table.records();
  const auto by_node = [](const CallOutNode& s, uint16_t n) { return s.node_number < n; };
  const auto at = std::lower_bound(nodes.begin(), nodes.end(), node, by_node);
  return at != nodes.end() && at->node_number == node ? &*at : nullptr;
}
