#include "bbsdata/networks.h"

#include <array>
#include <string>

#include "bbsdata/file_io.h"
#include "bbsdata/record_bytes.h"
#include "text/shown_text.h"

std::vector<NetworkEntry> decode_network_table(std::span<const uint8_t> bytes,
                                               std::string_view default_dir,
                                               uint16_t default_node) {
  std::size_t records = bytes.size() / kNetworkRecordSize;
  if (records > static_cast<std::size_t>(kMaxNetworks)) records = kMaxNetworks;
  std::vector<NetworkEntry> table(records == 0 ? 1 : records);
  for (std::size_t i = 0; i < records; ++i) {
    std::span<const uint8_t> record = bytes.subspan(i * kNetworkRecordSize, kNetworkRecordSize);
    NetworkEntry& entry = table[i];
    // Any other byte (older BBSes left it unused) reads as WWIVnet.
    if (record[0] <= static_cast<uint8_t>(NetworkType::news)) entry.type = NetworkType{record[0]};
    std::string_view name = get_text(record, 1, 16);
    entry.net_name = shown_text(name.substr(0, name.find(' ')));
    entry.net_dir = get_text(record, 17, 69);
    entry.node_number = get_u16(record, 86);
    // Bytes 88-99 are the BBS's own; the tables start absent whatever they hold.
  }
  if (records == 0) {
    NetworkEntry& entry = table[0];
    entry.net_name = "WWIVnet";
    // Kept whole even past 68 characters: a cut directory opens the wrong files.
    entry.net_dir = default_dir;
    entry.node_number = default_node;
  }
  return table;
}

std::vector<NetworkEntry> load_network_table(const std::string& path, std::string_view default_dir,
                                             uint16_t default_node) {
  FilePtr f = open_file(path, "rb");
  if (!f) return decode_network_table({}, default_dir, default_node);
  int64_t length = file_length(f.get());
  int64_t records = length > 0 ? length / static_cast<int64_t>(kNetworkRecordSize) : 0;
  if (records > kMaxNetworks) records = kMaxNetworks;
  if (records == 0) return decode_network_table({}, default_dir, default_node);
  // The image is never more than 127 records: no request that could fail.
  std::array<uint8_t, static_cast<std::size_t>(kMaxNetworks) * kNetworkRecordSize> image{};
  const std::span<uint8_t> bytes =
      std::span(image).first(static_cast<std::size_t>(records) * kNetworkRecordSize);
  read_fully(f.get(), bytes);  // a short read leaves zeros, as the table starts
  f.reset();
  return decode_network_table(bytes, default_dir, default_node);
}

const char* network_type_name(NetworkType type) {
  switch (type) {
    case NetworkType::ftn:
      return "ftn";
    case NetworkType::internet:
      return "internet";
    case NetworkType::news:
      return "news";
    case NetworkType::wwivnet:
      break;
  }
  return "wwivnet";
}

std::string network_node_text(const NetworkEntry& net) {
  // An FTN network is known by its address; NETWORKS.DAT has none, and its
  // node number is only WWIV's mark of an active network.
  if (net.type == NetworkType::ftn) return net.fido_address.empty() ? "FTN" : net.fido_address;
  std::string text = "@";
  text += std::to_string(net.node_number);
  return text;
}
