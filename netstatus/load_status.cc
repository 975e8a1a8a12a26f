#include "netstatus/load_status.h"

#include <cinttypes>

#include "bbsdata/alloc.h"
#include "console/output.h"

void* alloc_records(int64_t records, int64_t record_size) {
  int64_t size = (records + 2) * record_size;
  if (records <= kMaxTableRecords) return alloc_buffer(size);
  // The same three lines alloc_buffer prints when it is refused.
  out_printf("\r\n");
  out_printf("Not enough memory, needed %" PRId64 " bytes.\r\n", size);
  out_printf("\r\n");
  return nullptr;
}
