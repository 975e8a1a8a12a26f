// NETWORKS.DAT: the message networks the BBS takes part in. Each network
// carries its call-out and contact tables once they have been loaded.
// Layout: doc/formats.md.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "bbsdata/alloc.h"

struct CallOutNode;
struct ContactEntry;

// NETWORKS.DAT record size; the table holds at most kMaxNetworks of them.
constexpr std::size_t kNetworkRecordSize = 100;
constexpr int kMaxNetworks = 127;

// A table a network's file is loaded into: absent until loaded, and a
// loaded table may hold no records.
template <class T>
struct RecordTable {
  MallocPtr<T> block;
  int32_t count = 0;

  bool loaded() const { return block != nullptr; }
  std::span<const T> records() const {
    return {block.get(), loaded() ? static_cast<std::size_t>(count) : 0};
  }
  void reset() {
    block.reset();
    count = 0;
  }
};

struct NetworkEntry {
  std::string net_name;     // record offset 1, 16 bytes, cut at its first blank
  std::string net_dir;      // offset 17, 69 bytes; the network's files are in it
  uint16_t node_number = 0; // offset 86; 0: this system has no node here
  RecordTable<CallOutNode> call_out_table;  // one state per node, ascending node order
  RecordTable<ContactEntry> contact_table;  // the records with bytes pending, file order
};

// NETWORKS.DAT's bytes as a table (at most kMaxNetworks records). With no
// whole record, the single default network "WWIVnet" in default_dir, with
// this system's node default_node (CONFIG.DAT's data dir and node number).
std::vector<NetworkEntry> decode_network_table(std::span<const uint8_t> bytes,
                                               std::string_view default_dir,
                                               uint16_t default_node);
// Reads NETWORKS.DAT at path and decodes it; a file that cannot be opened
// or held in memory gives the default network.
std::vector<NetworkEntry> load_network_table(const std::string& path, std::string_view default_dir,
                                             uint16_t default_node);
