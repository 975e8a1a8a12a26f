// An FTN network's nodes: the keys of fido_callout.json in its directory,
// each with the mail waiting for it in the network's outbound directory
// (its flow files, netstatus/ftn_flow.h). A network keeps only the nodes
// with mail waiting, the only ones the report shows. Layouts:
// doc/formats.md.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bbsdata/networks.h"
#include "netstatus/record_table.h"

constexpr const char* kFidoCalloutName = "fido_callout.json";
// At most this many nodes of fido_callout.json are read, in file order.
constexpr std::size_t kFtnMaxNodes = 65535;
// "65535:65535/65535.65535": the longest address a node can have.
constexpr std::size_t kFtnAddressMax = 23;

// A node address: Z:N/F, or Z:N/F.P for a point; each part 0-65535.
struct FtnAddress {
  uint16_t zone = 0, net = 0, node = 0, point = 0;
};
// The address a key spells (decimal parts of one to five digits), or
// nothing when it spells none; a key without one has no flow files.
std::optional<FtnAddress> parse_ftn_address(std::string_view key);

// One entry of fido_callout.json's "callout" array, as far as it is read.
struct FidoCallout {
  std::string key;             // "" when missing or not a text
  bool auto_callouts = false;  // value.callout_config.auto_callouts
};
// fido_callout.json's text: its entries in file order (at most
// kFtnMaxNodes). False, with *err set and no entry, when it does not parse
// or has no "callout" array.
bool decode_fido_callout(std::string_view text, std::vector<FidoCallout>* nodes, std::string* err);

// The flow files of a node in an outbound directory: <net><node> in four
// lower-case hex digits each, .clo, .flo, .dlo and .ilo (crash, normal,
// direct, immediate). A held .hlo is not mail waiting.
std::array<std::string, 4> ftn_flow_files(const std::string& outbound_dir, FtnAddress address);
// The bytes waiting for a node into *bytes: what its flow files name, added
// up. False, with *err the line of the flow file that cannot be read whole.
bool ftn_bytes_waiting(const std::string& outbound_dir, FtnAddress address, int64_t* bytes,
                       std::string* err);
// The network's outbound directory: its outbound_dir in its directory.
std::string ftn_outbound_dir(const NetworkEntry& net);

struct FtnNode {
  std::array<char, kFtnAddressMax + 1> address{};  // the key, NUL-terminated
  bool auto_callouts = false;
  int64_t bytes_waiting = 0;
};

// Reads fido_callout.json in net's directory and the flow files of each of
// its nodes into table, replacing what it held: the nodes with mail
// waiting, in file order; not loaded when there is no fido_callout.json.
// False, with *err its line and the table empty, when a flow file is no
// regular file or over its bound.
bool load_ftn_nodes(const NetworkEntry& net, RecordTable<FtnNode>& table, std::string* err);
