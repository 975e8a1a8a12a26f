#include "netstatus/call_out.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "bbsdata/alloc.h"
#include "bbsdata/file_io.h"
#include "console/console.h"
#include "console/parallel.h"

namespace {

// Parse records for the whole run: each holds a state for every node, too
// much to build for each network, and it is cleared by what it saw. The
// first takes a whole file, or its first part; the others the parts read
// side by side with it.
CallOutParse& part_parse(std::size_t i) {
  static std::array<CallOutParse, kCallOutMostParts> parses;
  return parses[i];
}

// Where a part may begin: the first line at or after `near` that begins
// with '@', found within the window read there; 0 when there is none.
int64_t find_cut(std::FILE* f, int64_t near, std::span<uint8_t> window) {
  const std::size_t got = read_file_at(f, near - 1, window);
  const uint8_t* const begin = window.data();
  const uint8_t* const end = begin + got;
  for (const uint8_t* p = begin; end - p >= 2; ++p) {
    p = static_cast<const uint8_t*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p - 1)));
    if (p == nullptr) break;
    if (p[1] == '@') return near + (p - begin);  // the window began at near - 1
  }
  return 0;
}

// One part of the file: the bytes from `from` up to `to` (-1: to the end
// of the file, whatever its length by then).
struct Part {
  std::FILE* file;
  int64_t from;
  int64_t to;
  CallOutParse* parse;
  std::span<uint8_t> buffer;
  bool cut_moved;  // the file changed under the cut: it is read again whole
};

// Read piece by piece, never mapped: the BBS truncates and rewrites its
// files while a door runs, and a mapped file that shrinks raises SIGBUS.
void read_part(Part& part) {
  CallOutParse& parse = *part.parse;
  call_out_reset(parse);
  int64_t at = part.from;
  // A later part is read from the line end before its cut, which must
  // still be there: "\n@".
  bool check_cut = at > 0;
  if (check_cut) --at;
  for (;;) {
    if (console_hang_up_pending()) break;  // the report will not be seen
    // A hole of a sparse file is NULs, which mean nothing here: one NUL
    // stands for all of them, as it ends a number the same way.
    int64_t data = file_data_from(part.file, at);
    if (part.to >= 0) data = std::min(data, part.to);
    if (data > at) {
      static constexpr uint8_t kNul[1] = {0};
      call_out_feed(parse, kNul);
      at = data;
    }
    std::span<uint8_t> want = part.buffer;
    if (part.to >= 0 && part.to - at < static_cast<int64_t>(want.size())) {
      want = want.first(static_cast<std::size_t>(part.to - at));
    }
    if (want.empty()) break;
    const std::size_t got = read_file_at(part.file, at, want);
    std::span<const uint8_t> piece = want.first(got);
    if (check_cut) {
      if (got < 2 || piece[0] != '\n' || piece[1] != '@') {
        part.cut_moved = true;
        break;
      }
      piece = piece.subspan(1);
      check_cut = false;
    }
    call_out_feed(parse, piece);
    at += static_cast<int64_t>(got);
    if (got < want.size()) break;
  }
}

void read_part_task(void* parts, std::size_t i) {
  read_part(static_cast<Part*>(parts)[i]);
}

// The parts' buffers are shares of the one read buffer. Returns how many
// parts there are.
std::size_t plan_parts(std::FILE* f, CallOutSplit split, std::span<uint8_t> buffer,
                       std::array<Part, kCallOutMostParts>& parts) {
  std::array<int64_t, kCallOutMostParts - 1> cuts{};
  const std::size_t count = find_call_out_cuts(f, split, cuts) + 1;
  const std::size_t share = count == 1 ? buffer.size() : kCallOutPartBuffer;
  for (std::size_t i = 0; i < count; ++i) {
    parts[i] = Part{f, i == 0 ? 0 : cuts[i - 1], i + 1 < count ? cuts[i] : -1, &part_parse(i),
                    buffer.subspan(i * share, share), false};
  }
  return count;
}

}  // namespace

std::size_t find_call_out_cuts(std::FILE* f, CallOutSplit split, std::span<int64_t, kCallOutMostParts - 1> cuts) {
  static_assert(kCallOutCutWindow <= kReadBufferSize && kCallOutMostParts * kCallOutPartBuffer <= kReadBufferSize);
  const int64_t length = file_length(f);
  const auto most = std::min<int64_t>(split.most_parts > 0 ? split.most_parts : platform_processor_count(),
                                      static_cast<int64_t>(kCallOutMostParts));
  const int64_t wanted = split.least_part > 0 && length > 0 ? std::min(most, length / split.least_part) : 1;
  std::size_t count = 0;
  for (int64_t k = 1; k < wanted; ++k) {
    const int64_t cut = find_cut(f, length / wanted * k, read_buffer().first(kCallOutCutWindow));
    if (cut <= (count == 0 ? 0 : cuts[count - 1]) || cut >= length) continue;
    cuts[count++] = cut;
  }
  return count;
}

void free_call_out(NetworkEntry& net) {
  net.call_out_table.reset();
}

LoadStatus load_call_out(NetworkEntry& net, const std::string& path, CallOutSplit split) {
  free_call_out(net);
  FilePtr f = open_file(path, "rb");
  if (!f) return LoadStatus::absent;
  const std::span<uint8_t> buffer = read_buffer();
  std::array<Part, kCallOutMostParts> parts{};
  const std::size_t count = plan_parts(f.get(), split, buffer, parts);
  if (count == 1) {
    read_part(parts[0]);
  } else {
    platform_run_side_by_side(count, read_part_task, parts.data());
  }
  CallOutParse& parse = part_parse(0);
  const auto moved = [](const Part& p) { return p.cut_moved; };
  if (std::any_of(parts.begin(), parts.begin() + static_cast<std::ptrdiff_t>(count), moved)) {
    // The file changed between the cuts and the reads: it is read again,
    // whole, as if it had never been split.
    Part whole{f.get(), 0, -1, &parse, buffer, false};
    read_part(whole);
  } else {
    for (std::size_t i = 1; i < count; ++i) call_out_join(parse, *parts[i].parse);
  }
  f.reset();
  call_out_finish(parse);

  const std::size_t nodes = parse.seen_count;
  MallocPtr<CallOutNode> table = alloc_records<CallOutNode>(static_cast<int64_t>(nodes));
  if (!table) return LoadStatus::out_of_memory;
  for (std::size_t i = 0; i < nodes; ++i) table.get()[i] = call_out_node(parse, i);
  net.call_out_table = {std::move(table), static_cast<int32_t>(nodes)};
  return LoadStatus::loaded;
}

const CallOutNode* find_call_out(const NetworkEntry& net, uint16_t node) {
  const std::span<const CallOutNode> nodes = net.call_out_table.records();
  const auto by_node = [](const CallOutNode& s, uint16_t n) { return s.node_number < n; };
  const auto at = std::lower_bound(nodes.begin(), nodes.end(), node, by_node);
  return at != nodes.end() && at->node_number == node ? &*at : nullptr;
}
