// The message networks the BBS takes part in: networks.json (WWIV 5) or
// NETWORKS.DAT. An entry is only what the list says: the tables loaded
// from a network's files belong to the report's floor, not to the entry.
// Layouts: doc/formats.md.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct HostPaths;
struct SystemConfig;

// NETWORKS.DAT record size; the table holds at most kMaxNetworks of them.
constexpr std::size_t kNetworkRecordSize = 100;
constexpr int kMaxNetworks = 127;

// NETWORKS.DAT's type byte (offset 0), networks.json's "type". A news
// network is saved as wwivnet in networks.json.
enum class NetworkType : uint8_t { wwivnet = 0, ftn = 1, internet = 2, news = 3 };
// The type's name in the door's own JSON: "wwivnet", "ftn", "internet" or
// "news" (networks.json spells an FTN network "fido").
const char* network_type_name(NetworkType type);

// Whose meaning CALLOUT.NET's letters and hours have: WWIV 5's (a board
// whose STATUS.DAT version is 500 or more) or the older boards'.
enum class CallOutRules : uint8_t { classic, wwiv5 };
constexpr uint16_t kWwiv5Version = 500;
constexpr CallOutRules call_out_rules_for(uint16_t bbs_version) {
  return bbs_version >= kWwiv5Version ? CallOutRules::wwiv5 : CallOutRules::classic;
}

struct NetworkEntry {
  std::string net_name;      // record offset 1, 16 bytes, cut at its first blank
  std::string net_dir;       // offset 17, 69 bytes; the network's files are in it
  uint16_t node_number = 0;  // offset 86; 0: this system has no node here
  NetworkType type = NetworkType::wwivnet;
  CallOutRules call_out_rules = CallOutRules::classic;  // the board's, set as it is loaded
  // An FTN network's, from networks.json only: this system's address as
  // the sysop typed it, and where its flow files are (relative to net_dir).
  std::string fido_address;
  std::string outbound_dir;
};

// This system's node in net as the screens show it: "@N", or an FTN
// network's address ("FTN" when the list gave none).
std::string network_node_text(const NetworkEntry& net);

// NETWORKS.DAT's bytes as a table (at most kMaxNetworks records). With no
// whole record, the single default network "WWIVnet" in default_dir, with
// this system's node default_node (CONFIG.DAT's data dir and node number).
std::vector<NetworkEntry> decode_network_table(std::span<const uint8_t> bytes,
                                               std::string_view default_dir, uint16_t default_node);
// Reads NETWORKS.DAT at path and decodes it; a file that cannot be opened
// gives the default network.
std::vector<NetworkEntry> load_network_table(const std::string& path, std::string_view default_dir,
                                             uint16_t default_node);

// networks.json is read in place of NETWORKS.DAT whenever it parses.
constexpr const char* kNetworksJsonName = "networks.json";

// networks.json's text as the network list, in the file's order (at most
// kMaxNetworks). An entry's member that is missing or of the wrong type
// leaves its field empty or 0. False, with *err set and no network, when
// the text does not parse or has no "networks" array.
bool decode_networks_json(std::string_view text, std::vector<NetworkEntry>* networks,
                          std::string* err);

// Which file gave a run its network list.
enum class NetworkSource { networks_dat, networks_json };
struct NetworkList {
  std::vector<NetworkEntry> networks;
  NetworkSource source = NetworkSource::networks_dat;
  bool json_rejected = false;  // a networks.json was there but did not parse
};
// The list as a run reads it: networks.json in the configuration's data
// directory when it parses, else NETWORKS.DAT (or its default network).
NetworkList load_network_list(const HostPaths& paths, const SystemConfig& config);
