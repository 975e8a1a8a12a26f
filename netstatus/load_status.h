// What loading one of a network's tables came to, and the memory request
// that both tables share.
#pragma once

#include <cstdint>

enum class LoadStatus {
  loaded,         // the file was read; the table is attached (perhaps empty)
  absent,         // the file could not be opened: no table, try again later
  out_of_memory,  // the report has been printed; the door must end with status 1
};

// The counts of the tables are 32-bit; a table needs room for its records
// plus two.
constexpr int64_t kMaxTableRecords = INT32_MAX - 2;

// A table of records + 2 slots of record_size bytes from alloc_buffer, or
// nullptr after its "Not enough memory" report. A count past
// kMaxTableRecords is reported the same way: no such table can be held.
void* alloc_records(int64_t records, int64_t record_size);
