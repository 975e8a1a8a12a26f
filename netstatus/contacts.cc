#include "netstatus/contacts.h"

#include <cstdint>
#include <cstdio>

#include "bbsdata/alloc.h"
#include "bbsdata/file_io.h"
#include "bbsdata/record_bytes.h"

ContactEntry decode_contact(std::span<const uint8_t> record) {
  return ContactEntry{get_u16(record, 0), get_u32(record, 10), get_u32(record, 14),
                      get_u32(record, 18), get_i32(record, 30)};
}

namespace {

// Hands take each record of f with bytes pending, the only ones the
// report shows, until it answers false or the caller hangs up (the report
// will not be seen then).
template <class Take>
void each_pending_record(std::FILE* f, Take&& take) {
  each_contact_record(f, true, [&take](std::span<const uint8_t> record) {
    return get_i32(record, 30) == 0 || take(record);
  });
}

}  // namespace

LoadStatus load_contacts(RecordTable<ContactEntry>& table, const std::string& path) {
  table = {};
  FilePtr f = open_unbuffered_file(path);
  if (!f) return LoadStatus::absent;
  // Counted first, so that the table is asked for once, at its size; more
  // than a count can hold are left out.
  int32_t pending = 0;
  each_pending_record(f.get(), [&pending](std::span<const uint8_t>) {
    if (pending == INT32_MAX) return false;
    ++pending;
    return true;
  });
  MallocPtr<ContactEntry> block = alloc_records<ContactEntry>(pending);
  if (!block) return LoadStatus::out_of_memory;
  std::fseek(f.get(), 0, SEEK_SET);
  // The BBS may have rewritten the file since: never more than counted.
  int32_t count = 0;
  each_pending_record(f.get(), [&](std::span<const uint8_t> record) {
    if (count == pending) return false;
    block.get()[count++] = decode_contact(record);
    return true;
  });
  table = {std::move(block), count};
  return LoadStatus::loaded;
}
