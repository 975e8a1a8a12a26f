#include "netstatus/call_out.h"

#include <algorithm>

#include "bbsdata/alloc.h"
#include "bbsdata/file_io.h"
#include "platform/console.h"

namespace {

// Holds a state for every node: too much to build for each network, so
// one for the run, cleared by what it saw. Zero to begin with, so it takes
// no room in the program file.
CallOutParse& run_parse() {
  static CallOutParse parse;
  return parse;
}

// Read piece by piece, never mapped: the BBS truncates and rewrites its
// files while a door runs, and a mapped file that shrinks raises SIGBUS.
void read_call_out(std::FILE* f, CallOutParse& parse) {
  const std::span<uint8_t> buffer = read_buffer();
  int64_t at = 0;
  for (;;) {
    if (console_hang_up_pending()) break;  // the report will not be seen
    // A hole of a sparse file is NULs, which mean nothing here: one NUL
    // stands for all of them, as it ends a number the same way.
    const int64_t data = file_data_from(f, at);
    if (data > at) {
      static constexpr uint8_t kNul[1] = {0};
      call_out_feed(parse, kNul);
      at = data;
    }
    const std::size_t got = read_file_at(f, at, buffer);
    call_out_feed(parse, buffer.first(got));
    at += static_cast<int64_t>(got);
    if (got < buffer.size()) break;
  }
}

}  // namespace

LoadStatus load_call_out(RecordTable<CallOutNode>& table, const std::string& path) {
  table = {};
  FilePtr f = open_file(path, "rb");
  if (!f) return LoadStatus::absent;
  CallOutParse& parse = run_parse();
  call_out_reset(parse);
  read_call_out(f.get(), parse);
  f.reset();
  call_out_finish(parse);

  const std::size_t nodes = parse.seen_count;
  MallocPtr<CallOutNode> block = alloc_records<CallOutNode>(static_cast<int64_t>(nodes));
  if (!block) return LoadStatus::out_of_memory;
  for (std::size_t i = 0; i < nodes; ++i) block.get()[i] = call_out_node(parse, i);
  table = {std::move(block), static_cast<int32_t>(nodes)};
  return LoadStatus::loaded;
}

const CallOutNode* find_call_out(std::span<const CallOutNode> nodes, uint16_t node) {
  const auto by_node = [](const CallOutNode& s, uint16_t n) { return s.node_number < n; };
  const auto at = std::lower_bound(nodes.begin(), nodes.end(), node, by_node);
  return at != nodes.end() && at->node_number == node ? &*at : nullptr;
}
