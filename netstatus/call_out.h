// CALLOUT.NET: the nodes of a network that the BBS calls out to, with the
// options and hours of each. Only fourteen marker characters mean anything;
// every other byte of the text is passed over.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "bbsdata/networks.h"
#include "netstatus/load_status.h"

// A 16-bit field kept as two bytes, so that an entry is exactly its fields
// laid end to end (29 bytes, which size the table requests) while every
// field stays safely addressable.
struct Field16 {
  uint8_t low;
  uint8_t high;
  constexpr operator uint16_t() const { return static_cast<uint16_t>(low | (high << 8)); }
  constexpr Field16& operator=(uint16_t v) {
    low = static_cast<uint8_t>(v);
    high = static_cast<uint8_t>(v >> 8);
    return *this;
  }
};

struct CallOutEntry {
  Field16 node_number;               // '@'
  uint8_t percent_value;             // '%'
  Field16 option_bits;               // '&' 1, '-' 2, '=' 4, '+' 8, '~' 16, '!' 32, ';' 64, '^' 128
  uint8_t slash_value;               // '/'
  uint8_t min_hour;                  // '(' ; 255: no limit
  uint8_t max_hour;                  // ')' ; 255: no limit
  std::array<char, 20> quoted_text;  // at most 19 characters and a NUL
  uint8_t exclam_value;              // '!' ; never 0 once set
};
static_assert(sizeof(CallOutEntry) == 29 && alignof(CallOutEntry) == 1);

// One slot of a network's lookup index: for each node that has entries, in
// ascending node order, the last (highest) entry index of that node.
struct CallOutIndex {
  uint16_t node_number;
  int32_t entry_index;
};

// The number of '@' bytes in text: an upper bound on the entries it begins.
int64_t count_call_out_markers(std::span<const uint8_t> text);

// Parses text into table, beginning at most table.size() entries; returns the
// number of entries begun. Only entries [0, result) are written.
int64_t parse_call_out(std::span<const uint8_t> text, std::span<CallOutEntry> table);

// Reads net's CALLOUT.NET at path into its table, replacing any it had.
// absent when the file cannot be opened for reading and writing;
// out_of_memory after alloc_buffer's report.
LoadStatus load_call_out(NetworkEntry& net, const std::string& path);
// Releases the current network's table; afterwards it is absent, count 0.
void free_call_out();

// The last entry (highest index) of net's table for node, or -1 when none.
int32_t find_call_out(const NetworkEntry& net, uint16_t node);
