#include "netstatus/contacts.h"

#include <optional>
#include <vector>

#include "bbsdata/file_io.h"
#include "bbsdata/record_bytes.h"

ContactEntry decode_contact(std::span<const uint8_t> record) {
  return ContactEntry{get_u16(record, 0),  get_u16(record, 4),  get_u32(record, 10),
                      get_u32(record, 14), get_u32(record, 18), get_u32(record, 22),
                      get_u32(record, 26), get_i32(record, 30)};
}

// Read whole, never mapped: the BBS truncates and rewrites this file while
// a door runs, and a mapped file that shrinks raises SIGBUS. A partial
// record at the end is no record.
bool load_contacts(const std::string& path, RecordTable<ContactEntry>& table, std::string* err) {
  table = {};
  std::optional<std::string> bytes;
  if (!read_host_file(path, "CONTACT.NET", kContactMaxBytes, &bytes, err)) return false;
  if (!bytes) return true;
  table.present = true;
  const std::span<const uint8_t> file = text_bytes(*bytes);
  table.rows.reserve(file.size() / kContactRecordSize);
  for (std::size_t at = 0; at + kContactRecordSize <= file.size(); at += kContactRecordSize) {
    const ContactEntry entry = decode_contact(file.subspan(at, kContactRecordSize));
    if (entry.bytes_pending != 0 || entry.last_transfer != 0) table.rows.push_back(entry);
  }
  return true;
}
