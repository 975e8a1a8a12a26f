#include "bbsdata/networks.h"

#include "bbsdata/file_io.h"
#include "bbsdata/system_data.h"

std::array<NetworkEntry, kMaxNetworks> network_table;
int16_t network_count = 0;
int16_t current_network = 0;
const char* current_net_name = nullptr;
const char* current_net_dir = nullptr;
uint16_t current_node = 0;

void clear_network_table() {
  for (NetworkEntry& entry : network_table) entry = NetworkEntry{};
  network_count = 0;
  current_network = 0;
  current_net_name = nullptr;
  current_net_dir = nullptr;
  current_node = 0;
}

void set_network_table(std::span<const uint8_t> file_bytes, bool have_file) {
  clear_network_table();
  std::size_t records = have_file ? file_bytes.size() / kNetworkRecordSize : 0;
  if (records > static_cast<std::size_t>(kMaxNetworks)) records = kMaxNetworks;
  for (std::size_t i = 0; i < records; ++i) {
    std::span<const uint8_t> record = file_bytes.subspan(i * kNetworkRecordSize, kNetworkRecordSize);
    NetworkEntry& entry = network_table[i];
    std::string_view name = get_text(record, 1, 16);
    entry.net_name = name.substr(0, name.find(' '));
    entry.net_dir = get_text(record, 17, 69);
    entry.node_number = get_u16(record, 86);
    // Bytes 88-99 are the BBS's own; the tables start absent whatever they hold.
  }
  network_count = static_cast<int16_t>(records);
  if (network_count == 0) {
    NetworkEntry& entry = network_table[0];
    entry.net_name = "WWIVnet";
    // Kept whole even past 68 characters: a cut directory opens the wrong files.
    entry.net_dir = system_config.cfg_data_dir;
    entry.node_number = system_config.cfg_node_number;
    network_count = 1;
  }
  select_network(0);
}

void load_network_table(const std::string& path) {
  FilePtr f = open_file(path, "rb");
  if (!f) {
    set_network_table({}, false);
    return;
  }
  int64_t length = file_length(f.get());
  int64_t records = length > 0 ? length / static_cast<int64_t>(kNetworkRecordSize) : 0;
  if (records > kMaxNetworks) records = kMaxNetworks;
  if (records == 0) {
    set_network_table({}, false);
    return;
  }
  int64_t size = records * static_cast<int64_t>(kNetworkRecordSize);
  MallocPtr<uint8_t> image(static_cast<uint8_t*>(alloc_table(size, "networks.dat")));
  if (!image) {
    set_network_table({}, false);
    return;
  }
  std::span<uint8_t> bytes(image.get(), static_cast<std::size_t>(size));
  read_fully(f.get(), bytes);  // a short read leaves zeros, as the table starts
  f.reset();
  set_network_table(bytes, true);
}

NetworkEntry* current_entry() {
  if (current_network < 0 || current_network >= network_count) return nullptr;
  return &network_table[static_cast<std::size_t>(current_network)];
}

void select_network(int16_t index) {
  if (index < 0 || index >= network_count) return;
  NetworkEntry& entry = network_table[static_cast<std::size_t>(index)];
  current_network = index;
  current_net_name = entry.net_name.c_str();
  current_net_dir = entry.net_dir.c_str();
  current_node = entry.node_number;
}
