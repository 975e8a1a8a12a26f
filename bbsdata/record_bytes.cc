/*
 * Turns a record's bytes into floats and text views; only the text reads are checked against the
 * end of the bytes.
 */
#include "bbsdata/record_bytes.h"

#include <algorithm>
#include <bit>
#include <cstring>

float get_f32(std::span<const uint8_t> b, std::size_t off) {
  return std::bit_cast<float>(get_u32(b, off));
}

std::string_view get_text(std::span<const uint8_t> b, std::size_t off, std::size_t max_len) {
  // Also keeps the subtraction below from wrapping when off lies past the end.
  if (off >= b.size()) return {};
  std::size_t limit = std::min(max_len, b.size() - off);
  const char* start = reinterpret_cast<const char*>(b.data() + off);
  const void* nul = std::memchr(start, 0, limit);
  std::size_t len =
      nul != nullptr ? static_cast<std::size_t>(static_cast<const char*>(nul) - start) : limit;
  return std::string_view(start, len);
}
