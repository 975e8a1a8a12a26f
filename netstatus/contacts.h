// CONTACT.NET: one 34-byte record per node of a network. A network keeps
// only the records with bytes pending, the only ones the report can show.
// Layout: doc/formats.md.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "bbsdata/load_status.h"
#include "netstatus/record_table.h"

constexpr std::size_t kContactRecordSize = 34;

// The fields of a record that the report reads. Time stamps are unsigned:
// only 0 means never, and stamps after January 2038 are like any other.
struct ContactEntry {
  uint16_t node_number = 0;    // offset 0
  uint32_t last_connect = 0;   // offset 10
  uint32_t last_transfer = 0;  // offset 14
  uint32_t last_attempt = 0;   // offset 18
  int32_t bytes_pending = 0;   // offset 30
};

// The fields of one stored record (kContactRecordSize bytes).
ContactEntry decode_contact(std::span<const uint8_t> record);

// Reads CONTACT.NET at path into table, replacing what it held: its whole
// records with bytes pending, in file order. absent (the table too) when
// the file cannot be opened; out_of_memory after the memory report.
LoadStatus load_contacts(RecordTable<ContactEntry>& table, const std::string& path);
