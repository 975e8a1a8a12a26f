/*
 * Adds up the sizes of the files that one flow file names. flow_file_bytes reads the text whole,
 * flow_paths walks it line by line and hands each path to a callback, and that callback adds the
 * file's size to the total. The paths are views into the text, so a sink that keeps one must copy
 * it.
 */
#include "netstatus/ftn_flow.h"

#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "bbsdata/file_io.h"
#include "bbsdata/host_paths.h"

namespace {

// What WWIV's reader trims off both ends of a line; its LF ends the line.
bool is_blank(uint8_t c) { return c == ' ' || c == '\t' || c == '\r'; }

}  // namespace

int64_t add_bytes(int64_t a, int64_t b) {
  // Both are sizes, never negative.
  return a > INT64_MAX - b ? INT64_MAX : a + b;
}

void flow_paths(std::span<const uint8_t> text, const FlowPathSink& sink) {
  const uint8_t* p = text.data();
  const uint8_t* const end = p + text.size();
  int named = 0;
  while (p < end && named < kFlowMaxNamed) {
    const auto* lf =
        static_cast<const uint8_t*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
    const uint8_t* line_end = lf != nullptr ? lf : end;
    const uint8_t* const next = lf != nullptr ? lf + 1 : end;
    while (p < line_end && is_blank(*p)) ++p;
    if (p < line_end && (*p == '^' || *p == '#' || *p == '~')) {
      // Counted before the length and NUL checks, so a line they turn away still uses up one of
      // the kFlowMaxNamed places.
      ++named;
      // Blanks right after the mark stay in the path: "^ a.pkt \r" names " a.pkt".
      ++p;
      while (line_end > p && is_blank(line_end[-1])) --line_end;
      const auto length = static_cast<std::size_t>(line_end - p);
      if (length <= kFlowPathMax && std::memchr(p, 0, length) == nullptr) {
        sink(std::string_view(reinterpret_cast<const char*>(p), length));
      }
    }
    p = next;
  }
}

bool flow_file_bytes(const std::string& path, int64_t* bytes, std::string* err) {
  *bytes = 0;
  std::optional<std::string> text;
  if (!read_host_file(path, path.substr(name_start(path)), kFlowMaxBytes, &text, err)) {
    return false;
  }
  if (!text) return true;
  flow_paths(text_bytes(*text), [bytes](std::string_view named) {
    if (const std::optional<int64_t> size = regular_file_size(std::string(named))) {
      *bytes = add_bytes(*bytes, *size);
    }
  });
  return true;
}
