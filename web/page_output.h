// Where a page or its JSON goes while it is written: text gathers in a
// buffer and leaves in large writes, to the temporary file of the target or
// to standard output.
#pragma once

#include <cstdio>
#include <string>

inline constexpr std::size_t kPageSpill = std::size_t{256} << 10;

struct PageOutput {
  std::string text;
  std::FILE* file = nullptr;  // nullptr: standard output
  bool failed = false;
};

// Writes what waits.
void page_flush(PageOutput& out);
// Writes what waits once there is a good deal of it.
inline void page_spill(PageOutput& out) {
  if (out.text.size() >= kPageSpill) page_flush(out);
}
