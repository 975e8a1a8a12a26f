// CONTACT.NET: one 34-byte record per node of a network. A network keeps
// only the records with bytes pending, the only ones the report can show.
// Layout: doc/formats.md.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

#include "bbsdata/file_io.h"
#include "bbsdata/load_status.h"
#include "netstatus/record_table.h"
#include "platform/console.h"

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

// Hands take each whole record of f (from open_unbuffered_file: the walk
// reads blocks of its own) in file order, until it answers false.
// Read in whole records, never mapped: the BBS truncates and rewrites this
// file while a door runs, and a mapped file that shrinks raises SIGBUS. A
// file that shrank gives fewer records, never undefined ones. The records
// of a hole are all zero (no bytes pending, no session) and passed over
// unread. With stop_at_hang_up it also stops once the caller has hung up.
template <class Take>
void each_contact_record(std::FILE* f, bool stop_at_hang_up, Take&& take) {
  const std::span<uint8_t> buffer =
      read_buffer().first(kReadBufferSize / kContactRecordSize * kContactRecordSize);
  for (;;) {
    if (stop_at_hang_up && console_hang_up_pending()) return;
    skip_file_hole(f, kContactRecordSize);
    const std::size_t got = read_fully(f, buffer);
    for (std::size_t at = 0; at + kContactRecordSize <= got; at += kContactRecordSize) {
      if (!take(std::span<const uint8_t>(buffer.subspan(at, kContactRecordSize)))) return;
    }
    if (got < buffer.size()) return;
  }
}

// Reads CONTACT.NET at path into table, replacing what it held: its whole
// records with bytes pending, in file order. absent (the table too) when
// the file cannot be opened; out_of_memory after the memory report.
LoadStatus load_contacts(RecordTable<ContactEntry>& table, const std::string& path);
