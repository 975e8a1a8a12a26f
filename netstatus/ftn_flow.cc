#include "netstatus/ftn_flow.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "bbsdata/file_io.h"
#include "bbsdata/load_status.h"
#include "platform/console.h"

namespace {

// What WWIV's reader trims off both ends of a line.
bool is_blank(uint8_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

void end_line(FlowScan& scan, const FlowPathSink& sink) {
  if (scan.naming && scan.usable) {
    std::string_view path = scan.path;
    while (!path.empty() && is_blank(static_cast<uint8_t>(path.back()))) path.remove_suffix(1);
    if (path.size() <= kFlowPathMax) sink(path);
  }
  scan.path.clear();
  scan.at_start = true;
  scan.naming = false;
  scan.usable = false;
}

// The bytes of a naming line up to its end (or the piece's), kept while
// they may still be a path.
void take_path(FlowScan& scan, const uint8_t* from, std::size_t n) {
  if (!scan.usable) return;
  // One byte more than any path, so that a CR after the longest still fits.
  if (scan.path.size() + n > kFlowPathMax + 1 || std::memchr(from, 0, n) != nullptr) {
    scan.usable = false;
    scan.path.clear();
    return;
  }
  scan.path.append(reinterpret_cast<const char*>(from), n);
}

}  // namespace

int64_t add_bytes(int64_t a, int64_t b) {
  // Both are sizes, never negative.
  return a > INT64_MAX - b ? INT64_MAX : a + b;
}

bool flow_done(const FlowScan& scan) { return scan.named >= kFlowMaxNamed && scan.at_start; }

void flow_feed(FlowScan& scan, std::span<const uint8_t> piece, const FlowPathSink& sink) {
  const uint8_t* p = piece.data();
  const uint8_t* const end = p + piece.size();
  while (p < end && !flow_done(scan)) {
    if (scan.at_start) {
      // WWIV trims each line before it looks at the first byte.
      if (is_blank(*p)) {
        ++p;
        continue;
      }
      scan.at_start = false;
      if (*p == '^' || *p == '#' || *p == '~') {
        scan.naming = true;
        scan.usable = true;
        ++scan.named;
        ++p;
        continue;
      }
    }
    const auto* lf =
        static_cast<const uint8_t*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
    const uint8_t* const stop = lf != nullptr ? lf : end;
    if (scan.naming) take_path(scan, p, static_cast<std::size_t>(stop - p));
    p = stop;
    if (lf != nullptr) {
      end_line(scan, sink);
      ++p;
    }
  }
}

void flow_finish(FlowScan& scan, const FlowPathSink& sink) {
  if (!scan.at_start) end_line(scan, sink);
}

int64_t flow_file_bytes(const std::string& path) {
  FilePtr f = open_unbuffered_file(path);
  if (!f) return 0;
  int64_t bytes = 0;
  const FlowPathSink add = [&bytes](std::string_view named) {
    if (const std::optional<int64_t> size = regular_file_size(std::string(named))) {
      bytes = add_bytes(bytes, *size);
    }
  };
  FlowScan scan;
  const std::span<uint8_t> buffer = read_buffer();
  int64_t left = kFlowMaxBytes;
  for (;;) {
    if (console_hang_up_pending()) break;  // the report will not be seen
    const auto want =
        static_cast<std::size_t>(std::min<int64_t>(left, static_cast<int64_t>(buffer.size())));
    const std::size_t got = read_fully(f.get(), buffer.first(want));
    flow_feed(scan, buffer.first(got), add);
    left -= static_cast<int64_t>(got);
    if (got < want || left == 0 || flow_done(scan)) break;
  }
  // The last line may lack its line end, unless the bound cut it short.
  if (left > 0 || file_length(f.get()) <= kFlowMaxBytes) flow_finish(scan, add);
  return bytes;
}
