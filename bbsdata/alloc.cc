/*
 * Requests memory whose refusal is reported through out_message and returned as null, leaving the
 * caller to decide what follows.
 */
#include "bbsdata/alloc.h"

#include <cinttypes>
#include <cstdint>

#include "console/output.h"

MallocPtr<uint8_t> alloc_table(int64_t size, const char* label) {
  // A size of 0 asks for one byte, since calloc may answer a zero request with null, which would
  // pass for a refusal.
  void* block = size >= 0 && static_cast<uint64_t>(size) < SIZE_MAX
                    ? std::calloc(static_cast<std::size_t>(size) + (size == 0), 1)
                    : nullptr;
  if (block == nullptr) out_message("Insufficient memory (%" PRId64 " bytes) for %s.\n", size, label);
  return MallocPtr<uint8_t>(static_cast<uint8_t*>(block));
}

void* alloc_buffer(int64_t size) {
  // The range is tested before the cast: -1 would become a huge size, and adding 1 to SIZE_MAX
  // would wrap to 0.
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
