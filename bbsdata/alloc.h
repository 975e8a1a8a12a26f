// The one memory request that keeps a message of its own: a network's
// table, whose refusal the caller sees as the door's own words. Every other
// request throws std::bad_alloc, which ends the run in main.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>

struct FreeDeleter {
  void operator()(void* p) const noexcept { std::free(p); }
};
template <class T>
using MallocPtr = std::unique_ptr<T, FreeDeleter>;

// A block of size + 1 bytes, not cleared, or nullptr after the
// "Not enough memory, needed N bytes." report. Reached through
// alloc_records, which names the type.
void* alloc_buffer(int64_t size);

// Room for count records of T (trivially copyable, left uninitialised),
// or null after alloc_buffer's report.
template <class T>
MallocPtr<T> alloc_records(int64_t count) {
  return MallocPtr<T>(static_cast<T*>(alloc_buffer(count * static_cast<int64_t>(sizeof(T)))));
}
