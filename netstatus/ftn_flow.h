// An FTN flow file (<net><node>.flo and its kin in a network's outbound
// directory): one line per file to send. A line that, trimmed of blanks at
// both ends, starts with '^', '#' or '~' names a file, the rest of the
// trimmed line being its path; the bytes waiting for a node are the sizes
// of those files. Read whole, within a bound, and parsed in one pass.
// Grammar: doc/formats.md.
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
// A flow file is read whole up to this size, what its first kFlowMaxNamed
// lines could reach at their longest; a bigger one is damage (a sparse
// file of a terabyte, say), named and not read.
constexpr std::size_t kFlowMaxBytes = std::size_t{kFlowMaxNamed} * (kFlowPathMax + 2);

// Called with each named path that could be a file's, in file order.
using FlowPathSink = std::function<void(std::string_view path)>;

// The paths a flow file's text names, to sink, in file order: its first
// kFlowMaxNamed naming lines (the last line may lack its LF). Blanks (a CR
// too) at either end of a line are no part of it.
void flow_paths(std::span<const uint8_t> text, const FlowPathSink& sink);

// a + b for two counts of bytes, held at the largest count rather than
// overflowing (a flow file may name one huge file many times).
int64_t add_bytes(int64_t a, int64_t b);

// The bytes the flow file at path names into *bytes: the sizes of the
// regular files among them, added up (a missing file, a folder or a pipe
// counts 0); 0 when there is no flow file. False, with *err its line, when
// it is no regular file or over kFlowMaxBytes.
bool flow_file_bytes(const std::string& path, int64_t* bytes, std::string* err);
