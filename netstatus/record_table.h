// A table of records a network's file is loaded into.
#pragma once

#include <span>
#include <vector>

// Absent until its file has been read; a loaded table may hold no records.
template <class T>
struct RecordTable {
  bool present = false;  // its file was there and read
  std::vector<T> rows;

  bool loaded() const { return present; }
  std::span<const T> records() const { return rows; }
};
