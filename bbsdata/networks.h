// NETWORKS.DAT: the message networks the BBS takes part in, and the one
// currently selected. Each network carries its call-out and contact tables
// once they have been loaded.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "bbsdata/alloc.h"

struct CallOutNode;
struct ContactEntry;

// NETWORKS.DAT record size; the table holds at most kMaxNetworks of them.
constexpr std::size_t kNetworkRecordSize = 100;
constexpr int kMaxNetworks = 127;

struct NetworkEntry {
  std::string net_name;     // record offset 1, 16 bytes, cut at its first blank
  std::string net_dir;      // offset 17, 69 bytes; the network's files are in it
  uint16_t node_number = 0; // offset 86; 0: this system has no node here
  // Absent (null) until loaded; a loaded table may hold no entries.
  MallocPtr<CallOutNode> call_out_table;   // one state per node, ascending node order
  MallocPtr<ContactEntry> contact_table;   // the records with bytes pending, file order
  int32_t call_out_count = 0;
  int32_t contact_count = 0;
};

extern std::array<NetworkEntry, kMaxNetworks> network_table;
extern int16_t network_count;
extern int16_t current_network;
extern const char* current_net_name;  // nullptr until a network is selected
extern const char* current_net_dir;
extern uint16_t current_node;

// Decodes NETWORKS.DAT's bytes into the table (at most kMaxNetworks records);
// with no whole record, makes up the single default network. Selects entry 0.
void set_network_table(std::span<const uint8_t> file_bytes, bool have_file);
// Reads NETWORKS.DAT at path and calls set_network_table.
void load_network_table(const std::string& path);
// Empties the table and the selection (the state of a BBS without networks).
void clear_network_table();

// Makes entry index the current network; an index outside the table is ignored.
void select_network(int16_t index);
// The current network's entry, or nullptr while the table is empty.
NetworkEntry* current_entry();
