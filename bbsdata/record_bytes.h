// A record's bytes, read by offset: little-endian numbers and NUL-terminated
// texts that never run past their record.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

inline uint16_t get_u16(std::span<const uint8_t> b, std::size_t off) {
  return static_cast<uint16_t>(b[off] | (b[off + 1] << 8));
}
inline uint32_t get_u32(std::span<const uint8_t> b, std::size_t off) {
  return static_cast<uint32_t>(b[off]) | (static_cast<uint32_t>(b[off + 1]) << 8) |
         (static_cast<uint32_t>(b[off + 2]) << 16) | (static_cast<uint32_t>(b[off + 3]) << 24);
}
inline int32_t get_i32(std::span<const uint8_t> b, std::size_t off) {
  return static_cast<int32_t>(get_u32(b, off));
}
float get_f32(std::span<const uint8_t> b, std::size_t off);

// The NUL-terminated text at off, ending at its NUL, after max_len bytes, or
// at the end of b, whichever comes first.
std::string_view get_text(std::span<const uint8_t> b, std::size_t off, std::size_t max_len);
