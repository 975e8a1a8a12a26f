// CONTACT.NET: one 34-byte record per node of a network. A network keeps
// only the records with bytes pending or a last transfer, the only ones the
// report and the pending list show. Layout: doc/formats.md.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "netstatus/record_table.h"

constexpr std::size_t kContactRecordSize = 34;
// CONTACT.NET is read whole up to this size: WWIV writes at most a record
// per node, 65,536 of them (2,228,224 bytes); anything over 4 MiB is damage.
constexpr std::size_t kContactMaxBytes = std::size_t{4} << 20;

// The fields of a record that the report and the pending list read. Time
// stamps are unsigned: only 0 means never, and stamps after January 2038
// are like any other.
struct ContactEntry {
  uint16_t node_number = 0;     // offset 0
  uint16_t failed_calls = 0;    // offset 4
  uint32_t last_connect = 0;    // offset 10
  uint32_t last_transfer = 0;   // offset 14
  uint32_t last_attempt = 0;    // offset 18
  uint32_t bytes_received = 0;  // offset 22
  uint32_t bytes_sent = 0;      // offset 26
  int32_t bytes_pending = 0;    // offset 30
};

// The fields of one stored record (kContactRecordSize bytes).
ContactEntry decode_contact(std::span<const uint8_t> record);

// Reads CONTACT.NET at path into table, replacing what it held: its whole
// records with bytes pending or a last transfer, in file order; not loaded
// when there is no file. False, with *err its line and the table empty,
// when it is no regular file or over kContactMaxBytes.
bool load_contacts(const std::string& path, RecordTable<ContactEntry>& table, std::string* err);
