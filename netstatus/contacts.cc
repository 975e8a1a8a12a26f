#include "netstatus/contacts.h"

#include <cstdint>
#include <cstdio>

#include "bbsdata/alloc.h"
#include "bbsdata/file_io.h"
#include "console/console.h"

ContactEntry decode_contact(std::span<const uint8_t> record) {
  return ContactEntry{get_u16(record, 0), get_u32(record, 10), get_u32(record, 14),
                      get_u32(record, 18), get_i32(record, 30)};
}

namespace {

// Hands take each whole record of f with bytes pending, in file order,
// until it answers false. Read in whole records, never mapped: the BBS
// truncates and rewrites this file while a door runs, and a mapped file
// that shrinks raises SIGBUS. A file that shrank gives fewer records,
// never undefined ones.
template <class Take>
void each_pending_record(std::FILE* f, Take&& take) {
  const std::span<uint8_t> buffer =
      read_buffer().first(kReadBufferSize / kContactRecordSize * kContactRecordSize);
  for (;;) {
    if (console_hang_up_pending()) return;  // the report will not be seen
    // The records of a hole are all zero: nothing pending, never a row.
    skip_file_hole(f, kContactRecordSize);
    const std::size_t got = read_fully(f, buffer);
    for (std::size_t at = 0; at + kContactRecordSize <= got; at += kContactRecordSize) {
      const std::span<const uint8_t> record = buffer.subspan(at, kContactRecordSize);
      if (get_i32(record, 30) == 0) continue;  // nothing pending: never a row
      if (!take(record)) return;
    }
    if (got < buffer.size()) return;
  }
}

}  // namespace

LoadStatus load_contacts(RecordTable<ContactEntry>& table, const std::string& path) {
  table = {};
  FilePtr f = open_file(path, "rb");
  if (!f) return LoadStatus::absent;
  std::setvbuf(f.get(), nullptr, _IONBF, 0);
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
