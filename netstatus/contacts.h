// CONTACT.NET: one 34-byte record per node of a network, kept exactly as
// stored; the fields are read from the record's bytes by offset.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "bbsdata/file_io.h"
#include "bbsdata/networks.h"
#include "netstatus/load_status.h"

constexpr std::size_t kContactRecordSize = 34;

struct ContactEntry {
  std::array<uint8_t, kContactRecordSize> bytes;
};
static_assert(sizeof(ContactEntry) == kContactRecordSize);

inline uint16_t contact_node_number(const ContactEntry& c) { return get_u16(c.bytes, 0); }
inline int32_t contact_last_connect(const ContactEntry& c) { return get_i32(c.bytes, 10); }
inline int32_t contact_last_transfer(const ContactEntry& c) { return get_i32(c.bytes, 14); }
inline int32_t contact_last_attempt(const ContactEntry& c) { return get_i32(c.bytes, 18); }
inline int32_t contact_bytes_pending(const ContactEntry& c) { return get_i32(c.bytes, 30); }

// Reads net's CONTACT.NET at path into its table, replacing any it had.
// absent when the file cannot be opened for reading and writing;
// out_of_memory after alloc_buffer's report.
LoadStatus load_contacts(NetworkEntry& net, const std::string& path);
// Releases the current network's table; afterwards it is absent, count 0.
void free_contacts();
