/*
 * Gets a block from malloc, or reports the refusal on the door's output.
 */
#include "bbsdata/alloc.h"

#include <cinttypes>
#include <cstdint>

#include "platform/output.h"

void* alloc_buffer(int64_t size) {
  // The bound keeps size + 1 from wrapping to 0; a negative size is refused too.
  void* block = size >= 0 && static_cast<uint64_t>(size) < SIZE_MAX
                    ? std::malloc(static_cast<std::size_t>(size) + 1)
                    : nullptr;
  if (block == nullptr) {
    out_message("\r\n");
    out_message("Not enough memory, needed %" PRId64 " bytes.\r\n", size);
    out_message("\r\n");
  }
  return block;
}
