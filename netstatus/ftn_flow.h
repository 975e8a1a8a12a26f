// An FTN flow file (<net><node>.flo and its kin in a network's outbound
// directory): one line per file to send. A line that, trimmed of blanks at
// both ends, starts with '^', '#' or '~' names a file, the rest of the
// trimmed line being its path; the bytes
// waiting for a node are the sizes of those files. Read in pieces of any
// size, so that a line of any length never has to fit a buffer. Grammar:
// doc/formats.md.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

// Only the first this many lines that name a file count, per flow file.
constexpr int kFlowMaxNamed = 1000;
// No path is longer; a longer line names a file that cannot be there.
constexpr std::size_t kFlowPathMax = 32767;
// A flow file is read no further than its first kFlowMaxNamed lines could
// reach at their longest: anything past that is damage, and a damaged one of
// a terabyte (a sparse file, say) would otherwise hold the report for minutes.
// A line the bound cuts names nothing.
constexpr int64_t kFlowMaxBytes = int64_t{kFlowMaxNamed} * int64_t{kFlowPathMax + 2};

struct FlowScan {
  std::string path;      // the naming line being read, without its prefix
  bool at_start = true;  // the next byte begins a line
  bool naming = false;   // the line being read names a file
  bool usable = false;   // ... and is a path so far (no NUL, not too long)
  int named = 0;         // lines that named a file, the one being read too
};

// Called with each named path that could be a file's, in file order.
using FlowPathSink = std::function<void(std::string_view path)>;

// Feed every piece in order, then finish (the last line may lack its LF).
// Blanks (a CR too) at either end of a line are no part of it.
void flow_feed(FlowScan& scan, std::span<const uint8_t> piece, const FlowPathSink& sink);
void flow_finish(FlowScan& scan, const FlowPathSink& sink);
// True once kFlowMaxNamed naming lines have ended: the rest counts for nothing.
bool flow_done(const FlowScan& scan);

// a + b for two counts of bytes, held at the largest count rather than
// overflowing (a flow file may name one huge file many times).
int64_t add_bytes(int64_t a, int64_t b);

// The bytes the flow file at path names: the sizes of the regular files
// among them, added up (a missing file, a folder or a pipe counts 0), in its
// first kFlowMaxBytes. 0 when the flow file cannot be opened (no regular
// file there).
int64_t flow_file_bytes(const std::string& path);
