#include "bbsdata/load_status.h"

#include <array>

std::span<uint8_t> read_buffer() {
  // Static rather than allocated: a load never fails for want of it, and
  // pages it never touches cost nothing.
  static std::array<uint8_t, kReadBufferSize> buffer;
  return buffer;
}
