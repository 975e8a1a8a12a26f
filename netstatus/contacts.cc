#include "netstatus/contacts.h"

#include <algorithm>
#include <string>

#include "bbsdata/alloc.h"

void free_contacts() {
  NetworkEntry* net = current_entry();
  if (net == nullptr) return;
  net->contact_table.reset();
  net->contact_count = 0;
}

LoadStatus load_contacts(NetworkEntry& net, const std::string& path) {
  net.contact_table.reset();
  net.contact_count = 0;
  // Opened for writing too, though never written: see load_call_out.
  FilePtr f = open_file(path, "r+b");
  if (!f) return LoadStatus::absent;
  constexpr auto kRecord = static_cast<int64_t>(kContactRecordSize);
  int64_t records = std::max<int64_t>(file_length(f.get()), 0) / kRecord;
  MallocPtr<ContactEntry> table(static_cast<ContactEntry*>(alloc_records(records, kRecord)));
  if (!table) return LoadStatus::out_of_memory;
  auto* bytes = reinterpret_cast<uint8_t*>(table.get());
  std::size_t got =
      read_fully(f.get(), {bytes, static_cast<std::size_t>(records) * kContactRecordSize});
  // Only whole records actually read count: a file that shrank since it was
  // measured gives fewer records, never undefined ones.
  net.contact_count = static_cast<int32_t>(got / kContactRecordSize);
  net.contact_table = std::move(table);
  return LoadStatus::loaded;
}
