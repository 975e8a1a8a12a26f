#include "netstatus/contacts.h"

#include <cstring>

#include "bbsdata/alloc.h"
#include "bbsdata/file_io.h"
#include "console/console.h"

ContactEntry decode_contact(std::span<const uint8_t> record) {
  return ContactEntry{get_u16(record, 0), get_u32(record, 10), get_u32(record, 14),
                      get_u32(record, 18), get_i32(record, 30)};
}

void free_contacts(NetworkEntry& net) {
  net.contact_table.reset();
}

LoadStatus load_contacts(NetworkEntry& net, const std::string& path) {
  free_contacts(net);
  FilePtr f = open_file(path, "rb");
  if (!f) return LoadStatus::absent;
  // Read in whole records, never mapped: the BBS truncates and rewrites
  // this file while a door runs, and a mapped file that shrinks raises
  // SIGBUS. A file that shrank gives fewer records, never undefined ones.
  const std::span<uint8_t> buffer =
      read_buffer().first(kReadBufferSize / kContactRecordSize * kContactRecordSize);
  std::setvbuf(f.get(), nullptr, _IONBF, 0);
  MallocPtr<ContactEntry> table = alloc_records<ContactEntry>(0);
  if (!table) return LoadStatus::out_of_memory;
  int64_t count = 0, room = 0;
  for (;;) {
    if (console_hang_up_pending()) break;  // the report will not be seen
    // The records of a hole are all zero: nothing pending, never a row.
    skip_file_hole(f.get(), kContactRecordSize);
    const std::size_t got = read_fully(f.get(), buffer);
    for (std::size_t at = 0; at + kContactRecordSize <= got; at += kContactRecordSize) {
      const std::span<const uint8_t> record = buffer.subspan(at, kContactRecordSize);
      if (get_i32(record, 30) == 0) continue;  // nothing pending: never a row
      if (count == INT32_MAX) continue;        // more than a count can hold
      if (count == room) {
        const int64_t more = room == 0 ? 64 : std::min<int64_t>(room * 2, INT32_MAX);
        MallocPtr<ContactEntry> bigger = alloc_records<ContactEntry>(more);
        if (!bigger) return LoadStatus::out_of_memory;
        std::memcpy(bigger.get(), table.get(), static_cast<std::size_t>(count) * sizeof(ContactEntry));
        table = std::move(bigger);
        room = more;
      }
      table.get()[count++] = decode_contact(record);
    }
    if (got < buffer.size()) break;
  }
  net.contact_table = {std::move(table), static_cast<int32_t>(count)};
  return LoadStatus::loaded;
}
