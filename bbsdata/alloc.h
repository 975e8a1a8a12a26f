// Memory requests that fail with the door's own messages instead of throwing.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>

struct FreeDeleter {
  void operator()(void* p) const noexcept { std::free(p); }
};
template <class T>
using MallocPtr = std::unique_ptr<T, FreeDeleter>;

// A zero-filled block of size bytes, or nullptr after
// "Insufficient memory (N bytes) for LABEL.\n".
void* alloc_table(int64_t size, const char* label);

// A block of size + 1 bytes, not cleared, or nullptr after the
// "Not enough memory, needed N bytes." report.
void* alloc_buffer(int64_t size);
