// A table of records a network's file is loaded into, in a block from
// alloc_records.
#pragma once

#include <cstdint>
#include <span>

#include "bbsdata/alloc.h"

// Absent until loaded; a loaded table may hold no records.
template <class T>
struct RecordTable {
  MallocPtr<T> block;
  int32_t count = 0;

  bool loaded() const { return block != nullptr; }
  std::span<const T> records() const {
    return {block.get(), loaded() ? static_cast<std::size_t>(count) : 0};
  }
};
